/*
 * Loads, checks, saves and copies one ZMASTER row for the ingredient editor. Load reads columns by
 * name into a ZMasterRow. values() flattens a row into name/value pairs, and it is the one list
 * that both Check and Save walk, so a column added there is checked and written alike. Check
 * passes each pair through toDbValue against the schema's ZMASTER definition, and Save hands the
 * same pairs to a DbRow. Copy builds its INSERT … SELECT from the file's own column list.
 */
#include "data/ZMaster.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>
#include <vector>

namespace basZMaster {

namespace {

using Values = std::vector<std::pair<QString, QVariant>>;

// An empty optional becomes a null QVariant, so the column is written as Null rather than 0.
QVariant optInt(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant();
}

std::optional<int> readOpt(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return readLong(v);
}

// Every column the editor writes, in one list for Check and Save.
Values values(const ZMasterRow& r) {
    // HID is always written as Null, NETP as 1 or 0, and an invalid SKDATE as Null.
    Values v = {
        {"NAME", r.NAME},
        {"PNAME", r.PNAME},
        {"BUNRUI", optInt(r.BUNRUI)},
        {"HAKI", r.HAKI},
        {"KIKAKU", r.KIKAKU},
        {"MAKER", r.MAKER},
        {"KTANKA", r.KTANKA},
        {"KTANI", r.KTANI},
        {"TANI", optInt(r.TANI)},
        {"CODE", r.CODE},
        {"TBL", r.TBL},
        {"TW", QVariant::fromValue(r.TW)},
        {"KAKAKU", QVariant::fromValue(r.KAKAKU)},
        {"KAKAKUW", r.KAKAKUW},
        {"KTYPE", r.KTYPE},
        {"SHIIRE", r.SHIIRE},
        {"SCODE", r.SCODE},
        {"SIKYOU", QVariant::fromValue(r.SIKYOU)},
        {"SKDATE", r.SKDATE.isValid() ? QVariant(r.SKDATE) : QVariant()},
        {"STANI", optInt(r.STANI)},
        {"IRI", r.IRI},
        {"NAIYOU", r.NAIYOU},
        {"SOURYOU", r.SOURYOU},
        {"FUE", QVariant::fromValue(r.FUE)},
        {"BUDOM", r.BUDOM},
        {"NETP", r.NETP ? 1 : 0},
        {"HID", QVariant()},
        {"BCOLOR", r.BCOLOR},
        {"HKAKAKU", QVariant::fromValue(r.HKAKAKU)},
        {"HKTANKA", QVariant::fromValue(r.HKTANKA)},
        {"HKIKAKU", r.HKIKAKU},
        {"HMAKER", r.HMAKER},
        {"HID2", r.HID2},
    };
    // One pair per kEiyouColumns entry, after the fixed columns; an absent nutrient value is
    // written as Null.
    for (int i = 0; i < kEiyouCount; ++i)
        v.emplace_back(QString::fromLatin1(kEiyouColumns[static_cast<size_t>(i)]),
                       r.eiyou[static_cast<size_t>(i)] ? QVariant(*r.eiyou[static_cast<size_t>(i)])
                                                       : QVariant());
    return v;
}

// The schema must define ZMASTER, because its result is dereferenced as is.
const TableDef& table() {
    return *Schema::table(QStringLiteral("ZMASTER"));
}

} // namespace

// Columns are found by name in the record, so SELECT * works whatever order the file's columns
// have; nullopt when no row has that ID.
std::optional<ZMasterRow> Load(int id) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM ZMASTER WHERE ID = ?"), {id});
    if (!q.next()) return std::nullopt;
    const QSqlRecord rec = q.record();
    auto f = [&](const char* name) { return q.value(rec.indexOf(QString::fromLatin1(name))); };
    ZMasterRow r;
    r.NAME = readText(f("NAME"));
    r.PNAME = readText(f("PNAME"));
    r.BUNRUI = readOpt(f("BUNRUI"));
    r.TANI = readOpt(f("TANI"));
    r.STANI = readOpt(f("STANI"));
    r.HAKI = basSub::NzZero(f("HAKI"));
    r.TBL = basSub::NzZero(f("TBL"));
    r.KAKAKUW = basSub::NzZero(f("KAKAKUW"));
    r.IRI = basSub::NzZero(f("IRI"));
    r.NAIYOU = basSub::NzZero(f("NAIYOU"));
    r.SOURYOU = basSub::NzZero(f("SOURYOU"));
    r.KTYPE = readLong(f("KTYPE"));
    r.KIKAKU = readText(f("KIKAKU"));
    r.KTANKA = readText(f("KTANKA"));
    r.KTANI = readText(f("KTANI"));
    r.MAKER = readText(f("MAKER"));
    r.CODE = readText(f("CODE"));
    r.SCODE = readText(f("SCODE"));
    r.TW = readMoney(f("TW"));
    r.KAKAKU = readMoney(f("KAKAKU"));
    r.SIKYOU = readMoney(f("SIKYOU"));
    r.FUE = readMoney(f("FUE"));
    r.BUDOM = readSingle(f("BUDOM"));
    r.SKDATE = readDate(f("SKDATE"));
    // The Null test comes before readLong, so a Null supplier becomes the row's -1 "no supplier".
    r.SHIIRE = f("SHIIRE").isNull() ? -1 : readLong(f("SHIIRE"));
    r.NETP = readLong(f("NETP")) != 0;
    for (int i = 0; i < kEiyouCount; ++i) {
        const QVariant v = f(kEiyouColumns[static_cast<size_t>(i)]);
        // An empty or Null nutrient stays nullopt and is written back as Null by values().
        if (!basSub::IsNullOrEmpty(v)) r.eiyou[static_cast<size_t>(i)] = readDouble(v);
    }
    r.BCOLOR = readLong(f("BCOLOR"));
    r.HKAKAKU = readMoney(f("HKAKAKU"));
    r.HKTANKA = readMoney(f("HKTANKA"));
    r.HKIKAKU = readText(f("HKIKAKU"));
    r.HMAKER = readText(f("HMAKER"));
    r.HID2 = readLong(f("HID2"));
    return r;
}

