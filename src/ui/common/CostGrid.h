#pragma once
// The cost table: one row per quantity, one column per cost record.
#include "calc/Genka.h"

class Grid;

namespace basFile {
// 18 rows with separators and captions; columns and header row untouched.
void InitGenkaGrid(Grid& grid);
// Writes a record into a column (mode 1: targets, also sets rec.YoukiRate).
void SetGenkaCol(Grid& grid, GenkaRec& rec, int col, int mode);
// Reads a column back; unedited cells give back the exact values written.
void GetGenkaCol(const Grid& grid, GenkaRec& rec, int col);
// Columns 1 to 3 of a recipe: target, manufacturing cost and sales cost.
void SetGenkaTotal(Grid& grid, const GenkaRec& target, const GenkaRec& actual, bool byCount, int made,
                   int sold);
} // namespace basFile
