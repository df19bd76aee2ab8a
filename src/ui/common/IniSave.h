#pragma once
// Writes the settings file from the windows that change settings, showing
// why when it cannot be written.

namespace basSub {

// basMain::WriteIni with its failure shown in an "エラー" box; false then.
bool WriteIni();

} // namespace basSub
