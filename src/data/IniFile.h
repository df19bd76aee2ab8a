#pragma once
// The settings file "dishora.ini" beside the program: 23 lines, one value a
// line, known by position. Passwords are not written to it; they are kept in
// the user's secret store (SecretStore.h).
#include <QString>

namespace basMain {

inline const QString kIniName = QStringLiteral("dishora.ini");
inline const QString kIniNotice = QStringLiteral("このファイルは編集しないでください。");
// The longest text a setting box takes, in characters: well inside the
// reader's line limit even in two-byte characters.
constexpr int kIniTextMax = 255;

// Path of the settings file in the program folder.
QString IniPath();
// Sets the defaults (font and tax rate are set by start-up before) and reads
// the file. A missing or short file, or a line without a number where one is
// expected, keeps the defaults of what it lacks.
void ReadIni();
// Rewrites the whole file from the globals, atomically. On failure the old
// file stays, false is returned and *error (when given) says why, for the
// caller to show. A text with a character CP932 cannot hold is such a
// failure: the file would give back another text.
bool WriteIni(QString* error = nullptr);

} // namespace basMain
