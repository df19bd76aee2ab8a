#pragma once
// Editing the four grade texts of one recipe line in the
// grade dialog, placed just below the grid cell.
#include "data/Records.h"

class QAbstractItemView;
class QWidget;

namespace basSub {

// Shows the dialog modally with its top-left corner at (left, top) in screen
// twips; on 決定 writes KIKAKU, KTANKA, KTANI and MAKER back and sets accepted.
void EditKikaku(ZaiInfo& zai, bool& accepted, int left, int top, QWidget* parent = nullptr);
// Screen position (twips) 5 px right of the current cell's left edge and 2 px
// below its bottom edge.
void GetCellScreenPos(const QAbstractItemView* grid, int& left, int& top);

} // namespace basSub