// Stops at the first value toDbValue refuses. tooLong is set only for Text columns, and Memo
// counts as text for the number flag. Example: a 51-character NAME in a 50-wide column gives
// {NAME, true, 50, false, message}.
std::optional<Problem> Check(const ZMasterRow& r) {
    const TableDef& t = table();
    for (const auto& [name, v] : values(r)) {
        // Every name values() yields must be a column of the definition, because c is
        // dereferenced.
        const ColDef* c = t.col(name);
        try {
            toDbValue(t, *c, v);
        } catch (const DbError& e) {
            const bool text = c->type == ColType::Text || c->type == ColType::Memo;
            const bool tooLong = c->type == ColType::Text && v.toString().size() > c->width;
            return Problem{c->name, tooLong, tooLong ? c->width : 0, !text, e.message()};
        }
    }
    return std::nullopt;
}

int Save(const ZMasterRow& r, int curCode) {
    // A value that does not fit throws from set(), before anything is written.
    DbRow row(QStringLiteral("ZMASTER"));
    for (const auto& [name, v] : values(r))
        row.set(name, v);
    // When curCode's row no longer exists, update affects 0 rows and the row is inserted under a
    // new ID.
    if (curCode != -1 && row.update(QStringLiteral("ID = ?"), {curCode}) > 0) return curCode;
    return static_cast<int>(row.insert());
}

std::optional<int> Copy(int id) {
    const QString copyMark = QStringLiteral("[Copy]");
    const QVariant name = Db::scalar(QStringLiteral("SELECT NAME FROM ZMASTER WHERE ID = ?"), {id});
    if (!name.isValid()) return std::nullopt;
    const int width = table().col(QStringLiteral("NAME"))->width;
    // Counts characters. A 48-character name plus the 6-character mark is 54, which is refused for
    // a width of 50.
    if (readText(name).size() + copyMark.size() > width)
        throw DbError(QStringLiteral("材料名が長すぎるため複写できません（%1文字まで）。").arg(width));
    QStringList cols, exprs;
    // Columns come from the file rather than the schema, so columns an upgrade added are copied
    // too. ID is left out so the insert assigns a new one, and COALESCE turns a Null NAME or ODR
    // into "" or 0.
    for (const QString& c : Db::columnNames(Db::conn(), QStringLiteral("ZMASTER"))) {
        if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) continue;
        cols << Db::ident(c);
        if (c.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            exprs << QStringLiteral("COALESCE(NAME, '') || ?");
        else if (c.compare(QLatin1String("ODR"), Qt::CaseInsensitive) == 0)
            exprs << QStringLiteral("COALESCE(ODR, 0) + 1");
        else
            exprs << Db::ident(c);
    }
    TransGuard g;
    Db::exec(QStringLiteral("INSERT INTO ZMASTER (%1) SELECT %2 FROM ZMASTER WHERE ID = ?")
                 .arg(cols.join(QStringLiteral(", ")), exprs.join(QStringLiteral(", "))),
             {copyMark, id});
    // The new ID is read inside the guarded transaction, before commit.
    const int newId = static_cast<int>(Db::lastInsertId());
    g.commit();
    return newId;
}

} // namespace basZMaster
