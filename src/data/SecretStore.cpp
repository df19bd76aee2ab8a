/*
 * Keeps name and value pairs per program folder in one percent-encoded INI-style file. load and
 * save both parse the whole file through readAll. save merges its values into the folder's section
 * and rewrites every section, so other installations' sections come through unchanged. The section
 * key is the folder's absolute path, so a relative and an absolute spelling of one folder share a
 * section.
 */
#include "data/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace SecretStore {

namespace {
using Sections = QMap<QString, QMap<QString, QString>>;

// Everything except letters, digits and -._~ is escaped, so '=', '[', ']' and line ends inside a
// name or value can never be read as syntax.
QByteArray enc(const QString& s) {
    return QUrl::toPercentEncoding(s);
}
QString dec(const QByteArray& b) {
    return QUrl::fromPercentEncoding(b);
}

// Section header "[folder]" and lines "name=value", both percent-encoded, so
// any folder name or password survives unchanged.
Sections readAll() {
    Sections all;
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly)) return all;
    QString section;
    bool inSection = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = dec(line.mid(1, line.size() - 2));
            inSection = true;
            continue;
        }
        const int eq = line.indexOf('=');
        // Lines before the first header and lines with no name before '=' are skipped; a repeated
        // name keeps its last value.
        if (!inSection || eq <= 0) continue;
        all[section][dec(line.left(eq))] = dec(line.mid(eq + 1));
    }
    return all;
}

QString sectionKey(const QString& progDir) {
    return QDir(progDir).absolutePath();
}
} // namespace

QString filePath() {
    // XDG_CONFIG_HOME is honoured on every platform, before the Qt config location.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("VEXO/secrets.ini"));
}

QMap<QString, QString> load(const QString& progDir) {
    return readAll().value(sectionKey(progDir));
}

bool save(const QString& progDir, const QMap<QString, QString>& values) {
    Sections all = readAll();
    QMap<QString, QString>& mine = all[sectionKey(progDir)];
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isEmpty())
            mine.remove(it.key());
        else
            mine[it.key()] = it.value();
    }
    // A folder left without values loses its header too, so no empty section is written.
    if (mine.isEmpty()) all.remove(sectionKey(progDir));

    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Owner-only before any secret is written into the temporary file.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    QByteArray out;
    for (auto s = all.cbegin(); s != all.cend(); ++s) {
        out += '[' + enc(s.key()) + "]\n";
        for (auto v = s.value().cbegin(); v != s.value().cend(); ++v)
            out += enc(v.key()) + '=' + enc(v.value()) + '\n';
    }
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace SecretStore
