/*
 * Computes recipe cost figures: part costs from recipe lines, the total with tax, ratios against
 * the set price, and the row-indexed text columns of a cost table. It also reads and writes these
 * values in RKIND and RECIPE rows. CalcGenka splits line costs into side dish, rice, seasoning and
 * sheet/cup; CalcGenkaSum and CalcGenkaRate derive totals and percentages from a GenkaRec;
 * MakeGenkaCol formats one into a GenkaColumn, keeping exact values that ReadGenkaCol reads back
 * first. LoadGenka fills the shared gGenkaTarget and gGenkaActual, which GetGenkaR uses to compute
 * the ratio text and cache it in RECIPE.MGENKAR. Money sums go through checked additions and call
 * calc::TotalTooLarge when a total leaves the money range.
 */
#include "calc/Genka.h"

#include "calc/NumFormat.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"

#include <QSqlQuery>
#include <iterator>
#include <limits>

namespace basGenka {
// Shared by every caller: each LoadGenka replaces the figures of the recipe loaded before.
GenkaRec gGenkaTarget;
GenkaRec gGenkaActual;
} // namespace basGenka

namespace {

const QString kNone = QStringLiteral("---");
// The widest text stored in MGENKAR; GetGenkaR does not cache longer ones.
constexpr int kMgenkarWidth = 16;

Money taxFactor() {
    // A rate of 0.1 gives a factor of 1.1.
    return Money::fromDouble(1.0 + gZeiRate);
}

const QString kCostTotal = QStringLiteral("原価");

// A line's cost (price times count) added to a total; either beyond the
// money range fails the total with the ingredient named, so no line drops
// out of it and no sum wraps.
void addLineCost(Money& sum, const RecipeLine& l) {
    // A count below 1 counts once: a price of 120 with CNT 3 adds 360, and with CNT 0 it adds 120.
    const std::optional<Money> c = calc::MulCountChecked(l.KAKAKU, l.CNT < 1 ? 1 : l.CNT);
    const std::optional<Money> s = c ? calc::AddChecked(sum, *c) : std::nullopt;
    if (!s) calc::TotalTooLarge(kCostTotal, QStringLiteral("材料「%1」の単価と数量").arg(l.Zai.NAME));
    sum = *s;
}

// Side dish, rice and seasoning, and the sheet/cup part when asked for.
Money partsSum(const GenkaRec& rec, bool withSheet) {
    // Once an addition fails, the remaining ones are skipped and the failure is reported once.
    std::optional<Money> s = calc::AddChecked(rec.FUKU, rec.KOME);
    if (s) s = calc::AddChecked(*s, rec.AGI);
    if (s && withSheet) s = calc::AddChecked(*s, rec.SHEET);
    if (!s) calc::TotalTooLarge(kCostTotal, QStringLiteral("副食原価、ご飯原価、調味料、シート/カップ"));
    return *s;
}

// A money value divided by 100 (a percentage to a fraction), halves to even.
Money percentToFraction(Money m) {
    // Dividing the raw integer by 100 divides the value by 100 at the same scale. Raw 1250 gives
    // 12 (q is even), and 1350 gives 14; C++ truncates toward zero, so for negatives r is negative
    // and -1350 gives -14.
    const int64_t raw = m.raw();
    int64_t q = raw / 100, r = raw % 100;
    if (r > 50 || (r == 50 && (q % 2) != 0))
        ++q;
    else if (r < -50 || (r == -50 && (q % 2) != 0))
        --q;
    return Money::fromRaw(q);
}

int wholeOf(Money m) {
    // Values outside the int range saturate at its limits instead of wrapping.
    const int64_t v = m.toIntHalfEven();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int wholeOf(const QVariant& v) {
    // A Null column reads as 0.
    return cint32(basSub::NzZero(v));
}

bool isMoneyRow(int row) {
    // The rows that show yen amounts: the parts, the totals and the set price.
    return row == 3 || row == 4 || row == 5 || row == 8 || row == 11 || row == 12 || row == 15;
}

} // namespace

namespace basFile {

QString PctStr(int n) {
    // 0 gives an empty text and 15 gives "15%".
    return n == 0 ? QString() : QString::number(n) + QStringLiteral("%");
}

bool GetRKindGenka(int kindId, GenkaRec& rec, QString& shortName, QString& logoPath) {
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT FUKU, KOME, AGI, SHEET, URI, TGENKA, KMFUE, KMTAN, KMWEI, TEKAZU, "
                                "OKAZU, NAME2, PIC FROM RKIND WHERE ID = ?"),
                 {kindId});
    // With no such kind, the function returns false and rec is not touched.
    if (!q.next()) return false;
    // A kind's figures count for one serving, so the ratio computations divide by 1.
    rec.Shoku = 1;
    rec.FUKU = readMoney(q.value(0));
    rec.KOME = readMoney(q.value(1));
    rec.AGI = readMoney(q.value(2));
    rec.SHEET = readMoney(q.value(3));
    rec.URI = readMoney(q.value(4));
    rec.TGENKA = readMoney(q.value(5));
    rec.KMFUE = readMoney(q.value(6));
    rec.KMTAN = readMoney(q.value(7));
    rec.KMWEI = readMoney(q.value(8));
    rec.TEKAZU = wholeOf(q.value(9));
    rec.OKAZU = wholeOf(q.value(10));
    shortName = readText(q.value(11));
    logoPath = readText(q.value(12));
    return true;
}

