#include "app/frmStart.h"

#include <QPushButton>
#include <QVBoxLayout>

frmStart::frmStart(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ルパノ亭献立システム"));
    auto* l = new QVBoxLayout(this);
    auto* b = new QPushButton(QStringLiteral("閉じる"), this);
    b->setObjectName(QStringLiteral("cmdEnd"));
    l->addWidget(b);
    connect(b, &QPushButton::clicked, this, &QDialog::accept);
}
