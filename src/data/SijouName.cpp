#include "data/SijouName.h"

#include "data/Codec.h"
#include "data/Fields.h"
#include "data/Globals.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace basFile {

namespace {

// Items of the file in order: split at commas and line ends; a double-quoted
// item keeps its commas and loses its quotes; blanks around an item dropped;
// empty lines give no item.
QStringList items(const QString& text) {
    QStringList out;
    QString cur;
    bool quoted = false, inQuotes = false, any = false;
    auto flush = [&] {
        out << (quoted ? cur : cur.trimmed());
        cur.clear();
        quoted = false;
        any = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                cur += c;
            continue;
        }
        if (c == QLatin1Char('"') && cur.trimmed().isEmpty()) {
            cur.clear();
            inQuotes = quoted = any = true;
        } else if (c == QLatin1Char(',')) {
            flush();
            any = true; // an item follows the comma, even an empty one
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (any || !cur.trimmed().isEmpty()) flush();
        } else if (!quoted) {
            cur += c;
            any = true;
        }
    }
    if (any || !cur.trimmed().isEmpty()) flush();
    return out;
}

} // namespace

QString GetSijouName(int code) {
    QFile f(QDir(gProgDir).filePath(QStringLiteral("市況市場コード表.csv")));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QStringList it = items(Codec::fromCp932(f.readAll()));
    for (int i = 0; i + 1 < it.size(); i += 2)
        if (basSub::Val(it[i]) == code) return it[i + 1];
    return QString();
}

} // namespace basFile
