/*
 * Runs the calendar's move/copy command: a dialog picks the destination, an existing recipe there
 * refuses the command, and otherwise CalMoveData moves or copies, with database errors shown in a
 * box.
 */
#include "calendar/CalMove.h"

#include "calendar/CalMoveData.h"
#include "calendar/frmCalMove.h"
#include "data/Db.h"
#include "data/RecipeKinds.h"
#include "ui/common/MsgBox.h"

namespace CalMove {

bool Command(QWidget* owner, int srcKind, const QDate& srcDate) {
    int r = -1;
    int dstKind = 0;
    QDate dstDate;
    {
        frmCalMove dlg(owner);
        dlg.setKind(srcKind);
        dlg.setMDate(srcDate);
        dlg.exec();
        r = dlg.Tag.toInt();
        dstDate = dlg.MDate();
        dstKind = dlg.kind();
    }
    if (r < 0) return false;

    // The source itself occupies its own kind and day, so that choice is
    // refused here as well.
    if (basFile::ExistRecipe(dstKind, dstDate)) {
        MsgBox::show(QStringLiteral("移動／コピー先にはすでにデータがあります\r\n先に削除しておいてください"),
                     QStringLiteral("移動/削除不可"), QMessageBox::Ok, QMessageBox::Critical, owner);
        // A refused destination still returns true, so the calendar clears its mark and fills its
        // cells again.
        return true;
    }
    try {
        if (r == 0)
            CalMoveData::Move(srcKind, srcDate, dstKind, dstDate);
        else
            CalMoveData::Copy(srcKind, srcDate, dstKind, dstDate);
    } catch (const DbError& e) {
        const QString what =
            r == 0 ? QStringLiteral("移動できませんでした。") : QStringLiteral("コピーできませんでした。");
        MsgBox::show(what + QStringLiteral("データは変更されていません。\r\n") + e.message(),
                     QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, owner);
    }
    return true;
}

} // namespace CalMove
