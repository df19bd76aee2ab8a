#include "exchange/core/TransferBuild.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "exchange/core/StoreUpload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <charconv>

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
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]*\"|\\[[^\\]]*\\]|`[^`]*`|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) throw DbError(QStringLiteral("%1 がありません").arg(src));
    Db::exec(db, QStringLiteral("CREATE TABLE xfer.%1").arg(Db::ident(dst)) + sql.mid(m.capturedEnd()));
}

QStringList quotedColumns(const QSqlDatabase& db, const QString& table) {
    QStringList cols;
    for (const QString& c : Columns(db, QStringLiteral("main"), table))
        cols << Db::ident(c);
    return cols;
}

// Copies the rows of a main table chosen by where into the file's table of
// the same layout, by column name.
void copyRows(const QSqlDatabase& db, const QString& src, const QString& dst, const QString& where) {
    createLike(db, src, dst);
    const QString cols = quotedColumns(db, src).join(QLatin1Char(','));
    Db::exec(db, QStringLiteral("INSERT INTO xfer.%1 (%2) SELECT %2 FROM main.%3 %4 ORDER BY rowid")
                     .arg(Db::ident(dst), cols, Db::ident(src), where));
}

// Head-office price and grade price: m × the price, m × the number the
// grade price text begins with.
void setHData(const QSqlDatabase& db, const QString& table, bool lineMode) {
    const QString t = Db::ident(table);
    {
        QSqlQuery upd(db);
        upd.prepare(QStringLiteral("UPDATE xfer.%1 SET HKAKAKU = ?, HKTANKA = ? WHERE ID = ?").arg(t));
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT ID, KAKAKU, KTANKA FROM xfer.%1").arg(t));
        while (q.next()) {
            upd.bindValue(0, DbValue(table, QStringLiteral("HKAKAKU"), MulShortest(readMoney(q.value(1)), gPriceMpl)));
            upd.bindValue(1, DbValue(table, QStringLiteral("HKTANKA"),
                                     MulShortest(Money::fromDouble(basSub::NzZero(q.value(2))), gPriceMpl)));
            upd.bindValue(2, q.value(0));
            if (!upd.exec()) throw DbError(QStringLiteral("%1 の本部価格を設定できません").arg(table));
        }
    }
    // The right-hand sides read the values before this statement.
    Db::exec(db, QStringLiteral("UPDATE xfer.%1 SET HKIKAKU = KIKAKU, HKTANI = KTANI, HMAKER = MAKER, "
                                "KAKAKU = 0, KIKAKU = '', MAKER = '', KTANKA = ''%2")
                     .arg(t, lineMode ? QString() : QStringLiteral(", SHIIRE = NULL, STANI = NULL, IRI = NULL")));
}

} // namespace

