/*
 * Builds the transfer file: a new database at gSubDBPath is attached as xfer and filled from main
 * in one transaction, each table recreated from its own CREATE TABLE text. Code and settings
 * tables go whole. The chosen recipes are listed with their destination dates in a temp table and
 * pull in their dish groups, lines, dishes, dish ingredients and ingredients, each selection
 * reading rows already copied. Prices are finished with MulShortest, and a compacted copy replaces
 * the file.
 */
#include "exchange/core/TransferBuild.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/RecipeKinds.h"
#include "exchange/core/StoreUpload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <charconv>
#include <functional>

namespace Exchange {

namespace {

const QString kAlias = QStringLiteral("xfer");

QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// The main table's own CREATE TABLE text, made in the transfer file under
// dst, so that types and keys travel unchanged.
void createLike(const QSqlDatabase& db, const QString& src, const QString& dst) {
    const QString sql = Db::scalar(db,
                                   QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' "
                                                  "AND name = ? COLLATE NOCASE"),
                                   {src})
                            .toString();
    // Matches the keywords and the table name in any SQLite quoting form (double quotes, brackets,
    // backticks or bare); everything after the name, the column list and constraints, is kept and
    // put behind the new name in xfer.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]*\"|\\[[^\\]]*\\]|`[^`]*`|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    // A table absent from main yields no sql text and so no match; the DbError ends BuildTransfer
    // as a failure.
    if (!m.hasMatch()) throw DbError(QStringLiteral("%1 がありません").arg(src));
    Db::exec(db, QStringLiteral("CREATE TABLE xfer.%1").arg(Db::ident(dst)) + sql.mid(m.capturedEnd()));
}

QStringList quotedColumns(const QSqlDatabase& db, const QString& table) {
    QStringList cols;
    for (const QString& c : Columns(db, QStringLiteral("main"), table))
        cols << Db::ident(c);
    return cols;
}

// How a column is written into the file: an expression over the main row;
// columns not named are copied as they are.
using Exprs = QHash<QString, QString>;

// Copies the rows of a main table chosen by where into the file's table of
// the same layout, by column name, the values set on the way.
void copyRows(const QSqlDatabase& db, const QString& src, const QString& dst, const QString& where,
              const Exprs& exprs = {}, const QString& from = QString()) {
    createLike(db, src, dst);
    const QStringList cols = quotedColumns(db, src);
    QStringList vals;
    for (const QString& c : cols)
        vals << exprs.value(c.toUpper(), QStringLiteral("r.") + c);
    // The where text goes after the FROM clause as it is, so callers pass the WHERE keyword
    // themselves; a from text must name the main table r, as the expressions and ORDER BY r.rowid
    // read it. The rowid order keeps rows in the order the main table stored them.
    Db::exec(db, QStringLiteral("INSERT INTO xfer.%1 (%2) SELECT %3 FROM %4 %5 ORDER BY r.rowid")
                     .arg(Db::ident(dst), cols.join(QLatin1Char(',')), vals.join(QLatin1Char(',')),
                          from.isEmpty() ? QStringLiteral("main.%1 r").arg(Db::ident(src)) : from, where));
}

bool hasHid(const QSqlDatabase& db, const QString& table) {
    return quotedColumns(db, table).contains(QStringLiteral("HID"), Qt::CaseInsensitive);
}

// The head-office values of ingredients and lines, set while copying: the
// head-office price (m × the price; with m = 1 the price as stored), grade,
// unit and maker; the local price and texts cleared; for ingredients also
// the supplier and order unit. The grade price is worked out afterwards.
Exprs hData(bool lineMode) {
    Exprs e = {{QStringLiteral("HID"), QStringLiteral("r.ID")},
               {QStringLiteral("HKAKAKU"), QStringLiteral("IFNULL(r.KAKAKU, 0)")},
               {QStringLiteral("HKTANKA"), QStringLiteral("0")},
               {QStringLiteral("HKIKAKU"), QStringLiteral("r.KIKAKU")},
               {QStringLiteral("HKTANI"), QStringLiteral("r.KTANI")},
               {QStringLiteral("HMAKER"), QStringLiteral("r.MAKER")},
               {QStringLiteral("KAKAKU"), QStringLiteral("0")},
               {QStringLiteral("KIKAKU"), QStringLiteral("''")},
               {QStringLiteral("MAKER"), QStringLiteral("''")}};
    if (!lineMode) {
        e.insert(QStringLiteral("HID2"), QStringLiteral("r.ID"));
        e.insert(QStringLiteral("SHIIRE"), QStringLiteral("NULL"));
        e.insert(QStringLiteral("STANI"), QStringLiteral("NULL"));
        e.insert(QStringLiteral("IRI"), QStringLiteral("NULL"));
    }
    return e;
}

// m × the copied price where m is not 1, and m × the number each grade price
// text begins with; then the grade price texts are cleared. Only the rows
// that need arithmetic are visited.
void finishHData(const QSqlDatabase& db, const QString& table, bool one) {
    const QString t = Db::ident(table);
    auto each = [&](const QString& col, const QString& read, const QString& where,
                    const std::function<Money(const QVariant&)>& f) {
        PreparedQuery upd(db, QStringLiteral("UPDATE xfer.%1 SET %2 = ? WHERE ID = ?").arg(t, col));
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT ID, %1 FROM xfer.%2 WHERE %3").arg(read, t, where));
        while (q.next())
            upd.run({DbValue(table, col, f(q.value(1))), q.value(0)});
    };
    // With m at 1 HKAKAKU already holds the stored price, so this pass is skipped; rows priced 0
    // stay 0 either way.
    if (!one)
        each(QStringLiteral("HKAKAKU"), QStringLiteral("HKAKAKU"), QStringLiteral("HKAKAKU <> 0"),
             [](const QVariant& v) { return MulShortest(readMoney(v), gPriceMpl); });
    each(QStringLiteral("HKTANKA"), QStringLiteral("KTANKA"), QStringLiteral("KTANKA <> ''"),
         [](const QVariant& v) { return MulShortest(Money::fromDouble(basSub::NzZero(v)), gPriceMpl); });
    // KTANKA is cleared only after the pass above has read it; NULL <> '' is not true in SQL, so
    // NULL needs its own test, and together the two conditions leave every row with an empty
    // KTANKA.
    Db::exec(db,
             QStringLiteral("UPDATE xfer.%1 SET KTANKA = '' WHERE KTANKA IS NULL OR KTANKA <> ''").arg(t));
}

} // namespace

