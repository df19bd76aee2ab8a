#pragma once
// The installation's store number, kept beside the program in "store.ini"
// ([STORE] MiseNo, 0 when absent), and the name of the store's transfer
// database built from it.
#include <QString>

namespace basMain {

inline const QString kStoreIniName = QStringLiteral("store.ini");

// Path of "store.ini" in the program folder.
QString StoreIniPath();
// Reads the store number into gMiseNo (0 when missing or not a number).
int LoadMiseNo();
// Writes gMiseNo; false when the file could not be written.
bool SaveMiseNo();
// gTransFile "SZDB@.MDB" with "@" replaced by gMiseNo, and gTransPath in SubDB.
void SetTransFile();

} // namespace basMain
