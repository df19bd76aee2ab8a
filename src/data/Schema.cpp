/*
 * Describes every table and index of the program's database, turns those descriptions into CREATE
 * statements, and checks and converts each value before it is written. tables() and indexes()
 * build their lists once, and DbRow and the schema creator use those lists. A DbRow looks up its
 * table and columns by name in any letter case. toDbValue converts or refuses each value as it is
 * set. insert and update then bind the values it kept. Every refusal is thrown as a DbError whose
 * message names the input box by its caption where one is known.
 */
#include "data/Schema.h"

#include "data/Captions.h"
#include "data/DayRange.h"
#include "data/Db.h"
#include "data/Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <charconv>
#include <cmath>
#include <limits>

// Linear search that ignores letter case, so "rid" finds RID; the first match wins, and an unknown
// name gives nullptr.
const ColDef* TableDef::col(const QString& n) const {
    for (const auto& c : cols)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

namespace Schema {

namespace {

using T = ColType;

// Column of a non-text type; its width stays 0 and step is passed through unchanged, 0 when
// omitted.
ColDef C(const char* n, ColType t, int step = 0) {
    return ColDef{QString::fromLatin1(n), t, 0, step};
}
// Text column; width is the limit toDbValue enforces and the n of VARCHAR(n).
ColDef V(const char* n, int width, int step = 0) {
    return ColDef{QString::fromLatin1(n), T::Text, width, step};
}

// Width of base text columns that no upgrade statement fixes; chosen to hold
// what the program writes and to fit the columns they are copied into.
constexpr int kNameW = 50;
constexpr int kDtvW = 64;
constexpr int kPicW = 64;

// Builds the table list once. Pointers into the vector it returns are handed out as ColDef and
// TableDef pointers, so the list is never changed after this returns.
std::vector<TableDef> build() {
    std::vector<TableDef> v;
    // One HID definition shared by every table that has the column, so each copy carries the same
    // type and step 47.
    const ColDef kHid = C("HID", T::Long, 47);

    v.push_back({"RECIPE",
                 {C("ID", T::AutoId),
                  C("KIND", T::Long),
                  C("DATE", T::Date),
                  C("GOHAN", T::Long),
                  C("URINE", T::Currency),
                  V("PIC", kPicW),
                  C("QT", T::Long),
                  V("NAME", kDtvW),
                  C("FUKU", T::Currency, 4),
                  C("KOME", T::Currency, 4),
                  C("AGI", T::Currency, 4),
                  C("SHEET", T::Currency, 4),
                  C("KOMET", T::Currency, 4),
                  C("URI", T::Currency, 4),
                  C("TEKAZU", T::Long, 4),
                  C("TEKAZUR", T::Long, 9),
                  V("TANTOU", 32, 14),
                  V("FTTL1", 32, 20),
                  V("FTTL2", 32, 20),
                  C("TEJUN", T::Memo, 20),
                  C("QT2", T::Long, 24),
                  C("QTF", T::Long, 28),
                  C("SPNO", T::Long, 37),
                  V("MGENKAR", 16, 43),
                  kHid,
                  V("NAME2", 50, 49),
                  C("MEMOTX", T::Memo, 49),
                  C("MISO", T::Currency, 59),
                  C("OKAZU", T::Single, 60),
                  C("TGENKA", T::Currency, 60)}});

    // Tables given a trailing number (DISHORA, SYSITEM, SYU*, S4KIND, CUKIND, RNMCHG, SYSMEMO,
    // PUBLIMIT, IDXWORK) pass the smallest step among their own columns.
    v.push_back({"DISHORA",
                 {C("ID", T::AutoId, 15), C("RID", T::Long, 15), C("KID", T::Long, 15), V("SZNAME", 50, 15),
                  C("SUMWF", T::Currency, 16), C("RPTR", T::Long, 23), C("MAKE", T::Memo, 29),
                  C("DEKI", T::Memo, 33), C("ADVI", T::Memo, 33), C("KUMI", T::Memo, 33),
                  C("KWPP", T::Single, 33), C("KNP", T::Long, 33), C("SHIKOMI", T::Memo, 34),
                  C("TOUJITSU", T::Memo, 34), kHid, C("CNT", T::Long, 51), C("FLG", T::Long, 54)},
                 15});

    v.push_back({"ZAIRYOU",
                 {C("ID", T::AutoId),
                  C("RID", T::Long),
                  C("KID", T::Long),
                  C("ZID", T::Long),
                  C("KAKAKU", T::Currency),
                  C("QT", T::Single),
                  C("QT2", T::Integer),
                  C("STOCK", T::Integer),
                  C("TEKAZU", T::Long),
                  C("ODR", T::Long),
                  V("KIKAKU", 50, 3),
                  V("BASYO", 32, 13),
                  V("ZAIKO", 32, 13),
                  V("TMQTS", 32, 18),
                  V("BASYOI", 32, 20),
                  V("BASYOC", 32, 20),
                  V("YOUKI", 32, 20),
                  C("RGRP", T::Long, 22),
                  V("SHIYOU", 32, 30),
                  V("SKSJ", 64, 31),
                  V("SKM", 16, 32),
                  V("KTANKA", 32, 44),
                  V("KTANI", 32, 45),
                  V("MAKER", 32, 46),
                  kHid,
                  C("HKAKAKU", T::Currency, 47),
                  V("HKIKAKU", 50, 47),
                  C("HKTANKA", T::Currency, 47),
                  V("HKTANI", 32, 47),
                  V("HMAKER", 32, 47)}});

    v.push_back({"KMASTER",
                 {C("ID", T::AutoId),
                  V("NAME", kNameW),
                  V("PNAME", kNameW),
                  C("BUNRUI", T::Long),
                  C("SHIKOMI", T::Memo),
                  C("TOUJITSU", T::Memo),
                  C("MAKE", T::Memo),
                  C("COMBI", T::Memo),
                  C("ADV", T::Memo),
                  V("PIC", kPicW),
                  C("KNO", T::Long, 5),
                  C("SEASON", T::Long, 7),
                  C("CUIS", T::Long, 7),
                  V("PIC2", 50, 8),
                  C("QNIN", T::Long, 17),
                  C("QWEI", T::Currency, 17),
                  C("QKK", T::Currency, 17),
                  V("PIC3", 50, 19),
                  C("DEKI", T::Memo, 25),
                  C("WAGIF", T::Long, 26),
                  C("WPP", T::Single, 26),
                  C("NPR", T::Single, 27),
                  kHid}});

    v.push_back(
        {"KZMASTER",
         {C("ID", T::AutoId), C("KID", T::Long), C("ZID", T::Long), C("WEI", T::Single),
          C("WEI2", T::Integer), C("TEKAZU", T::Integer), C("ODR", T::Long), V("KIKAKU", 50, 3), kHid}});

    std::vector<ColDef> z = {
        C("ID", T::AutoId),       V("NAME", kNameW),      V("PNAME", kNameW),     C("BUNRUI", T::Long),
        C("HAKI", T::Integer),    V("KIKAKU", 50),        C("TANI", T::Integer),  C("TW", T::Currency),
        C("KAKAKU", T::Currency), C("KTYPE", T::Integer), C("STANI", T::Integer), C("IRI", T::Long),
        C("SHIIRE", T::Long),     V("CODE", 16),          C("TBL", T::Integer),   V("SCODE", 16),
        C("SIKYOU", T::Currency), C("SKDATE", T::Date),   C("ODR", T::Long)};
    // These names must stay in the order of kEiyouColumns in Records.h, because nutrient arrays
    // are indexed by EiyouIndex in that order.
    for (const char* n : {"CAL", "PROT", "OIL", "HC", "Na", "Ka", "Ca", "P", "Fe", "VA", "VD", "VB1", "VB2",
                          "VC", "COL", "Fb", "NaCl"})
        z.push_back(C(n, T::Double));
    // Appended after the nutrient columns, so a created ZMASTER holds the nutrients between ODR
    // and BCOLOR.
    for (const ColDef& c :
         {C("BCOLOR", T::Long, 1), C("NAIYOU", T::Long, 11), C("SOURYOU", T::Long, 11),
          C("KAKAKUW", T::Long, 12), C("FUE", T::Currency, 21), C("BUDOM", T::Single, 36),
          V("KTANKA", 32, 44), V("KTANI", 32, 45), V("MAKER", 32, 46), kHid, C("HKAKAKU", T::Currency, 47),
          V("HKIKAKU", 50, 47), C("HKTANKA", T::Currency, 47), V("HKTANI", 32, 47), V("HMAKER", 32, 47),
          C("NETP", T::Long, 51), C("HID2", T::Long, 55), C("TGSKYU", T::Single, 63)})
        z.push_back(c);
    v.push_back({"ZMASTER", z});

    v.push_back({"SMASTER",
                 {C("ID", T::AutoId), V("NAME", kNameW), V("TEL", 32), V("FAX", 32), V("ADR", 128),
                  V("TANTOU", 32), C("ODR", T::Long)}});
    v.push_back({"SMBUN", {C("SID", T::Long), C("BUN", T::Long)}});

    // Code tables 0 to 8.
    v.push_back({"ZKIND", {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long), C("BUN", T::Long), kHid}});
    v.push_back({"ZKIND2", {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long), kHid}});
    v.push_back({"KKIND",
                 {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long), C("BUN", T::Long),
                  C("COLOR", T::Long), kHid}});
    v.push_back({"KKIND2",
                 {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long), V("PRFX", 4, 5), kHid,
                  C("KAMA", T::Long, 48), C("FLG", T::Long, 50)}});
    v.push_back({"TKIND", {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long), kHid}});
    v.push_back({"RKIND",
                 {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long), C("FUKU", T::Currency, 4),
                  C("KOME", T::Currency, 4), C("AGI", T::Currency, 4), C("SHEET", T::Currency, 4),
                  C("KOMET", T::Currency, 4), C("URI", T::Currency, 4), C("TEKAZU", T::Long, 4),
                  C("NAME2", T::Memo, 35), kHid, V("PIC", 50, 49), C("MISO", T::Currency, 58),
                  C("TGENKA", T::Single, 58), C("OKAZU", T::Long, 58), C("KMFUE", T::Single, 62),
                  C("KMTAN", T::Currency, 62), C("KMWEI", T::Currency, 62)}});
    v.push_back({"SKIND", {C("ID", T::AutoId), V("DTV", kDtvW), C("ODR", T::Long)}});
    v.push_back(
        {"S4KIND",
         {C("ID", T::AutoId, 15), V("DTV", 16, 15), C("ODR", T::Long, 15), C("COLOR", T::Long, 15), kHid},
         15});
    v.push_back(
        {"CUKIND",
         {C("ID", T::AutoId, 15), V("DTV", 64, 15), C("ODR", T::Long, 15), C("COLOR", T::Long, 15), kHid},
         15});

    v.push_back(
        {"KOTEI", {C("RTYPE", T::Long), C("KID", T::Long), C("ODR", T::Long), C("KOME", T::Integer)}});
    v.push_back({"SKIDX",
                 {C("DATE", T::Date), C("CODE", T::Long), C("KAKAKU", T::Currency), V("SIJOU", 16, 38),
                  V("SANCHI", 16, 38), V("TOUKYU", 16, 38), V("KAIKYU", 16, 38), C("SYOUSAI", T::Memo, 38),
                  C("RYOU", T::Single, 39), C("TANKA", T::Single, 40), V("TAKANE", 16, 41),
                  V("NAKANE", 16, 41), C("SCODE", T::Long, 42), C("TTANKA", T::Single, 63)}});
    v.push_back({"EIYOUW", {C("ZID", T::Long), C("QT1", T::Double), C("QT2", T::Integer)}});
    v.push_back({"SYSITEM", {C("ID", T::Long, 10), C("SYSCOLOR", T::Long, 10)}, 10});
    v.push_back({"SYUAGI", {C("DTV", T::Long, 2)}, 2});
    v.push_back({"SYUSHEET", {C("DTV", T::Long, 2)}, 2});
    v.push_back({"SYUGOHAN", {C("DTV", T::Long, 2)}, 2});
    v.push_back(
        {"RNMCHG", {C("ODR", T::Long, 52), V("VV", 64, 52), V("NAME2", 16, 53), V("LOGO", 64, 56)}, 52});
    v.push_back({"SYUMISO", {C("DTV", T::Long, 57)}, 57});
    v.push_back({"SYSMEMO", {C("ID", T::Long, 61), C("MSGMEMO", T::Memo, 61)}, 61});
    v.push_back({"PUBLIMIT", {C("MNO", T::Long, 64), C("KID", T::Long, 64)}, 64});
    v.push_back({"IDXWORK", {C("WID", T::Long, 65)}, 65});
    return v;
}

