/*
 * Lets a recipe line's grade texts be edited in a modal dialog placed at a screen position given
 * in twips, at a fixed 15 twips per pixel. EditKikaku loads the four line texts, the three
 * head-office texts and the title into the dialog and writes back only the four line texts when it
 * closes with Tag 1. GetCellScreenPos supplies that position from the grid's current cell.
 */
#include "recipe/EditKikaku.h"

#include "data/Kikaku.h"
#include "recipe/frmKikakuInp.h"

#include <QAbstractItemView>

namespace basSub {

namespace {
constexpr int kTwipsPerPixel = 15;
}

void EditKikaku(ZaiInfo& zai, bool& accepted, int left, int top, QWidget* parent) {
    accepted = false;
    frmKikakuInp dlg(parent);
    dlg.setZrk(zai.KIKAKU);
    dlg.setZrt(zai.KTANKA);
    dlg.setZrn(zai.KTANI);
    dlg.setZmk(zai.MAKER);
    dlg.setHZrk(zai.HKIKAKU);
    dlg.setHZrt(zai.HKTANKA.toString());
    dlg.setHZmk(zai.HMAKER);
    dlg.setTtl(zai.NAME);
    dlg.move(left / kTwipsPerPixel, top / kTwipsPerPixel);
    dlg.exec();
    // Any other Tag, including closing without choosing, leaves zai as it was and accepted false.
    if (dlg.Tag.toInt() == 1) {
        zai.KIKAKU = dlg.Zrk();
        zai.KTANKA = dlg.Zrt();
        zai.KTANI = dlg.Zrn();
        zai.MAKER = dlg.Zmk();
        accepted = true;
    }
}

void GetCellScreenPos(const QAbstractItemView* grid, int& left, int& top) {
    const QRect cell = grid->visualRect(grid->currentIndex());
    const QPoint origin = grid->viewport()->mapToGlobal(QPoint(0, 0));
    const QPoint p = CellScreenPos(cell.left() * kTwipsPerPixel, cell.top() * kTwipsPerPixel,
                                   cell.height() * kTwipsPerPixel, kTwipsPerPixel, kTwipsPerPixel, origin);
    left = p.x();
    top = p.y();
}

} // namespace basSub
