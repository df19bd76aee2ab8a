#pragma once
// Removal of old head-office data from a store's database: received recipes
// older than a cutoff, then every received row that nothing left refers to,
// the pictures that no row names and the dated workbooks older than the
// cutoff. The store's own rows (HID 0 or Null) are never touched.
#include <QDate>

namespace basFile {

// Run by the store download after its merge. Database failures throw
// DbError; each table is purged in a transaction of its own, and the marking
// column is gone afterwards whether the stage succeeded or not.
void PurgeOldData(const QDate& cutoff);
// Deletes the workbooks of the program folder whose names end in a six-digit
// date "yymmdd" (before ".xls") that is earlier than the cutoff.
void PurgeOldXls(const QDate& cutoff);

} // namespace basFile