bool SetRKindGenka(int kindId, const GenkaRec& rec, const QString& shortName, const QString& logoPath) {
    static const char* const cols[] = {"FUKU",  "KOME",  "AGI",    "SHEET", "URI",   "TGENKA", "KMFUE",
                                       "KMTAN", "KMWEI", "TEKAZU", "OKAZU", "NAME2", "PIC"};
    // The same order as cols and as the SELECT below, so index i names one column in all three.
    const QVariant vals[] = {QVariant::fromValue(rec.FUKU),
                             QVariant::fromValue(rec.KOME),
                             QVariant::fromValue(rec.AGI),
                             QVariant::fromValue(rec.SHEET),
                             QVariant::fromValue(rec.URI),
                             QVariant::fromValue(rec.TGENKA),
                             QVariant::fromValue(rec.KMFUE),
                             QVariant::fromValue(rec.KMTAN),
                             QVariant::fromValue(rec.KMWEI),
                             rec.TEKAZU,
                             rec.OKAZU,
                             shortName,
                             logoPath};
    // The current row is read only to learn which columns hold Null.
    QSqlQuery cur =
        Db::exec(QStringLiteral("SELECT FUKU, KOME, AGI, SHEET, URI, TGENKA, KMFUE, KMTAN, KMWEI, "
                                "TEKAZU, OKAZU, NAME2, PIC FROM RKIND WHERE ID = ?"),
                 {kindId});
    // A missing kind writes nothing.
    if (!cur.next()) return false;
    DbRow row(QStringLiteral("RKIND"));
    for (size_t i = 0; i < std::size(cols); ++i) {
        // A Null column reads as 0 or an empty text; written back unchanged
        // it stays Null, so that an untouched save changes nothing.
        const QVariant& v = vals[i];
        bool empty = false;
        // Empty means an empty text, a zero Money, or an integer 0, according to the value's type.
        if (v.typeId() == QMetaType::QString)
            empty = v.toString().isEmpty();
        else if (v.typeId() == qMetaTypeId<Money>())
            empty = v.value<Money>().isZero();
        else
            empty = v.toLongLong() == 0;
        if (cur.value(static_cast<int>(i)).isNull() && empty) continue;
        row.set(QString::fromLatin1(cols[i]), v);
    }
    // Ends the read so it is no longer active when the update on the same row runs.
    cur.finish();
    row.update(QStringLiteral("ID = ?"), {kindId});
    return true;
}

// Target figures come from the stored columns. The actual price and TEKAZU come from URINE and
// TEKAZUR, and the actual parts from the lines through CalcGenka.
void GetGenka(const std::vector<RecipeLine>& lines, GenkaRec& target, GenkaRec& actual, const QSqlRecord& r) {
    target.FUKU = readMoney(r.value(QStringLiteral("FUKU")));
    target.KOME = readMoney(r.value(QStringLiteral("KOME")));
    target.AGI = readMoney(r.value(QStringLiteral("AGI")));
    target.SHEET = readMoney(r.value(QStringLiteral("SHEET")));
    target.URI = readMoney(r.value(QStringLiteral("URI")));
    target.TEKAZU = wholeOf(r.value(QStringLiteral("TEKAZU")));
    target.TGENKA = readMoney(r.value(QStringLiteral("TGENKA")));
    target.OKAZU = wholeOf(r.value(QStringLiteral("OKAZU")));
    actual.URI = readMoney(r.value(QStringLiteral("URINE")));
    actual.TEKAZU = wholeOf(r.value(QStringLiteral("TEKAZUR")));
    CalcGenka(lines, actual);
}