// The unique index on DISHORA.ID repeats what its primary key already enforces. RECIPE_KIND_DATE
// and SPNO serve the lookups by kind and day and by kind and number that ClaimRecipePlace runs.
std::vector<IndexDef> buildIndexes() {
    return {
        // Lookups of the base tables (names kept apart from the upgrade's RID/RPTR/RGRP).
        {"RECIPE_KIND_DATE", "RECIPE", "KIND, DATE", false, 0},
        {"ZAIRYOU_RID", "ZAIRYOU", "RID", false, 0},
        {"KZMASTER_KID", "KZMASTER", "KID", false, 0},
        {"idxp1", "DISHORA", "ID", true, 15},
        {"SRC", "DISHORA", "RID, KID", false, 15},
        {"SPNO", "RECIPE", "SPNO", false, 37},
        {"RID", "DISHORA", "RID", false, 65},
        {"RPTR", "DISHORA", "RPTR", false, 65},
        {"RGRP", "ZAIRYOU", "RGRP", false, 65},
        // The where-used search: lines by ingredient, dish rows by dish.
        {"ZAIRYOU_ZID", "ZAIRYOU", "ZID", false, 66},
        {"DISHORA_KID", "DISHORA", "KID", false, 66},
    };
}

} // namespace

// A function-local static is built on first call only; later calls return the same vector.
const std::vector<TableDef>& tables() {
    static const std::vector<TableDef> t = build();
    return t;
}

