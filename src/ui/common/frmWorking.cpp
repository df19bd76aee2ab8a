/*
 * A small modeless busy window with a fixed size, a white back and two centred lines of text,
 * placed at the middle of the primary screen's free area. installUpgradeHooks gives the upgrade a
 * start hook and an end hook that share one static guarded pointer: the start creates and shows a
 * window and lets the event loop run once so it is painted before the work blocks, and the end
 * deletes it.
 */
#include "ui/common/frmWorking.h"

#include "data/Upgrade.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>

frmWorking::frmWorking(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmWorking"));
    setWindowTitle(QStringLiteral("作業中"));
    setModal(false);
    // Design size in twips at 15 per pixel: 297 by 103.
    setFixedSize(4455 / 15, 1545 / 15);
    basSub::SetWhiteBack(this);

    Label1 = new QLabel(QStringLiteral("作業中です。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(basSub::DesignFont(18));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 14, width(), 36);

    Label2 = new QLabel(QStringLiteral("しばらくお待ちください。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(basSub::DesignFont(14.25));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, 56, width(), 30);

    if (const QScreen* s = QApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

void frmWorking::closeEvent(QCloseEvent* e) {
    // Only the end of the work closes it.
    e->ignore();
}

void frmWorking::installUpgradeHooks() {
    static QPointer<frmWorking> w;
    Upgrade::setBusyHooks(
        [] {
            w = new frmWorking;
            w->show();
            QApplication::processEvents();
        },
        [] {
            delete w.data();
            w = nullptr;
        });
    Upgrade::setMessageHook([](const QString& text) { MsgBox::show(text); });
}
