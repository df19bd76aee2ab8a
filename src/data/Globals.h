#pragma once
// Process-wide state read by every part of the program. Set once at start-up
// (paths), by the settings file and windows (settings), and by the start window
// (store number and transfer names).
#include <QString>
#include <QVector>

struct TaniItem {
    int ID = 0;
    QString NAME;
};

// Paths (program folder based)
extern QString gProgDir;
extern QString gDBPath;
extern QString gLdbPath;
extern QString gKpicDir;
extern QString gRpicDir;
extern QString gShikyouDir;
extern QString gSubDBDir;
extern QString gSubDBPath;

// Settings file values
extern QString gFontName;
extern double gZeiRate; // held as a four-decimal fixed point value; see Money::fromDouble
extern QString gShikyouHost;
extern QString gShikyouID;
extern QString gShikyouPass;
extern int gKSelMode;
extern int gKijunWei;
extern int gKijunNin;
extern int gShijoCode;
extern QString gNetHost;
extern QString gNetID;
extern QString gNetPass;
extern float gPriceMpl;
extern int gKamaSize;
extern QString gTestHost;
extern QString gTestID;
extern QString gTestPass;
extern int gPassiveMode;
extern QString gSqlServer;
extern QString gSqlUser;
extern QString gSqlPass;
extern QString gSqlDBName;

// Store number and its transfer database
extern int gMiseNo;
extern QString gTransFile;
extern QString gTransPath;

// Calendar message and unit cache
extern QString gMsgMemo;
extern QVector<TaniItem> gTaniTbl;

// Calendar mode: 0 dated recipes, 1 numbered special orders, 2 publication
// selection. 0 whenever the calendar is not open.
extern int gKndMode;

namespace Globals {
// The program folder: $DISHORA_HOME when set, else the executable's folder.
QString programDir();
// Sets every path global from a program folder.
void setPaths(const QString& progDir);
// Back to the values a fresh process starts with (tests).
void resetSettings();
} // namespace Globals