// MGENKAR is set to Null so GetGenkaR computes the ratio again instead of returning a stale cached
// text.
void SetGenka(const GenkaRec& target, const GenkaRec& actual, DbRow& row) {
    row.set(QStringLiteral("FUKU"), target.FUKU)
        .set(QStringLiteral("KOME"), target.KOME)
        .set(QStringLiteral("AGI"), target.AGI)
        .set(QStringLiteral("SHEET"), target.SHEET)
        .set(QStringLiteral("URI"), target.URI)
        .set(QStringLiteral("TGENKA"), target.TGENKA)
        .set(QStringLiteral("TEKAZU"), target.TEKAZU)
        .set(QStringLiteral("OKAZU"), target.OKAZU)
        .set(QStringLiteral("URINE"), actual.URI)
        .set(QStringLiteral("TEKAZUR"), actual.TEKAZU)
        .set(QStringLiteral("MGENKAR"), QVariant());
}

// Mode 0 sums every line; any other mode sums only lines whose class is in classes.
Money SumGenka(const std::vector<RecipeLine>& lines, int mode, const QVector<int>& classes) {
    Money sum;
    for (const RecipeLine& l : lines) {
        if (mode != 0 && !InList(l.Zai.BUNRUI, classes)) continue;
        addLineCost(sum, l);
    }
    return sum;
}

void CalcGenka(const std::vector<RecipeLine>& lines, GenkaRec& rec) {
    // Each line counts in one part only: a class in two summary groups goes
    // to the first of seasoning, rice, sheet/cup (the order its name colour
    // follows), so the four parts always add up to the lines' total.
    Money fuku, kome, agi, sheet;
    for (const RecipeLine& l : lines) {
        const int b = l.Zai.BUNRUI;
        addLineCost(IsAgi(b) ? agi : IsGohan(b) ? kome : IsSheet(b) ? sheet : fuku, l);
    }
    rec.FUKU = fuku;
    rec.KOME = kome;
    rec.AGI = agi;
    rec.SHEET = sheet;
}

void CalcGenkaSum(const GenkaRec& rec, Money& total, Money& totalTax, QString& ratioText) {
    // The total includes the sheet/cup part.
    total = partsSum(rec, true);
    // Money::mul gives 0 beyond the range: the taxed total fails instead.
    const std::optional<Money> taxed = calc::MulChecked(total, taxFactor());
    if (!taxed) calc::TotalTooLarge(kCostTotal, QStringLiteral("副食原価、ご飯原価、調味料、シート/カップ"));
    totalTax = *taxed;
    // The taxed total over price times servings: 330 against 1000 for 1 serving gives the fraction
    // 0.33, formatted with "0.0%". With no price or no servings the text is "---".
    if (rec.URI > Money() && rec.Shoku > 0)
        ratioText = Format(totalTax.toDouble() / (rec.URI.toDouble() * rec.Shoku), QStringLiteral("0.0%"));
    else
        ratioText = kNone;
}

void CalcGenkaRate(const GenkaRec& rec, QString& materialText, QString& containerText) {
    // A tax rate of -100% or below leaves no price without tax to divide by.
    const double tax = 1 + gZeiRate;
    if (!(rec.URI > Money() && rec.Shoku > 0) || !(tax > 0)) {
        materialText = containerText = kNone;
        return;
    }
    // The price without tax: 1080 at a rate of 0.08 gives 1000.
    const double p = rec.URI.toDouble() / tax;
    // The material ratio leaves the sheet/cup part out; the container ratio below uses only that
    // part.
    const double mat = (partsSum(rec, false).toDouble() / rec.Shoku) / p;
    materialText = Format(mat, QStringLiteral("0.0%"));
    const double cont = (rec.SHEET.toDouble() / rec.Shoku) / p;
    // Formatting to three decimals and reading it back rounds the container ratio to 0.001 before
    // the percent format; MakeGenkaCol later reads this text again.
    containerText = Format(basSub::NumDbl(Format(cont, QStringLiteral("###.###"))), QStringLiteral("0.0%"));
}

