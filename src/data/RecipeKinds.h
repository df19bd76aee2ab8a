#pragma once
// Recipe kinds (RKIND) as lists, single names and the store's renaming table
// (RNMCHG) of the kinds received from the head office.
#include <QDate>
#include <QString>
#include <QVector>

namespace basFile {

// True when the kind has a recipe on that day.
bool ExistRecipe(int kind, const QDate& day);
// DTV of the kind; "" when there is no such kind.
QString GetRKindName(int id);
// Short name of the kind: received != 0 reads the head office's copy RKINDN
// (absent in a file that never downloaded: ""), else RKIND. "" for no row or
// no short name.
QString GetRKindName2(int id, int received);
void GetRKindName2List(QVector<int>& ids, QVector<QString>& names2);
void GetRKindList(QVector<int>& ids, QVector<QString>& names);
// Highest special-order number of the kind; 0 when none.
int GetMaxSpno(int kind);
// Names, ids and logo files of the kinds in display order; a logo stored
// relative to the program folder comes back as its full path.
void GetRKindPicList(QVector<QString>& names, QVector<int>& ids, QVector<QString>& pics);
void GetRnmchg(QVector<QString>& names, QVector<QString>& names2, QVector<QString>& logos);
// Replaces every RNMCHG row by one row per element (ODR = index), in one
// transaction: on failure the old rows stay.
void SetRnmchg(const QVector<QString>& names, const QVector<QString>& names2, const QVector<QString>& logos);

// Logo paths (RKIND.PIC, RNMCHG.LOGO): a file inside the program folder is
// stored relative to it, so that the folder can move; any other file by its
// absolute path.
QString LogoStoreText(const QString& filePath);
// A stored logo path as a file path: a relative path is taken from the
// program folder; an empty text stays empty.
QString LogoFilePath(const QString& stored);

} // namespace basFile