const std::vector<IndexDef>& indexes() {
    static const std::vector<IndexDef> i = buildIndexes();
    return i;
}

// Case-insensitive like TableDef::col; nullptr for a name no entry has, which DbRow turns into a
// DbError.
const TableDef* table(const QString& name) {
    for (const auto& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Maps each column type to the declared type used in CREATE TABLE.
QString sqlType(const ColDef& c) {
    switch (c.type) {
    case ColType::AutoId:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColType::Long:
        return QStringLiteral("INT");
    case ColType::Integer:
        return QStringLiteral("SMALLINT");
    case ColType::Currency:
        return QStringLiteral("MONEY");
    case ColType::Single:
        return QStringLiteral("REAL");
    case ColType::Double:
        return QStringLiteral("DOUBLE");
    case ColType::Date:
        return QStringLiteral("DATETIME");
    case ColType::Text:
        // NOCASE makes comparisons and the indexes on these columns ignore case.
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.width);
    case ColType::Memo:
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    }
    // Reached only for a value outside the enum; it yields an empty type.
    return QString();
}

// For SMBUN this yields "CREATE TABLE SMBUN (SID INT, BUN INT)", with the columns in definition
// order.
QString createTableSql(const TableDef& t) {
    QStringList cols;
    for (const auto& c : t.cols)
        cols << c.name + ' ' + sqlType(c);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

// For idxp1 this yields "CREATE UNIQUE INDEX idxp1 ON DISHORA (ID)"; columns is inserted as
// written, so "RID, KID" gives a two-column index.
QString createIndexSql(const IndexDef& i) {
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, i.table, i.columns);
}

// The lines are joined with CRLF, the line break the program's other stored texts use.
QString defaultMemo() {
    return QStringList{QStringLiteral("「表示されているカロリーは"),
                       QStringLiteral("     ライスを含んでおりません｡"), QStringLiteral(" "),
                       QStringLiteral("   ライス100gは164Kcal"),
                       QStringLiteral(" 　マンナンライス100gは117Kcal」")}
        .join(QStringLiteral("\r\n"));
}

// Each season and each cuisine gets ODR equal to its list position, 0 to 3. The memo row is stored
// with ID 1.
void insertDefaultRows(const QSqlDatabase& db) {
    const QStringList seasons = {QStringLiteral("春"), QStringLiteral("夏"), QStringLiteral("秋"),
                                 QStringLiteral("冬")};
    const QStringList cuisines = {QStringLiteral("洋食"), QStringLiteral("和食"), QStringLiteral("中華"),
                                  QStringLiteral("フランス")};
    for (int i = 0; i < seasons.size(); ++i)
        DbRow("S4KIND").set("DTV", seasons[i]).set("ODR", i).set("COLOR", kColorWindow).insert(db);
    for (int i = 0; i < cuisines.size(); ++i)
        DbRow("CUKIND").set("DTV", cuisines[i]).set("ODR", i).set("COLOR", kColorWindow).insert(db);
    DbRow("SYSMEMO").set("ID", 1).set("MSGMEMO", defaultMemo()).insert(db);
}

// Tables come first because the indexes and the default rows need them to exist.
void createCurrent(const QSqlDatabase& db) {
    TransGuard g(db);
    for (const auto& t : tables())
        Db::exec(db, createTableSql(t));
    for (const auto& i : indexes())
        Db::exec(db, createIndexSql(i));
    insertDefaultRows(db);
    // Reached only when every statement succeeded; any DbError thrown above leaves the guard
    // uncommitted.
    g.commit();
}

} // namespace Schema

