#pragma once
// The database and file side of moving or copying a day's recipe: no
// widgets, so the calendar's command and the tests share it.
#include <QDate>
#include <QString>

namespace CalMoveData {

// ID of the kind's recipe on that day (the first when a day holds more than
// one), 0 when there is none.
int FindRecipe(int kind, const QDate& day);

// Gives the source recipe the destination's date and kind; its dish rows,
// lines and picture follow by its ID. False when there is no source recipe.
// Throws basFile::RecipePlaceTaken, with nothing changed, when the
// destination kind has another recipe on that day.
bool Move(int srcKind, const QDate& srcDate, int dstKind, const QDate& dstDate);

struct CopyResult {
    int newId = 0;   // 0 when nothing was copied
    QString picture; // the copy's PIC ("" when the source has none)
    bool pictureCopied = false;
};

// Copies the source recipe with its lines and dish rows (every column but ID,
// RID pointing at the copy) in one transaction, when the destination is free
// and the source exists; a copy that would share a special-order number of
// the destination kind throws basFile::RecipePlaceTaken. A failure throws
// DbError with everything rolled back and no file touched. After the commit
// the picture file is copied under the copy's name; a source picture that is
// missing or not a bare file name in Rpic is left out without a message.
CopyResult Copy(int srcKind, const QDate& srcDate, int dstKind, const QDate& dstDate);

// Copies the picture srcName of Rpic to dstName in Rpic, replacing a file of
// that name. srcName comes from a row: only a bare file name is used.
bool CopyPicture(const QString& srcName, const QString& dstName);

} // namespace CalMoveData