Money MulShortest(Money amount, float multiplier) {
    char buf[80];
    // Without a precision, std::to_chars gives the shortest fixed text that reads back as the same
    // float, so 1.1f yields "1.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, multiplier, std::chars_format::fixed);
    if (r.ec != std::errc()) return amount.mul(static_cast<double>(multiplier));
    __int128 mant = 0;
    int decimals = 0, digits = 0;
    bool neg = false, frac = false;
    for (const char* p = buf; p != r.ptr; ++p) {
        if (*p == '-')
            neg = true;
        else if (*p == '.')
            frac = true;
        else {
            // A cap of 30 digits keeps the mantissa within __int128; longer texts, such as those
            // of very large floats, fall back to plain double multiplication.
            if (++digits > 30) return amount.mul(static_cast<double>(multiplier));
            mant = mant * 10 + (*p - '0');
            if (frac) ++decimals;
        }
    }
    __int128 den = 1;
    for (int i = 0; i < decimals; ++i)
        den *= 10;
    // The result is raw × mant / 10^decimals in the same raw units; for example raw 2500 with m
    // 1.1 gives mant 11, den 10, num 27500 and q 2750.
    __int128 num = static_cast<__int128>(amount.raw()) * mant;
    const bool negative = (num < 0) != neg;
    if (num < 0) num = -num;
    __int128 q = num / den;
    const __int128 rem = num % den;
    // Halves go to even: raw 5 × 0.5 gives num 25, den 10, q 2, rem 5 and stays 2, while raw 3 ×
    // 0.5 gives q 1, rem 5 and rounds up to 2.
    if (rem * 2 > den || (rem * 2 == den && (q & 1))) ++q;
    // An out-of-range result throws DbError, which BuildTransfer's catch turns into a failed
    // build.
    if (q > static_cast<__int128>(INT64_MAX)) throw DbError(QStringLiteral("金額が範囲を超えています"));
    return Money::fromRaw(static_cast<int64_t>(negative ? -q : q));
}

