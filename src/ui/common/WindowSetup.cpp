#include "ui/common/WindowSetup.h"

#include <QPalette>
#include <QPushButton>

namespace basSub {

QFont DesignFont(qreal pointSize) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(pointSize);
    return f;
}

void SetWhiteBack(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void SetupWindow(QWidget* w, const QString& objectName, const QString& caption, Qt::WindowFlags flags) {
    w->setObjectName(objectName);
    if (!caption.isNull()) w->setWindowTitle(caption);
    w->setWindowFlags(flags);
    SetWhiteBack(w);
    w->setFont(DesignFont());
}

void SetupDialog(QDialog* w, const QString& objectName, const QString& caption, QSize sizePx,
                 Qt::WindowFlags flags) {
    SetupWindow(w, objectName, caption, flags);
    w->setFixedSize(sizePx);
}

QPushButton* NewButton(QWidget* parent, const char* objectName, const QString& text, QRect geometryPx) {
    auto* b = NewCtl<QPushButton>(parent, objectName, geometryPx, text);
    b->setAutoDefault(false);
    return b;
}

void HideWithTag(QPushButton* b, QDialog* d, QString& tag, const QString& value) {
    QObject::connect(b, &QPushButton::clicked, d, [d, &tag, value] {
        tag = value;
        d->hide();
    });
}

} // namespace basSub
