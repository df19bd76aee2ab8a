#pragma once
// The per-user settings store (organisation "VEXO"), kept in INI form in the
// user's configuration folder. Sections: "WINPOS", "SYS", "SELECT", "SGYO",
// "PFT", "ODR".
#include <QSettings>
#include <QString>
#include <QVariant>

namespace basSub {

// The one settings object of the process.
QSettings& Registry();
// A value of section/key as text; def when there is none.
QString GetSetting(const QString& section, const QString& key, const QString& def = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Removes section/key; a missing key is no error.
void DeleteSetting(const QString& section, const QString& key);

} // namespace basSub