Result BuildTransfer(const QVector<TransItem>& items, BuildOutput& out, const Progress& progress) {
    out = BuildOutput();
    if (progress) progress(QStringLiteral("転送データの準備中"));
    for (int i = 0; i < items.size(); ++i)
        for (int j = i + 1; j < items.size(); ++j) {
            if (items[i].KIND != items[j].KIND) continue;
            // The same source twice would send its recipes twice under one ID.
            if (items[i].SrcDate == items[j].SrcDate)
                return Result::refused(QStringLiteral("転送元の日付が重なっています"));
            if (items[i].DstDate == items[j].DstDate)
                return Result::refused(QStringLiteral("転送先の日付が重なっています"));
        }

    QDir().mkpath(gSubDBDir);
    const QString tmp = QDir(gSubDBDir).filePath(QStringLiteral("$$TEMP$$.MDB"));
    QFile::remove(tmp); // left by an interrupted run, it would stop the compaction
    QFile::remove(gSubDBPath);
    if (QFileInfo::exists(gSubDBPath) || QFileInfo::exists(tmp)) return Result::refused(kNoWorkFile);

    const QSqlDatabase db = Db::conn();
    try {
        Db::attach(db, gSubDBPath, kAlias);
        {
            TransGuard g(db);
            static const QList<QPair<const char*, const char*>> whole = {
                {"CUKIND", "CUKIND"},     {"KKIND", "KKIND"},       {"KKIND2", "KKIND2"},
                {"RKIND", "RKIND"},       {"S4KIND", "S4KIND"},     {"SYUAGI", "SYUAGI"},
                {"SYUGOHAN", "SYUGOHAN"}, {"SYUSHEET", "SYUSHEET"}, {"SYUMISO", "SYUMISO"},
                {"ZUNIT", "TKIND"},       {"ZKIND", "ZKIND"},       {"ZKIND2", "ZKIND2"},
                {"SYSITEM", "SYSITEM"},   {"SYSMEMO", "SYSMEMO"},   {"PUBLIMIT", "PUBLIMIT"}};
            const Exprs ownId = {{QStringLiteral("HID"), QStringLiteral("r.ID")}};
            for (const auto& [dst, src] : whole) {
                const QString s = QString::fromLatin1(src);
                copyRows(db, s, QString::fromLatin1(dst), QString(), hasHid(db, s) ? ownId : Exprs());
            }

            // The recipes to send with their destination dates.
            Db::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.RECIPE2"));
            // The primary key and INSERT OR IGNORE keep one row per recipe ID in RECIPE2.
            Db::exec(db, QStringLiteral("CREATE TEMP TABLE RECIPE2 (ID INTEGER PRIMARY KEY, DST DATETIME)"));
            for (const TransItem& it : items)
                Db::exec(db,
                         QStringLiteral("INSERT OR IGNORE INTO temp.RECIPE2 (ID, DST) SELECT ID, ? FROM "
                                        "main.RECIPE WHERE KIND = ? AND DATE = ?"),
                         {iso(it.DstDate), it.KIND, iso(it.SrcDate)});
            // The join on RECIPE2 limits the copy to the chosen recipes and supplies DST as the
            // new DATE; QT, QT2 and TANTOU are reset in the copy.
            copyRows(db, QStringLiteral("RECIPE"), QStringLiteral("RECIPE"), QString(),
                     {{QStringLiteral("DATE"), QStringLiteral("r2.DST")},
                      {QStringLiteral("HID"), QStringLiteral("r.ID")},
                      {QStringLiteral("QT"), QStringLiteral("0")},
                      {QStringLiteral("QT2"), QStringLiteral("0")},
                      {QStringLiteral("TANTOU"), QStringLiteral("''")}},
                     QStringLiteral("main.RECIPE r INNER JOIN temp.RECIPE2 r2 ON r.ID = r2.ID"));
            const QString sent = QStringLiteral("(SELECT ID FROM temp.RECIPE2)");
            const bool one = MulShortest(Money::fromInt(1), gPriceMpl) == Money::fromInt(1);
            copyRows(db, QStringLiteral("DISHORA"), QStringLiteral("DISHORA"),
                     QStringLiteral("WHERE r.RID IN ") + sent, ownId);
            // Lines and dish groups are chosen by the recipe IDs in RECIPE2, which is dropped only
            // after the last copy that reads it.
            copyRows(db, QStringLiteral("ZAIRYOU"), QStringLiteral("ZAIRYOU"),
                     QStringLiteral("WHERE r.RID IN ") + sent, hData(true));
            // Dishes follow the lines, dish ingredients follow the dish groups.
            copyRows(db, QStringLiteral("KMASTER"), QStringLiteral("KMASTER"),
                     QStringLiteral("WHERE r.ID IN (SELECT KID FROM xfer.ZAIRYOU)"), ownId);
            copyRows(db, QStringLiteral("KZMASTER"), QStringLiteral("KZMASTER"),
                     QStringLiteral("WHERE r.KID IN (SELECT KID FROM xfer.DISHORA)"), ownId);
            // Ingredients are picked after both lines and dish ingredients are in the file, as the
            // where text reads their ZID columns; NETP <> 0 adds ingredients that no sent row
            // uses.
            copyRows(db, QStringLiteral("ZMASTER"), QStringLiteral("ZMASTER"),
                     QStringLiteral("WHERE r.NETP <> 0 OR r.ID IN (SELECT ZID FROM xfer.KZMASTER) OR "
                                    "r.ID IN (SELECT ZID FROM xfer.ZAIRYOU)"),
                     hData(false));
            Db::exec(db, QStringLiteral("DROP TABLE temp.RECIPE2"));
            finishHData(db, QStringLiteral("ZMASTER"), one);
            finishHData(db, QStringLiteral("ZAIRYOU"), one);

            // Pictures are read from the file, so only sent rows count, and names that are not
            // bare .jpg names are dropped.
            QSqlQuery k = Db::exec(
                db, QStringLiteral("SELECT PIC2, NAME FROM xfer.KMASTER WHERE PIC2 <> '' ORDER BY rowid"));
            while (k.next())
                if (IsBareName(k.value(0).toString(), {QStringLiteral(".jpg")}))
                    out.dishPics << k.value(0).toString() + QLatin1Char(',') + k.value(1).toString();
            QSqlQuery r =
                Db::exec(db, QStringLiteral("SELECT PIC FROM xfer.RECIPE WHERE PIC <> '' ORDER BY rowid"));
            while (r.next())
                if (IsBareName(r.value(0).toString(), {QStringLiteral(".jpg")}))
                    out.recipePics << r.value(0).toString();
            // The queries are released before the commit, so no statement over the file stays open
            // across the commit, the VACUUM and the detach.
            k = QSqlQuery();
            r = QSqlQuery();
            g.commit();
        }
        // VACUUM INTO writes a compacted copy of the attached file to tmp; after the detach that
        // copy replaces the original, and a failed replace throws into the same cleanup.
        Db::exec(db, QStringLiteral("VACUUM xfer INTO ?"), {tmp});
        Db::detach(db, kAlias);
        if (!QFile::remove(gSubDBPath) || !QFile::rename(tmp, gSubDBPath))
            throw DbError(QStringLiteral("%1 を置き換えられません").arg(gSubDBPath));
    } catch (const DbError& e) {
        // The detach comes before the removals; both files go and out is emptied, so a failure
        // leaves the caller nothing to send.
        DetachQuietly(db, kAlias);
        QFile::remove(gSubDBPath);
        QFile::remove(tmp);
        out = BuildOutput();
        return Result::failed(QStringLiteral("%1\n%2").arg(kNoWorkFile, e.message()));
    }

    // Workbooks are listed only after the file is built; each is looked up in gProgDir under the
    // kind's short name and the source date as yyMMdd, and named on the server with the
    // destination date instead.
    for (const TransItem& it : items) {
        const QString s = basFile::GetRKindName2(it.KIND, 0);
        const QString local = s + it.SrcDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".xls");
        if (s.isEmpty() || !IsBareName(local, {QStringLiteral(".xls")})) continue;
        const QString path = QDir(gProgDir).filePath(local);
        if (QFileInfo(path).isFile())
            out.workbooks.append(
                {path, s + it.DstDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".xls")});
    }
    return {};
}

} // namespace Exchange