bool IsGenkaSeparator(int row) {
    // Rows 2, 7, 10 and 13 are separators, which GenkaCaption and FmtGenka leave blank.
    return row == 2 || row == 7 || row == 10 || row == 13;
}

QString GenkaCaption(int row) {
    switch (row) {
    case 1:
        return QStringLiteral("食数");
    case 3:
        return QStringLiteral("副食原価");
    case 4:
        return QStringLiteral("ご飯原価");
    case 5:
        return QStringLiteral("調味料");
    case 6:
        return QStringLiteral("目標原材料費");
    case 8:
        return QStringLiteral("シート/カップ");
    case 9:
        return QStringLiteral("目標容器・包装費");
    case 11:
        return QStringLiteral("原価合計");
    case 12:
        return QStringLiteral("税込み");
    case 14:
        return QStringLiteral("目標原価");
    case 15:
        return QStringLiteral("セット売価");
    case 16:
        return QStringLiteral("手数");
    case 17:
        return QStringLiteral("おかず重量");
    default:
        return QString();
    }
}

QString FmtGenka(int row, const QString& text) {
    // Money rows show one decimal, grouping commas and the 円 suffix.
    if (isMoneyRow(row)) return Format(basSub::NumCy(text), QStringLiteral("#,##0.0")) + QStringLiteral("円");
    switch (row) {
    case 6:
    case 9:
    case 14:
        return Format(basSub::NumDbl(text), QStringLiteral("0.0%"));
    case 16:
        return calc::CStr(basSub::NumCy(text));
    case 1:
        return calc::CStr(basSub::NumCy(text)) + QStringLiteral("食");
    case 17:
        return calc::CStr(basSub::NumCy(text)) + QStringLiteral("g");
    default:
        return QString();
    }
}

// Mode 1 also writes rec.YoukiRate and puts TGENKA plus that rate in row 14; other modes show the
// taxed ratio there. col.exact keeps unformatted values, so that ReadGenkaCol does not depend on
// the rounding of the texts.
GenkaColumn MakeGenkaCol(GenkaRec& rec, int mode) {
    GenkaColumn col;
    auto money = [&](int row, Money v) {
        col.text[row] = FmtGenka(row, v.toString());
        col.exact[row] = QVariant::fromValue(v);
    };
    col.text[1] = FmtGenka(1, QString::number(rec.Shoku));
    Money total, totalTax;
    QString ratio, mat, cont;
    CalcGenkaSum(rec, total, totalTax, ratio);
    CalcGenkaRate(rec, mat, cont);
    money(3, rec.FUKU);
    money(4, rec.KOME);
    money(5, rec.AGI);
    money(8, rec.SHEET);
    money(11, total);
    money(12, totalTax);
    col.text[6] = mat;
    // Row 6 shows the material ratio but keeps the target TGENKA as its exact value, and
    // ReadGenkaCol reads TGENKA back from it.
    col.exact[6] = QVariant::fromValue(rec.TGENKA);
    col.text[9] = cont;
    if (mode == 1) {
        // The container percentage text is read as money and divided by 100.
        rec.YoukiRate = percentToFraction(basSub::NumCy(cont));
        col.text[14] = FmtGenka(14, (rec.TGENKA + rec.YoukiRate).toString());
    } else {
        col.text[14] = ratio;
    }
    money(15, rec.URI);
    col.text[16] = FmtGenka(16, QString::number(rec.TEKAZU));
    col.exact[16] = rec.TEKAZU;
    // Written directly: a total for many servings may lie beyond the money range.
    col.text[17] = QString::number(rec.OKAZU) + QStringLiteral("g");
    col.exact[17] = rec.OKAZU;
    return col;
}

