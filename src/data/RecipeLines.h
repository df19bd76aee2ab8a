#pragma once
// Completing a recipe's lines from the dish master, the suppliers and the
// recipe's dish rows (DISHORA); numbering the groups of older lines; writing
// the dish rows back.
#include "data/Records.h"

#include <QSqlDatabase>
#include <QString>

namespace basFile {

// NAME, PNAME, SHIKOMI, TOUJITSU, KBunrui, InfoFlg, KFLG and FLG of every line
// from its dish. A dish without its class or main class reads as deleted.
void GetKMasterInfo(RecipeLines& lines);
// SiireName of every line.
void SetSMasterNames(RecipeLines& lines);
// Dish-row fields of every line from the recipe's row of its group.
void GetDishoraRows(int rid, RecipeLines& lines);
// One dish row per group, in one transaction.
void SetDishoraRows(int rid, const RecipeLines& lines);
// Numbers the groups 1, 2, ... by runs of KID when no line has a number.
void SetRptrNo(RecipeLines& lines);
// Key added last on the connection.
int GetIdentity(const QSqlDatabase& db);

// Reads the recipe's ZAIRYOU rows in ODR order and completes them in the
// order every recipe loader uses: ingredient records (both switches set),
// dish data, supplier names, dish rows. Lines of older files without group
// numbers are numbered first, so that each finds its own dish's row.
// notOrdered is the STOCK value kept for a line that is not ordered.
void LoadRecipeLines(int rid, RecipeLines& lines, int notOrdered = 4);
// The read of a recipe's lines that LoadRecipeLines starts with (bound: RID).
inline const QString kRecipeLineSql = QStringLiteral(
    "SELECT KID, ID, RGRP, STOCK, KAKAKU, ZID, QT, QT2, KIKAKU, MAKER, KTANKA, KTANI, HID, "
    "HKTANKA, HKIKAKU, HMAKER, TEKAZU, TMQTS, SKSJ, BASYO, BASYOI, BASYOC, YOUKI, SHIYOU, SKM, "
    "ZAIKO, HKAKAKU FROM ZAIRYOU WHERE RID = ? ORDER BY ODR, ID");

// Full path of a picture named by a row, or "" when the name is not a bare
// file name (separators, wildcards, "." or "..") or the file does not exist.
QString PictureIn(const QString& dir, const QString& name);

} // namespace basFile

namespace basSub {
// Number of consecutive lines from index on with the KID of line index.
int GetRunCount(const RecipeLines& lines, int index);
} // namespace basSub
