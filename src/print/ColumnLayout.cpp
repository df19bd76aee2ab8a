#include "print/ColumnLayout.h"

#include "data/Codec.h"
#include "data/Globals.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>

namespace Print {

namespace {

// The items of the text: commas and line breaks separate; blanks around an
// item go; a quoted item keeps commas and blanks; blank lines are skipped.
QStringList items(const QString& text) {
    QStringList out;
    QString cur;
    bool quoted = false, any = false;
    auto flush = [&] {
        out << (quoted ? cur : cur.trimmed());
        cur.clear();
        quoted = any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') && cur.trimmed().isEmpty() && !quoted) {
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            cur = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            quoted = any = true;
            if (end < 0) break;
            i = end;
            continue;
        }
        if (c == QLatin1Char(',')) {
            flush();
            any = true; // an item follows the comma, even an empty one
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (any || !cur.trimmed().isEmpty()) flush();
            continue;
        }
        if (!quoted) {
            cur += c;
            if (!c.isSpace()) any = true;
        }
    }
    if (any || !cur.trimmed().isEmpty()) flush();
    return out;
}

bool number(const QString& t, double& v) {
    bool ok = false;
    v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace

bool ParseColumnLayout(const QString& text, int n, SlashRule rule, QVector<FmtCol>& out) {
    if (n < 0) return false;
    const QStringList it = items(text);
    if (it.size() < 4 * n) return false;
    QVector<FmtCol> cols;
    for (int r = 0; r < n; ++r) {
        FmtCol c;
        double w = 0;
        // Millimetres on paper: a width beyond any paper is no width.
        if (!number(it[4 * r], w) || w != std::floor(w) || w < 0 || w > 10000) return false;
        c.widthMm = static_cast<int>(w);
        c.caption = it[4 * r + 1];
        if (rule == SlashRule::FirstToBreak) {
            const qsizetype s = c.caption.indexOf(QLatin1Char('/'));
            if (s >= 0) c.caption.replace(s, 1, QStringLiteral("\r\n"));
        }
        if (!number(it[4 * r + 2], c.headerPt) || c.headerPt <= 0 || c.headerPt > 200) return false;
        if (!number(it[4 * r + 3], c.spare)) return false;
        cols << c;
    }
    out = cols;
    return true;
}

bool LoadColumnLayout(const QString& fileName, int n, SlashRule rule, QVector<FmtCol>& out) {
    // A bare file name inside the program folder only.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.startsWith(QLatin1Char('.')))
        return false;
    QFile f(QDir(gProgDir).filePath(fileName));
    if (!f.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 kMaxSize = 1 << 20; // a layout file is a few hundred bytes
    if (f.size() > kMaxSize) return false;
    return ParseColumnLayout(Codec::fromCp932(f.readAll()), n, rule, out);
}

} // namespace Print
