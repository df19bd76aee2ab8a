/*
 * Reads and writes the store number in store.ini in the program folder, and derives the transfer
 * database's name and path from it. LoadMiseNo has to run before SetTransFile so that gMiseNo
 * holds the stored number.
 */
#include "data/MiseNo.h"

#include "data/Globals.h"

#include <QDir>
#include <QSettings>

namespace basMain {

namespace {
const QString kKey = QStringLiteral("STORE/MiseNo");
}

QString StoreIniPath() {
    return QDir(gProgDir).filePath(kStoreIniName);
}

int LoadMiseNo() {
    const QSettings s(StoreIniPath(), QSettings::IniFormat);
    bool ok = false;
    // The value is read as trimmed text, so " 12 " gives 12 and "12a" gives 0.
    const int n = s.value(kKey, 0).toString().trimmed().toInt(&ok);
    gMiseNo = ok ? n : 0;
    return gMiseNo;
}

bool SaveMiseNo() {
    QSettings s(StoreIniPath(), QSettings::IniFormat);
    s.setValue(kKey, gMiseNo);
    s.sync();
    return s.status() == QSettings::NoError;
}

void SetTransFile() {
    // For example, gMiseNo 7 gives "SZDB7.MDB".
    gTransFile = QStringLiteral("SZDB@.MDB").replace(QLatin1Char('@'), QString::number(gMiseNo));
    gTransPath = QDir(gSubDBDir).filePath(gTransFile);
}

} // namespace basMain