namespace {

constexpr const char* kTooLong = "文字数が多すぎます";
constexpr const char* kHalfChar = "文字の一部だけが含まれています";

// The refusal names the box the value was typed into, by its caption; the
// table and column stay in the error for logs and tests.
[[noreturn]] void bad(const TableDef& t, const ColDef& c, const QVariant& v, const char* why) {
    // The value is cut to 80 characters so that a long memo does not flood the message box.
    const QString reason = QString::fromUtf8(why), value = v.toString().left(80);
    const QString caption = Captions::of(t.name, c.name);
    QString msg;
    // Three forms: no caption gives only the reason; a too-long text gives the width limit, as in
    // "…は50文字以内で入力してください。"; anything else gives the caption with the reason.
    if (caption.isEmpty())
        msg = QStringLiteral("保存できない値です（%1）。").arg(reason);
    else if (reason == QString::fromUtf8(kTooLong))
        msg = QStringLiteral("%1は%2文字以内で入力してください。").arg(caption).arg(c.width);
    else
        msg = QStringLiteral("%1に保存できない値です（%2）。").arg(caption, reason);
    // An empty value adds nothing, so the message carries no blank line.
    if (!value.isEmpty()) msg += QLatin1Char('\n') + value;
    throw DbError(msg, t.name, c.name,
                  QStringLiteral("%1.%2 に書き込めない値です (%3): %4").arg(t.name, c.name, reason, value));
}

// A surrogate without its partner is half a character: no database keeps it.
bool holdsLoneSurrogate(const QString& s) {
    // A high surrogate directly followed by a low one is a full pair and both are skipped. Any
    // other surrogate returns true, whether it is a high at the end or a low with no high before
    // it.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

// Bool counts as a number, so true converts to 1 and false to 0 in numeric columns.
bool isNumericType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A number from the value (Money, numeric, or a numeric text). Returns false for anything else.
bool numberOf(const QVariant& v, double& d, bool& isMoney, Money& m) {
    // Money is tested first so that its exact value is kept for Currency and half-even rounding. A
    // text counts only when its trimmed whole text parses, so " 12.5 " gives 12.5 while "" and
    // "12kg" give false.
    isMoney = false;
    if (v.typeId() == qMetaTypeId<Money>()) {
        m = v.value<Money>();
        d = m.toDouble();
        isMoney = true;
        return true;
    }
    if (isNumericType(v)) {
        d = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

QVariant toWhole(const TableDef& t, const ColDef& c, const QVariant& v, qint64 lo, qint64 hi) {
    double d;
    bool isMoney;
    Money m;
    qint64 n;
    // Plain integer variants skip rounding and go straight to the range check. ULongLong, Long,
    // Float and Double instead take the numberOf path below.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Short ||
        v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
        n = v.toLongLong();
    } else if (!numberOf(v, d, isMoney, m)) {
        bad(t, c, v, "数値ではありません");
    } else if (isMoney) {
        n = m.toIntHalfEven();
    } else {
        // The check runs before the cast because a double beyond the qint64 range has no defined
        // conversion.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) bad(t, c, v, "範囲外");
        // For example, 2.5 gives 2, 3.5 gives 4 and the text "12.5" gives 12.
        n = static_cast<qint64>(std::nearbyint(d)); // default rounding mode: halves to even
    }
    // For example, UInt 4000000000 becomes 4000000000 here and is refused for a Long column, whose
    // limit is the int range.
    if (n < lo || n > hi) bad(t, c, v, "範囲外");
    return QVariant(n);
}

} // namespace

// Called from DbRow::set for every value, so refusals surface when a value is set rather than at
// insert or update.
QVariant toDbValue(const TableDef& t, const ColDef& c, const QVariant& v) {
    // An empty text from a text box is often a null QString: it still means
    // the empty text, not Null, in a text column.
    if ((c.type == ColType::Text || c.type == ColType::Memo) && v.typeId() == QMetaType::QString &&
        v.toString().isNull())
        return QVariant(QStringLiteral(""));
    // Any other null or invalid value, including a null QString bound for a number column, is
    // stored as Null without checks.
    if (!v.isValid() || v.isNull()) return QVariant();
    double d = 0;
    bool isMoney = false;
    Money m;
    switch (c.type) {
    case ColType::AutoId:
        // Ids start at 1, so 0 or a negative id is refused.
        return toWhole(t, c, v, 1, std::numeric_limits<int>::max());
    case ColType::Long:
        return toWhole(t, c, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    case ColType::Integer:
        // Integer columns are SMALLINT and accept -32768 to 32767; 40000 is refused.
        return toWhole(t, c, v, std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
    case ColType::Currency: {
        if (!numberOf(v, d, isMoney, m)) bad(t, c, v, "数値ではありません");
        if (!isMoney) {
            // A numeric text is parsed into Money directly rather than through the double, so
            // "0.1" keeps its exact decimal. numberOf above only proves it numeric.
            auto mm =
                v.typeId() == QMetaType::QString ? Money::parse(v.toString()) : Money::fromDoubleChecked(d);
            if (!mm) bad(t, c, v, "範囲外");
            m = *mm;
        }
        // Stored as a number of four decimals; whole values as integers keep them exact.
        if (m.raw() % Money::kScale == 0) return QVariant(static_cast<qint64>(m.raw() / Money::kScale));
        // A value with a fraction, such as 12.5, is bound as a double.
        return QVariant(m.toDouble());
    }
    case ColType::Single: {
        if (!numberOf(v, d, isMoney, m)) bad(t, c, v, "数値ではありません");
        // The bound is float's largest value, so 1e39 is refused even though it fits a double.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) bad(t, c, v, "範囲外");
        // Stored as the shortest decimal of the float, so that 12.3 reads back
        // as 12.3 both as a float and through the field readers.
        char buf[32];
        // to_chars on a float writes the shortest text that reads back as the same float. 12.3f
        // gives "12.3", which parses to the double 12.3 rather than 12.300000190734863.
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
        double shortest = 0;
        std::from_chars(buf, r.ptr, shortest);
        return QVariant(shortest);
    }
    case ColType::Double: {
        if (!numberOf(v, d, isMoney, m)) bad(t, c, v, "数値ではありません");
        return QVariant(d);
    }
    case ColType::Date: {
        QDate dt;
        // Only QDate, QDateTime and ISO-like texts are read, and for a QDateTime its time is
        // dropped. Any other type leaves dt a null date for the check below.
        if (v.typeId() == QMetaType::QDate)
            dt = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QString)
            dt = QDate::fromString(v.toString().left(10), Qt::ISODate);
        // A valid QDate may still have no ISO text (years past 9999 or before
        // 1 give none, which would be stored as Null): only the program's
        // days are written.
        if (!DayRange::contains(dt)) bad(t, c, v, "日付ではありません");
        // Stored as the ten-character ISO text yyyy-MM-dd, the form the date lookups compare
        // against.
        return QVariant(dt.toString(Qt::ISODate));
    }
    case ColType::Text: {
        // The width counts UTF-16 units, as the columns always did.
        const QString s = v.toString();
        // A character outside the BMP counts as 2 toward the width, so a 50-wide column takes 25
        // such characters.
        if (s.size() > c.width) bad(t, c, v, kTooLong);
        if (holdsLoneSurrogate(s)) bad(t, c, v, kHalfChar);
        return QVariant(s);
    }
    case ColType::Memo: {
        const QString s = v.toString();
        if (holdsLoneSurrogate(s)) bad(t, c, v, kHalfChar);
        return QVariant(s);
    }
    }
    // Reached only for a type value outside the enum; the value is then bound unchanged.
    return v;
}

// An unknown table fails here, before any value is set.
DbRow::DbRow(const QString& table) : t_(Schema::table(table)) {
    if (!t_) throw DbError(QStringLiteral("不明なテーブルです: %1").arg(table));
}

DbRow& DbRow::set(const QString& column, const QVariant& value) {
    // Columns are found regardless of case, and the schema's own spelling is what reaches the SQL.
    const ColDef* c = t_->col(column);
    if (!c) throw DbError(QStringLiteral("不明な列です: %1.%2").arg(t_->name, column));
    QVariant conv = toDbValue(*t_, *c, value);
    // Setting a column twice replaces its value in place, so it is bound once, at the position of
    // its first set.
    for (auto& p : vals_)
        if (p.first == c) {
            p.second = conv;
            return *this;
        }
    vals_.emplace_back(c, conv);
    return *this;
}

qint64 DbRow::insert(const QSqlDatabase& db) const {
    QStringList names, marks;
    QVariantList binds;
    for (const auto& p : vals_) {
        names << p.first->name;
        marks << QStringLiteral("?");
        binds << p.second;
    }
    // With nothing set, the row gets every column's default, and an AutoId ID still receives a new
    // key.
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t_->name)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(t_->name, names.join(','), marks.join(','));
    Db::exec(db, sql, binds);
    // The new key is returned only when the table's ID is an AutoId. SYSMEMO, whose ID is a plain
    // Long, and tables with no ID, such as SMBUN, return 0.
    const ColDef* id = t_->col(QStringLiteral("ID"));
    if (id && id->type == ColType::AutoId) return Db::lastInsertId(db);
    return 0;
}

qint64 DbRow::insert() const {
    return insert(Db::conn());
}

int DbRow::update(const QSqlDatabase& db, const QString& where, const QVariantList& whereBinds) const {
    // With nothing set, no statement runs and 0 rows count as changed.
    if (vals_.empty()) return 0;
    QStringList sets;
    QVariantList binds;
    for (const auto& p : vals_) {
        sets << p.first->name + QStringLiteral(" = ?");
        binds << p.second;
    }
    // The where binds come after the SET binds, so where must use ? placeholders in the order of
    // whereBinds. The where text itself is inserted into the SQL as given.
    binds << whereBinds;
    QSqlQuery q = Db::exec(
        db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t_->name, sets.join(", "), where), binds);
    return q.numRowsAffected();
}

int DbRow::update(const QString& where, const QVariantList& whereBinds) const {
    return update(Db::conn(), where, whereBinds);
}
