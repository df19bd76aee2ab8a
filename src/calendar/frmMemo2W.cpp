/*
 * An editor for the calendar message held in gMsgMemo. The box shows the stored text with its line
 * breaks turned into "\n", and 設定 writes it back in CR LF form through basFile::SaveMemo before
 * closing. A failed save puts the old message back and keeps the dialog open. The window position
 * is loaded under one key when the dialog opens and saved once on closing.
 */
#include "calendar/frmMemo2W.h"

#include "calendar/TodayData.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QPlainTextEdit>
#include <QPushButton>

using basSub::NewButton;
using basSub::PxRect;

namespace {
// The key under which LoadWinPos and SaveWinPos keep this window's place.
const QString kPlaceKey = QStringLiteral("MEMO2W");
}

frmMemo2W::frmMemo2W(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmMemo2W"), QStringLiteral("半月画面のメッセージ"),
                        QSize(basSub::Px(7530), basSub::Px(2685)));
    txtMemo = basSub::NewCtl<QPlainTextEdit>(this, "txtMemo", PxRect(120, 180, 6075, 2355));
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("設定"), PxRect(6480, 300, 915, 375));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("取消"), PxRect(6480, 900, 915, 375));
    connect(cmdOk, &QPushButton::clicked, this, &frmMemo2W::store);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    basSub::SetFont(this);
    txtMemo->setPlainText(MemoText::ToBox(gMsgMemo));
    basSub::LoadWinPos(kPlaceKey, this);
}

void frmMemo2W::store() {
    // The global is set before SaveMemo, and kept holds the old value to put back if the save
    // throws.
    const QString kept = gMsgMemo;
    gMsgMemo = MemoText::ToStored(txtMemo->toPlainText());
    try {
        basFile::SaveMemo();
    } catch (const DbError& e) {
        // Nothing was stored: the message stays as it was and the text stays
        // in the box.
        gMsgMemo = kept;
        MsgBox::show(QStringLiteral("メッセージを保存できませんでした。\r\n") + e.message(),
                     QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    accept();
}

// Every way of closing (buttons, close box, Escape) ends here.
void frmMemo2W::done(int r) {
    // placed_ keeps SaveWinPos to one call, even if done runs more than once.
    if (!placed_) {
        placed_ = true;
        basSub::SaveWinPos(kPlaceKey, this);
    }
    QDialog::done(r);
}
