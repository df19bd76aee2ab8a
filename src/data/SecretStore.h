#pragma once
// Passwords of the settings, kept per user outside the settings file: a file
// readable only by its owner in the user's config folder, one section per
// program folder so that two installations keep their own values.
#include <QMap>
#include <QString>

namespace SecretStore {

// "$XDG_CONFIG_HOME/VEXO/secrets.ini" (or the platform's config folder).
QString filePath();

// Values stored for the program folder; missing names are absent.
QMap<QString, QString> load(const QString& progDir);
// Replaces the values of the program folder (an empty value removes its name)
// and writes the file atomically with owner-only permissions. False when the
// file could not be written; the old file is then left as it was.
bool save(const QString& progDir, const QMap<QString, QString>& values);

} // namespace SecretStore