// Rows with an exact value take it; others are parsed from their text. Row 9 is always parsed from
// its text.
void ReadGenkaCol(const GenkaColumn& col, GenkaRec& rec) {
    auto money = [&](int row) {
        const QVariant& e = col.exact[row];
        return e.isValid() ? e.value<Money>() : basSub::NumCy(col.text[row]);
    };
    auto whole = [&](int row) {
        const QVariant& e = col.exact[row];
        return e.isValid() ? e.toInt() : wholeOf(basSub::NumCy(col.text[row]));
    };
    rec.FUKU = money(3);
    rec.KOME = money(4);
    rec.AGI = money(5);
    rec.SHEET = money(8);
    rec.TGENKA =
        col.exact[6].isValid() ? col.exact[6].value<Money>() : percentToFraction(basSub::NumCy(col.text[6]));
    rec.YoukiRate = percentToFraction(basSub::NumCy(col.text[9]));
    rec.URI = money(15);
    rec.TEKAZU = whole(16);
    rec.OKAZU =
        col.exact[17].isValid() ? col.exact[17].toLongLong() : basSub::NumCy(col.text[17]).toIntHalfEven();
}

} // namespace basFile

namespace {

// Grams times servings: a total for many servings needs 64 bits; anything
// beyond them (never from 32-bit weights and counts) saturates.
qint64 mulWeight(qint64 a, qint64 b) {
    // When the product does not fit, the result saturates: a differing sign gives the minimum, an
    // equal sign the maximum.
    qint64 v = 0;
    if (__builtin_mul_overflow(a, b, &v))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return v;
}

// Costs and weight are multiplied by m servings, while price and TEKAZU stay per unit; fields not
// set here keep GenkaRec's defaults.
GenkaRec scaledGenka(const GenkaRec& src, int m) {
    GenkaRec r;
    r.Shoku = m;
    r.FUKU = calc::MulCount(src.FUKU, m);
    r.KOME = calc::MulCount(src.KOME, m);
    r.AGI = calc::MulCount(src.AGI, m);
    r.SHEET = calc::MulCount(src.SHEET, m);
    r.URI = src.URI;
    r.TEKAZU = src.TEKAZU;
    r.OKAZU = mulWeight(src.OKAZU, m);
    return r;
}

} // namespace

namespace basFile {

GenkaTotal MakeGenkaTotal(const GenkaRec& target, const GenkaRec& actual, bool byCount, int made, int sold) {
    GenkaTotal t;
    // A made count of 0 or below counts as 1.
    const int n = made <= 0 ? 1 : made;
    // By count, target and actual are shown for all n made servings; otherwise for one.
    const int m = byCount ? n : 1;
    GenkaRec c2 = scaledGenka(actual, m);
    t.col[1] = MakeGenkaCol(c2, 0);
    GenkaRec c1 = scaledGenka(target, m);
    t.col[0] = MakeGenkaCol(c1, 0);
    if (sold <= 0) {
        // No sales: the column shows nothing rather than another recipe's figures.
        t.hasSales = false;
        return t;
    }
    GenkaRec c3;
    // By count, the sold column shows the actual cost of the made servings against sold servings.
    // Otherwise it shows one serving's share: 120 made and 100 sold give a factor of 1.2. The
    // factor passes through a float.
    float f = 0;
    if (byCount) {
        c3.Shoku = sold;
        f = static_cast<float>(n);
    } else {
        c3.Shoku = 1;
        f = static_cast<float>(static_cast<double>(n) / sold);
    }
    c3.FUKU = actual.FUKU.mul(static_cast<double>(f));
    c3.KOME = actual.KOME.mul(static_cast<double>(f));
    c3.AGI = actual.AGI.mul(static_cast<double>(f));
    c3.SHEET = actual.SHEET.mul(static_cast<double>(f));
    c3.URI = actual.URI;
    c3.TEKAZU = actual.TEKAZU;
    c3.OKAZU = mulWeight(actual.OKAZU, m);
    t.col[2] = MakeGenkaCol(c3, 0);
    return t;
}

} // namespace basFile

