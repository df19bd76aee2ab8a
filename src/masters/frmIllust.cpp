/*
 * Lets the user replace a dish picture held in LEAD1 by scanning it, pasting it from the clipboard
 * or clearing it, and reports the outcome through Tag. Each command works on LEAD1 directly, and a
 * failed scan or an unusable clipboard leaves the picture as it was and shows an error. 登録 sets
 * Tag to "1" and hides the tool. 取り消し, Esc and the close box all go through Cancel, which empties
 * LEAD1 and sets Tag to "0" before hiding. The scanner picked in ScanSelect is stored by Scanner,
 * and the next Scan uses it.
 */
#include "masters/frmIllust.h"

#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/Scanner.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QPushButton>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

frmIllust::frmIllust(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmIllust"), QStringLiteral("イラスト編集"),
                        QSize(Px(7635), Px(4185)));
    // The tool's type is smaller than the other windows'; only 取り消し and
    // 登録 keep the larger one.
    setFont(basSub::DesignFont(9));
    LEAD1 = NewCtl<PictureHolder>(this, "LEAD1", PxRect(840, 120, 5055, 3855));
    cmdScan = NewButton(this, "cmdScan", QStringLiteral("画像読込"), PxRect(6120, 120, 1455, 615));
    cmdClip = NewButton(this, "cmdClip", QStringLiteral("クリップボード"), PxRect(6120, 840, 1455, 375));
    cmdClear = NewButton(this, "cmdClear", QStringLiteral("クリア"), PxRect(6120, 1560, 1455, 375));
    cmdScanSelect =
        NewButton(this, "cmdScanSelect", QStringLiteral("スキャナ選択"), PxRect(6120, 2040, 1455, 375));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("取り消し"), PxRect(6120, 2880, 1455, 375));
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("登録"), PxRect(6120, 3360, 1455, 615));

    connect(cmdScan, &QPushButton::clicked, this, [this] { Scan(); });
    connect(cmdClip, &QPushButton::clicked, this, [this] { Paste(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { ClearPicture(); });
    connect(cmdScanSelect, &QPushButton::clicked, this, [this] { ScanSelect(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { Register(); });

    basSub::SetFont(this);
    // These two keep the type of their design.
    cmdCancel->setFont(basSub::DesignFont(11.25));
    cmdOk->setFont(basSub::DesignFont(11.25));
}

// The wait cursor covers only the acquisition and is restored before any message box appears. On
// failure the error text from the scan is appended to the message, and LEAD1 keeps its current
// picture.
void frmIllust::Scan() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Scanner::Scan s = Scanner::acquire(Scanner::chosenDevice());
    QApplication::restoreOverrideCursor();
    if (!s.ok()) {
        MsgBox::show(QStringLiteral("読み込めませんでした。\n") + s.error, QStringLiteral("読み込みエラー"),
                     QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    LEAD1->setImage(s.image);
}

void frmIllust::ScanSelect() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Scanner::DeviceList l = Scanner::devices();
    QApplication::restoreOverrideCursor();
    // Nothing to choose from is passed over, like a failing list.
    if (!l.error.isEmpty() || l.devices.isEmpty()) return;
    QStringList items;
    int current = 0;
    for (int i = 0; i < l.devices.size(); ++i) {
        items << l.devices[i].name + QStringLiteral("  ") + l.devices[i].label;
        // When the stored device is not among those listed, the first entry stays preselected.
        if (l.devices[i].name == Scanner::chosenDevice()) current = i;
    }
    QInputDialog d(this);
    d.setObjectName(QStringLiteral("scannerChoice"));
    d.setWindowTitle(QStringLiteral("スキャナ選択"));
    d.setLabelText(QStringLiteral("使用するスキャナ"));
    d.setComboBoxItems(items);
    d.setComboBoxEditable(false);
    d.setTextValue(items[current]);
    if (d.exec() != QDialog::Accepted) return;
    // The chosen text is mapped back to its device by position. If two devices have identical
    // texts, the first of them is stored.
    const int i = items.indexOf(d.textValue());
    if (i >= 0) Scanner::setChosenDevice(l.devices[i].name);
}

void frmIllust::Paste() {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    // Content that is not an image, or an empty clipboard, yields a null image and takes the error
    // path below, so the current picture is kept.
    const QImage img = m && m->hasImage() ? QGuiApplication::clipboard()->image() : QImage();
    if (img.isNull()) {
        MsgBox::show(QStringLiteral("有効なデータがありません"), QStringLiteral("エラー"), QMessageBox::Ok,
                     QMessageBox::Critical, this);
        return;
    }
    LEAD1->setImage(img);
}

// Only the picture is cleared; Tag and visibility are left alone, so pressing 登録 afterwards hands
// back an empty picture.
void frmIllust::ClearPicture() {
    LEAD1->clear();
}

// The picture is emptied before hiding, so whatever the tool held is dropped. Tag "0" tells the
// opener not to take anything back.
void frmIllust::Cancel() {
    LEAD1->clear();
    Tag = QStringLiteral("0");
    hide();
}

void frmIllust::Register() {
    Tag = QStringLiteral("1");
    hide();
}

// Esc works as 取り消し.
void frmIllust::reject() {
    Cancel();
}

// The close box acts as 取り消し; the tool only hides.
void frmIllust::closeEvent(QCloseEvent* e) {
    // While the tool is shown, a close is turned into Cancel and the event is ignored, so the
    // dialog only hides with Tag "0". Once it is hidden, close events take the normal QDialog
    // path.
    if (isVisible()) {
        e->ignore();
        Cancel();
        return;
    }
    QDialog::closeEvent(e);
}