Money MulShortest(Money amount, float multiplier) {
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, multiplier, std::chars_format::fixed);
    if (r.ec != std::errc()) return amount.mul(static_cast<double>(multiplier));
    __int128 mant = 0;
    int decimals = 0, digits = 0;
    bool neg = false, frac = false;
    for (const char* p = buf; p != r.ptr; ++p) {
        if (*p == '-') neg = true;
        else if (*p == '.') frac = true;
        else {
            if (++digits > 30) return amount.mul(static_cast<double>(multiplier));
            mant = mant * 10 + (*p - '0');
            if (frac) ++decimals;
        }
    }
    __int128 den = 1;
    for (int i = 0; i < decimals; ++i)
        den *= 10;
    __int128 num = static_cast<__int128>(amount.raw()) * mant;
    const bool negative = (num < 0) != neg;
    if (num < 0) num = -num;
    __int128 q = num / den;
    const __int128 rem = num % den;
    if (rem * 2 > den || (rem * 2 == den && (q & 1))) ++q;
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
            for (const auto& [dst, src] : whole)
                copyRows(db, QString::fromLatin1(src), QString::fromLatin1(dst), QString());

            // The recipes to send with their destination dates.
            Db::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.RECIPE2"));
            Db::exec(db, QStringLiteral("CREATE TEMP TABLE RECIPE2 (ID INTEGER PRIMARY KEY, DST DATETIME)"));
            for (const TransItem& it : items)
                Db::exec(db,
                         QStringLiteral("INSERT OR IGNORE INTO temp.RECIPE2 (ID, DST) SELECT ID, ? FROM "
                                        "main.RECIPE WHERE KIND = ? AND DATE = ?"),
                         {iso(it.DstDate), it.KIND, iso(it.SrcDate)});
            createLike(db, QStringLiteral("RECIPE"), QStringLiteral("RECIPE"));
            {
                const QStringList cols = quotedColumns(db, QStringLiteral("RECIPE"));
                QStringList vals;
                for (const QString& c : cols)
                    vals << (c.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("r2.DST")
                                 : QStringLiteral("r.") + c);
                Db::exec(db, QStringLiteral("INSERT INTO xfer.RECIPE (%1) SELECT %2 FROM main.RECIPE r "
                                            "INNER JOIN temp.RECIPE2 r2 ON r.ID = r2.ID ORDER BY r.ID")
                                 .arg(cols.join(QLatin1Char(',')), vals.join(QLatin1Char(','))));
            }
            const QString sent = QStringLiteral("(SELECT ID FROM temp.RECIPE2)");
            copyRows(db, QStringLiteral("DISHORA"), QStringLiteral("DISHORA"),
                     QStringLiteral("WHERE RID IN ") + sent);
            copyRows(db, QStringLiteral("ZAIRYOU"), QStringLiteral("ZAIRYOU"),
                     QStringLiteral("WHERE RID IN ") + sent);
            // Dishes follow the lines, dish ingredients follow the dish groups.
            copyRows(db, QStringLiteral("KMASTER"), QStringLiteral("KMASTER"),
                     QStringLiteral("WHERE ID IN (SELECT KID FROM xfer.ZAIRYOU)"));
            copyRows(db, QStringLiteral("KZMASTER"), QStringLiteral("KZMASTER"),
                     QStringLiteral("WHERE KID IN (SELECT KID FROM xfer.DISHORA)"));
            copyRows(db, QStringLiteral("ZMASTER"), QStringLiteral("ZMASTER"),
                     QStringLiteral("WHERE NETP <> 0 OR ID IN (SELECT ZID FROM xfer.KZMASTER) OR "
                                    "ID IN (SELECT ZID FROM xfer.ZAIRYOU)"));
            Db::exec(db, QStringLiteral("DROP TABLE temp.RECIPE2"));

            for (const char* t : {"CUKIND", "KKIND", "KKIND2", "KMASTER", "RECIPE", "RKIND", "S4KIND", "ZUNIT",
                                  "ZKIND", "ZKIND2", "ZMASTER", "DISHORA", "KZMASTER", "ZAIRYOU"})
                Db::exec(db, QStringLiteral("UPDATE xfer.%1 SET HID = ID").arg(QString::fromLatin1(t)));
            Db::exec(db, QStringLiteral("UPDATE xfer.ZMASTER SET HID2 = ID"));
            setHData(db, QStringLiteral("ZMASTER"), false);
            setHData(db, QStringLiteral("ZAIRYOU"), true);
            Db::exec(db, QStringLiteral("UPDATE xfer.RECIPE SET QT = 0, TANTOU = '', QT2 = 0"));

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
            k = QSqlQuery();
            r = QSqlQuery();
            g.commit();
        }
        Db::exec(db, QStringLiteral("VACUUM xfer INTO ?"), {tmp});
        Db::detach(db, kAlias);
        if (!QFile::remove(gSubDBPath) || !QFile::rename(tmp, gSubDBPath))
            throw DbError(QStringLiteral("%1 を置き換えられません").arg(gSubDBPath));
    } catch (const DbError& e) {
        DetachQuietly(db, kAlias);
        QFile::remove(gSubDBPath);
        QFile::remove(tmp);
        out = BuildOutput();
        return Result::failed(QStringLiteral("%1\n%2").arg(kNoWorkFile, e.message()));
    }

    for (const TransItem& it : items) {
        const QString s = basFile::GetRKindName2(it.KIND, 0);
        const QString local = s + it.SrcDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".xls");
        if (s.isEmpty() || !IsBareName(local, {QStringLiteral(".xls")})) continue;
        const QString path = QDir(gProgDir).filePath(local);
        if (QFileInfo(path).isFile())
            out.workbooks.append({path, s + it.DstDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".xls")});
    }
    return {};
}

} // namespace Exchange
