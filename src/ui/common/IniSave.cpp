#include "ui/common/IniSave.h"

#include "data/IniFile.h"
#include "ui/common/MsgBox.h"

namespace basSub {

bool WriteIni() {
    QString error;
    if (basMain::WriteIni(&error)) return true;
    MsgBox::error(error);
    return false;
}

} // namespace basSub
