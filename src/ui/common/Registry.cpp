/*
 * One INI settings object for the process. Values are addressed as "section/key", and each save or
 * delete is synced to disk at once.
 */
#include "ui/common/Registry.h"

#include <QStringList>

namespace basSub {

QSettings& Registry() {
    // It is created on the first call and lives until the process ends.
    static QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VEXO"),
                       QStringLiteral("Dishora"));
    return s;
}

QString GetSetting(const QString& section, const QString& key, const QString& def) {
    const QVariant v = Registry().value(section + '/' + key);
    // An invalid value means the key is absent.
    if (!v.isValid()) return def;
    // A hand-edited file may hold "a,b,c" unquoted, which reads as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(',');
    return v.toString();
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    Registry().setValue(section + '/' + key, value);
    Registry().sync();
}

void DeleteSetting(const QString& section, const QString& key) {
    Registry().remove(section + '/' + key);
    Registry().sync();
}

} // namespace basSub
