/*
 * Loads market quotation CSV files into the SKIDX table and derives ingredient prices in ZMASTER
 * from them. SplitShikyouLines splits each file into lines, ParseShikyouLine checks and converts
 * each line, and SkidxWriter inserts the accepted rows through one prepared statement. ReadShikyou
 * empties SKIDX and reloads it from every market folder, while ReadShikyouCsv appends a single
 * file. UpdateShikyou copies the lowest unit prices into ZMASTER, and LoadShikyouView reads the
 * quotations shown for one ingredient. Each writing entry point runs in one transaction, so a
 * database error leaves both tables as they were and reports zero rows.
 */
#include "exchange/Shikyou.h"

#include "data/Codec.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <limits>

namespace basFile {

namespace {

// Market code whose TTANKA quotations fill ZMASTER's TGSKYU and the fourth row of a view.
constexpr int kTokyo = 13300;
constexpr int kTextWidth = 16; // SIJOU, SANCHI, TAKANE, NAKANE, TOUKYU, KAIKYU

// A trimmed, optionally signed run of digits within 32 bits ("00123" is 123).
std::optional<int> wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    // A lone sign, or nothing at all, is no number.
    if (i >= t.size()) return std::nullopt;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return std::nullopt;
        n = n * 10 + (t[i].unicode() - '0');
        // The magnitude may reach one past the int maximum so that the most negative int still
        // parses; the range check after the loop then rejects that magnitude when it is positive.
        if (n > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (t.startsWith(QLatin1Char('-'))) n = -n;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

// Year, month and day of eight digits; a month or day past its range carries
// over into the following month or year.
QDate quoteDate(const QString& f) {
    if (f.size() != 8) return {};
    for (const QChar c : f)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    const int y = f.left(4).toInt(), m = f.mid(4, 2).toInt(), d = f.right(2).toInt();
    if (y < 100) return {};
    // Example: month 13 becomes January of the following year, and day 00 becomes the last day of
    // the month before.
    return QDate(y, 1, 1).addMonths(m - 1).addDays(d - 1);
}

std::optional<float> toSingle(double v) {
    // NaN, infinities and values beyond float's range are refused rather than turning infinite
    // when narrowed.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

// SKIDX rows through one prepared statement; every value bound.
class SkidxWriter {
  public:
    // The column definitions are looked up once, and the statement is prepared once and rerun for
    // each row.
    SkidxWriter()
        : t_(*Schema::table(QStringLiteral("SKIDX"))),
          q_(QStringLiteral("INSERT INTO SKIDX (DATE, SCODE, SIJOU, CODE, SANCHI, TAKANE, NAKANE, KAKAKU, RYOU, "
                            "TOUKYU, KAIKYU, SYOUSAI, TANKA, TTANKA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {}

    void add(const ShikyouRow& r) {
        // KAKAKU, RYOU, TANKA and TTANKA go through toDbValue with their column definitions; an
        // absent TANKA or TTANKA is bound as a null QVariant.
        auto v = [&](const char* col, const QVariant& x) { return toDbValue(t_, *t_.col(QLatin1String(col)), x); };
        q_.run({r.date.toString(Qt::ISODate), r.scode, r.sijou, r.code, r.sanchi, r.takane, r.nakane,
                v("KAKAKU", QVariant(r.kakaku)), v("RYOU", r.ryou), r.toukyu, r.kaikyu, r.syousai,
                r.tanka ? v("TANKA", *r.tanka) : QVariant(), r.ttanka ? v("TTANKA", *r.ttanka) : QVariant()});
    }

  private:
    const TableDef& t_;
    PreparedQuery q_;
};

// One file into SKIDX; false when it cannot be opened.
bool readCsv(const QString& path, SkidxWriter& w, ShikyouResult& res) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        res.unreadable << path;
        return false;
    }
    // The file is decoded from CP932. Its first two lines are never parsed, and lines that
    // ParseShikyouLine refuses are dropped without being counted.
    const QStringList lines = SplitShikyouLines(Codec::fromCp932(f.readAll()));
    for (int i = 2; i < lines.size(); ++i) {
        if (const auto r = ParseShikyouLine(lines[i])) {
            w.add(*r);
            ++res.rows;
        }
    }
    return true;
}

// Runs work in one transaction; a database failure rolls it all back and
// is reported in the result.
template <class F> ShikyouResult inTransaction(ShikyouResult res, F&& work) {
    try {
        TransGuard g;
        work(res);
        g.commit();
    } catch (const DbError& e) {
        res.ok = false;
        res.error = e.message();
        // rows is reset because every insert of the transaction was undone.
        res.rows = 0;
    }
    return res;
}

bool inside(const QString& root, const QFileInfo& fi) {
    const QString c = fi.canonicalFilePath();
    // Requiring root plus a slash keeps out root itself and any entry whose resolved path leads
    // elsewhere. An empty canonical path means the entry does not exist.
    return !c.isEmpty() && c.startsWith(root + QLatin1Char('/'));
}

} // namespace

QStringList SplitShikyouLines(const QString& text) {
    QStringList out;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        out << text.mid(start, i - start);
        // CR LF counts as one break, so "a" CR LF "b" gives two lines, while two LFs in a row keep
        // an empty line between them.
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // A last line without a break is kept; a trailing break adds no empty line.
    if (start < n) out << text.mid(start);
    return out;
}

std::optional<ShikyouRow> ParseShikyouLine(const QString& line) {
    const QStringList f = line.split(QLatin1Char(','));
    // Lines with fewer than 14 fields, or with none of fields 11 to 13 above zero, are skipped.
    if (f.size() < 14) return std::nullopt;
    if (!(basSub::Val(f[11]) > 0 || basSub::Val(f[12]) > 0 || basSub::Val(f[13]) > 0)) return std::nullopt;
    // field() gives an empty string for the optional trailing fields 14 to 17, which a 14-field
    // line lacks.
    auto field = [&](int i) { return i < f.size() ? f[i] : QString(); };
    auto text16 = [&](int i) { return field(i).left(kTextWidth); };

    ShikyouRow r;
    r.date = quoteDate(f[0]);
    if (!r.date.isValid()) return std::nullopt;
    const auto code = wholeNumber(f[3]);
    if (!code) return std::nullopt;
    r.code = *code;
    // The market code is rounded to the nearest integer and must fit an int.
    const double scode = std::nearbyint(basSub::NzZero(f[1]));
    if (scode < std::numeric_limits<int>::min() || scode > std::numeric_limits<int>::max()) return std::nullopt;
    r.scode = static_cast<int>(scode);
    const auto kakaku = Money::fromDoubleChecked(basSub::NzZero(f[13]));
    if (!kakaku) return std::nullopt;
    r.kakaku = *kakaku;

    // Fields 11 and 12 are read twice: here as numbers for the unit prices, and below as text cut
    // for TAKANE and NAKANE.
    const double h = basSub::NzZero(f[11]), m = basSub::NzZero(f[12]), q = basSub::NzZero(field(14));
    const auto ryou = toSingle(q);
    if (!ryou) return std::nullopt;
    r.ryou = *ryou;
    // Example: field 11 = 300 with quantity 2 gives TANKA = TTANKA = 150. With field 11 zero and
    // field 12 = 300, only TTANKA is 150. A zero quantity leaves both null.
    if (q != 0) {
        if (h != 0) {
            r.tanka = toSingle(h / q);
            if (!r.tanka) return std::nullopt;
            r.ttanka = r.tanka;
        } else if (m != 0) {
            r.ttanka = toSingle(m / q);
            if (!r.ttanka) return std::nullopt;
        }
    }
    r.sijou = text16(2);
    r.sanchi = text16(9);
    r.takane = text16(11);
    r.nakane = text16(12);
    r.toukyu = text16(15);
    r.kaikyu = text16(16);
    r.syousai = field(17);
    return r;
}

ShikyouResult ReadShikyouCsv(const QString& path) {
    // Appends the file's rows without clearing SKIDX first.
    return inTransaction({}, [&](ShikyouResult& res) {
        SkidxWriter w;
        readCsv(path, w, res);
    });
}

ShikyouResult ReadShikyou(ShikyouProgress& progress) {
    ShikyouResult res;
    const QDir root(QDir(gShikyouDir).filePath(QStringLiteral("SEIKA-SHIJYO")));
    const QString canonRoot = QFileInfo(root.path()).canonicalFilePath();
    // A missing root folder, or one with no entries, returns before the transaction, so SKIDX
    // keeps its old rows.
    if (canonRoot.isEmpty()) return res;
    // Name order: a folder listing has none of its own.
    QFileInfoList entries;
    for (const QFileInfo& fi : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        if (inside(canonRoot, fi)) entries << fi;
    if (entries.isEmpty()) return res;
    const int n = static_cast<int>(entries.size());
    return inTransaction(res, [&](ShikyouResult& res) {
        // SKIDX is emptied only once entries exist, inside the same transaction as the reload.
        Db::exec(QStringLiteral("DELETE FROM SKIDX"));
        SkidxWriter w;
        for (int k = 1; k <= n; ++k) {
            const QString entry = entries[k - 1].filePath();
            // Each entry's ORIGIN files are inserted before its MODIFY files, each set in
            // file-name order.
            for (const QString& p : {QStringLiteral("ORIGIN"), QStringLiteral("MODIFY")}) {
                progress.DispMsg(QStringLiteral("データの読み込み中:") + entry + QStringLiteral(" : ") + p);
                const QDir dir(QDir(entry).filePath(p));
                for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
                    if (!inside(canonRoot, fi)) continue;
                    // The counter k/n counts market entries, not files.
                    progress.DispMsg2(fi.fileName() + QStringLiteral("(%1/%2)").arg(k).arg(n));
                    readCsv(fi.filePath(), w, res);
                }
            }
        }
    });
}

ShikyouResult UpdateShikyou(ShikyouProgress& progress) {
    progress.DispMsg(QStringLiteral("材料マスターを更新しています"));
    return inTransaction({}, [&](ShikyouResult& res) {
        // The quotations are read once, in order: the first row of each item
        // code is its lowest unit price (the earlier row on a tie).
        struct Best {
            QVariant date;
            float tanka;
        };
        QHash<int, Best> best;
        {
            QString sql = QStringLiteral("SELECT CODE, DATE, TANKA FROM SKIDX WHERE TANKA IS NOT NULL");
            QVariantList binds;
            // With a local market code set, only that market's quotations compete for the lowest
            // price.
            if (gShijoCode != 0) {
                sql += QStringLiteral(" AND SCODE = ?");
                binds << gShijoCode;
            }
            QSqlQuery q = Db::exec(sql + QStringLiteral(" ORDER BY CODE, TANKA, rowid"), binds);
            while (q.next()) {
                const int code = readLong(q.value(0));
                // Later rows of a code fail the contains check, so each code keeps the first row
                // read.
                if (!best.contains(code)) best.insert(code, {q.value(1), readSingle(q.value(2))});
            }
        }
        QHash<int, float> tokyo;
        {
            // TTANKA is taken only from the kTokyo market, whatever the local market code is.
            QSqlQuery q = Db::exec(QStringLiteral("SELECT CODE, TTANKA FROM SKIDX WHERE TTANKA IS NOT NULL AND "
                                                  "SCODE = ? ORDER BY CODE, TTANKA, rowid"),
                                   {kTokyo});
            while (q.next()) {
                const int code = readLong(q.value(0));
                if (!tokyo.contains(code)) tokyo.insert(code, readSingle(q.value(1)));
            }
        }
        QVector<QPair<int, QString>> items;
        {
            // Items with a null or empty SCODE are never read. Items whose code matches no
            // quotation keep their old prices.
            QSqlQuery q = Db::exec(
                QStringLiteral("SELECT ID, SCODE FROM ZMASTER WHERE NOT (SCODE IS NULL OR SCODE = '') ORDER BY ID"));
            while (q.next())
                items.push_back({q.value(0).toInt(), readText(q.value(1))});
        }
        const TableDef& zm = *Schema::table(QStringLiteral("ZMASTER"));
        PreparedQuery setPrice(QStringLiteral("UPDATE ZMASTER SET SKDATE = ?, SIKYOU = ? WHERE ID = ?"));
        PreparedQuery setTokyo(QStringLiteral("UPDATE ZMASTER SET TGSKYU = ? WHERE ID = ?"));
        int n = 0;
        for (const auto& [id, scode] : items) {
            // n only numbers items for the progress display; res.rows counts items where at least
            // one update ran.
            progress.DispMsg2(QStringLiteral("[%1]").arg(++n));
            // A code typed as something other than a whole number matches nothing.
            const auto code = wholeNumber(scode);
            if (!code) continue;
            bool changed = false;
            if (const auto b = best.constFind(*code); b != best.cend()) {
                // SKDATE takes the quotation's date as stored, and the float price becomes Money
                // before conversion to the column's type.
                setPrice.run({b->date, toDbValue(zm, *zm.col(QStringLiteral("SIKYOU")),
                                                 QVariant(Money::fromDouble(b->tanka))),
                              id});
                changed = true;
            }
            if (const auto t = tokyo.constFind(*code); t != tokyo.cend()) {
                setTokyo.run({toDbValue(zm, *zm.col(QStringLiteral("TGSKYU")), *t), id});
                changed = true;
            }
            if (changed) ++res.rows;
        }
    });
}

ShikyouView LoadShikyouView(int zid) {
    ShikyouView v;
    const QVariant scode = Db::scalar(QStringLiteral("SELECT SCODE FROM ZMASTER WHERE ID = ?"), {zid});
    // An invalid scalar is taken as no ZMASTER row with this ID: found stays false and every row
    // stays empty.
    if (!scode.isValid()) return v;
    v.found = true;
    v.local = gShijoCode != 0;
    // No whole-number code: no quotation belongs to the ingredient.
    const auto code = wholeNumber(readText(scode));
    if (!code) return v;
    // Returns the first SKIDX row of this code under the given filter and order, with rowid
    // breaking the remaining ties, or nothing.
    auto first = [&](const QString& where, const QString& order, const QVariantList& binds) {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT DATE, SIJOU, SANCHI, TAKANE, NAKANE, KAKAKU, RYOU, TOUKYU, "
                                              "KAIKYU, SYOUSAI FROM SKIDX WHERE CODE = ? AND ") +
                                   where + QStringLiteral(" ORDER BY ") + order + QStringLiteral(", rowid LIMIT 1"),
                               QVariantList{*code} + binds);
        std::optional<ShikyouQuote> r;
        if (q.next())
            r = ShikyouQuote{readDate(q.value(0)), readText(q.value(1)),  readText(q.value(2)),
                             readText(q.value(3)), readText(q.value(4)),  readMoney(q.value(5)),
                             readSingle(q.value(6)), readText(q.value(7)), readText(q.value(8)),
                             readText(q.value(9))};
        return r;
    };
    const QString byPrice = QStringLiteral("TANKA, DATE");
    v.rows[0] = first(QStringLiteral("TANKA IS NOT NULL"), byPrice, {});
    // The dearest quotation: highest price first, and the earliest date among equal prices.
    v.rows[1] = first(QStringLiteral("TANKA IS NOT NULL"), QStringLiteral("TANKA DESC, DATE"), {});
    v.rows[2] = first(QStringLiteral("SCODE = ?"), byPrice, {27340});
    v.rows[3] = first(QStringLiteral("SCODE = ?"), byPrice, {kTokyo});
    // rows[4] stays empty unless a local market code is set.
    if (v.local) v.rows[4] = first(QStringLiteral("SCODE = ?"), byPrice, {gShijoCode});
    return v;
}

QString GetLastPath(const QString& path) {
    // With no slash, lastIndexOf gives -1, so the whole path is returned; a path ending in a slash
    // gives an empty string.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace basFile