namespace basGenka {

namespace {
// DISHORA fields used to give each line its count: dish, group pointer and count.
struct DishRowCnt {
    int KID, RPTR, CNT;
};
} // namespace

// Lines come in ODR then ID order; each takes its CNT from the matching DISHORA row.
void LoadCostLines(int recipeId, std::vector<RecipeLine>& lines) {
    lines.clear();
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT ZAIRYOU.KID, ZAIRYOU.KAKAKU, ZAIRYOU.RGRP, ZAIRYOU.ZID, ZAIRYOU.QT,"
                                " ZAIRYOU.QT2, ZAIRYOU.KIKAKU, ZAIRYOU.KTANKA, ZAIRYOU.KTANI, ZAIRYOU.MAKER,"
                                " ZMASTER.BUNRUI"
                                " FROM ZAIRYOU LEFT JOIN ZMASTER ON ZMASTER.ID = ZAIRYOU.ZID"
                                " WHERE ZAIRYOU.RID = ? ORDER BY ZAIRYOU.ODR, ZAIRYOU.ID"),
                 {recipeId});
    while (q.next()) {
        RecipeLine l;
        l.KID = readLong(q.value(0));
        l.KAKAKU = readMoney(q.value(1));
        l.RGRP = readLong(q.value(2));
        l.Zai.ZID = readLong(q.value(3));
        l.Zai.WEI = readSingle(q.value(4));
        l.Zai.WEI2 = readInt16(q.value(5));
        l.Zai.KIKAKU = readText(q.value(6));
        l.Zai.KTANKA = readText(q.value(7));
        l.Zai.KTANI = readText(q.value(8));
        l.Zai.MAKER = readText(q.value(9));
        l.Zai.BUNRUI = readLong(q.value(10)); // a deleted ingredient has class 0
        lines.push_back(std::move(l));
    }
    // With no lines, the dish-row query is skipped.
    if (lines.empty()) return;
    std::vector<DishRowCnt> rows;
    QSqlQuery d =
        Db::exec(QStringLiteral("SELECT KID, RPTR, CNT FROM DISHORA WHERE RID = ? ORDER BY ID"), {recipeId});
    while (d.next())
        rows.push_back({readLong(d.value(0)), readLong(d.value(1)), readLong(d.value(2))});
    for (RecipeLine& l : lines) {
        // The dish row of the line's group; lines without a group number
        // (older files) take the row of their own dish.
        const DishRowCnt* found = nullptr;
        for (const DishRowCnt& r : rows)
            if (r.RPTR == l.RGRP && (l.RGRP != 0 || r.KID == l.KID)) {
                found = &r;
                break;
            }
        if (!found)
            for (const DishRowCnt& r : rows)
                if (r.KID == l.KID) {
                    found = &r;
                    break;
                }
        // An unmatched line keeps RecipeLine's default count, and a count below 1 becomes 1.
        if (found) l.CNT = found->CNT < 1 ? 1 : found->CNT;
    }
}

// A missing recipe sets recipeId to -1 through the reference.
void LoadGenka(int& recipeId) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {recipeId});
    if (!q.next()) {
        recipeId = -1;
        // Never leave the previous recipe's figures behind.
        gGenkaTarget = GenkaRec();
        gGenkaActual = GenkaRec();
    } else {
        // GetGenka runs with no lines; the parts are then computed from the loaded cost lines.
        basFile::GetGenka({}, gGenkaTarget, gGenkaActual, q.record());
        std::vector<RecipeLine> lines;
        LoadCostLines(recipeId, lines);
        basFile::CalcGenka(lines, gGenkaActual);
    }
    // Both records always count one serving, whichever branch ran.
    gGenkaTarget.Shoku = 1;
    gGenkaActual.Shoku = 1;
}

QString GetGenkaR(int recipeId) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT MGENKAR FROM RECIPE WHERE ID = ?"), {recipeId});
    // A missing recipe gives "---".
    if (!q.next()) return kNone;
    // A stored text is returned as it stands, without recomputing.
    if (!q.value(0).isNull()) return q.value(0).toString();
    // Ends the read before LoadGenka and the update below touch RECIPE.
    q.finish();
    // A copy, so that LoadGenka's -1 for a missing row does not reach the update's recipeId.
    int id = recipeId;
    LoadGenka(id);
    Money total, totalTax;
    QString text;
    basFile::CalcGenkaSum(gGenkaActual, total, totalTax, text);
    // A text wider than the column (an absurdly small set price) is shown
    // but not kept; it is computed again next time.
    if (text.size() <= kMgenkarWidth)
        DbRow(QStringLiteral("RECIPE"))
            .set(QStringLiteral("MGENKAR"), text)
            .update(QStringLiteral("ID = ?"), {recipeId});
    return text;
}

} // namespace basGenka
