/*
 * Defines the process-wide globals with the start values of a fresh process. setPaths builds every
 * path from one program folder, and resetSettings puts the settings, store, transfer, message and
 * unit-cache globals back to those start values. resetSettings leaves the paths and gKndMode as
 * they are.
 */
#include "data/Globals.h"

#include <QCoreApplication>
#include <QDir>

QString gProgDir;
QString gDBPath;
QString gLdbPath;
QString gKpicDir;
QString gRpicDir;
QString gShikyouDir;
QString gSubDBDir;
QString gSubDBPath;

QString gFontName;
double gZeiRate = 0;
QString gShikyouHost;
QString gShikyouID;
QString gShikyouPass;
int gKSelMode = 0;
int gKijunWei = 0;
int gKijunNin = 0;
int gShijoCode = 0;
QString gNetHost;
QString gNetID;
QString gNetPass;
float gPriceMpl = 0;
int gKamaSize = 0;
QString gTestHost;
QString gTestID;
QString gTestPass;
int gPassiveMode = 0;
QString gSqlServer;
QString gSqlUser;
QString gSqlPass;
QString gSqlDBName;

int gMiseNo = 0;
QString gTransFile;
QString gTransPath;

QString gMsgMemo;
QVector<TaniItem> gTaniTbl;

int gKndMode = 0;

namespace Globals {

QString programDir() {
    // An empty DISHORA_HOME counts as unset; a relative value is made absolute against the current
    // folder.
    const QString home = qEnvironmentVariable("DISHORA_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void setPaths(const QString& progDir) {
    const QDir d(progDir);
    // For example, the folder "C:/app" gives gDBPath "C:/app/RECIPE.MDB" and gSubDBPath
    // "C:/app/SubDB/SUBDB.MDB"; the paths are only built, and nothing on disk is checked or
    // created.
    gProgDir = d.absolutePath();
    gDBPath = d.filePath("RECIPE.MDB");
    gLdbPath = d.filePath("Recipe.ldb");
    gKpicDir = d.filePath("Kpic");
    gRpicDir = d.filePath("Rpic");
    gShikyouDir = d.filePath("shikyou");
    gSubDBDir = d.filePath("SubDB");
    gSubDBPath = QDir(gSubDBDir).filePath("SUBDB.MDB");
}

void resetSettings() {
    // Each global gets the same value as its definition above, so a test starts as a new process
    // would.
    gFontName.clear();
    gZeiRate = 0;
    gShikyouHost.clear();
    gShikyouID.clear();
    gShikyouPass.clear();
    gKSelMode = 0;
    gKijunWei = 0;
    gKijunNin = 0;
    gShijoCode = 0;
    gNetHost.clear();
    gNetID.clear();
    gNetPass.clear();
    gPriceMpl = 0;
    gKamaSize = 0;
    gTestHost.clear();
    gTestID.clear();
    gTestPass.clear();
    gPassiveMode = 0;
    gSqlServer.clear();
    gSqlUser.clear();
    gSqlPass.clear();
    gSqlDBName.clear();
    gMiseNo = 0;
    gTransFile.clear();
    gTransPath.clear();
    gMsgMemo.clear();
    gTaniTbl.clear();
}

} // namespace Globals
