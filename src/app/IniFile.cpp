/*
 * ReadIni resets every global setting it touches to fixed values without reading a file; WriteIni
 * does nothing.
 */
#include "app/IniFile.h"

#include "data/Globals.h"

namespace basMain {
void ReadIni() {
    gKijunWei = 10000;
    gKijunNin = 200;
    gShijoCode = 0;
    gKamaSize = 200;
    gPriceMpl = 1;
    gSqlServer.clear();
    gSqlUser.clear();
    gSqlPass.clear();
    gSqlDBName = QStringLiteral("VEXODB");
}
void WriteIni() {}
} // namespace basMain
