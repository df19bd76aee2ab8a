/*
 * Builds the day tables for the summary workbook from the stored recipes of one kind. MakePeriod
 * fixes a half-open week or month, RangeText labels it, and CountRecipes tells whether it holds
 * any recipe. GetGenkaData and GetSeibunData call basFile::LoadSyuBun first, then walk the recipes
 * through forEachRecipe, which fills one reused LoadedRecipe with loadFrom and reports its date to
 * the progress callback before the row builder sees it. Each row starts with the date as a
 * spreadsheet day serial held in Money. Round1 rounds half up to one decimal on Money's scaled
 * integer.
 */
#include "reports/SumData.h"

#include "calc/Eiyou.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeLines.h"
#include "data/SummaryGroups.h"
#include "reports/SumBook.h"
#include "xlsx/Sheet.h"

#include <QSqlRecord>

namespace SumXL {

// A month runs from its first day up to the first of the next, so 2012-03-19 gives [03-01, 04-01);
// a week runs for seven days from WeekMonday's day. Both ends are exclusive, matching the queries'
// DATE < end.
Period MakePeriod(const QDate& ref, bool month) {
    if (month) {
        const QDate first(ref.year(), ref.month(), 1);
        return {first, first.addMonths(1)};
    }
    const QDate start = basSub::WeekMonday(ref);
    return {start, start.addDays(7)};
}

QString RangeText(const Period& p) {
    // The end is exclusive, so the label shows end - 1: [3/19, 3/26) prints 3月 25日. Only the
    // start's year is printed, so a period crossing a new year shows the start's year alone.
    const QDate last = p.end.addDays(-1);
    return QStringLiteral("%1年 %2月 %3日～ %4月 %5日")
        .arg(p.start.year())
        .arg(p.start.month())
        .arg(p.start.day())
        .arg(last.month())
        .arg(last.day());
}

int CountRecipes(int kind, const Period& p) {
    // Uses the same half-open bounds as forEachRecipe, so a nonzero count means the tables get at
    // least one row.
    return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE < ?"),
                      {kind, basSub::DateLit(p.start), basSub::DateLit(p.end)})
        .toInt();
}

namespace {

// Any value that does not come out above zero is read as 1, so a QT of 0 counts as one serving.
int servingsOf(const QVariant& v) {
    const int n = cint32(basSub::NzZero(v));
    return n > 0 ? n : 1;
}

void loadFrom(const QSqlRecord& r, LoadedRecipe& out) {
    // Resets first because forEachRecipe reuses one LoadedRecipe; without it fields from the
    // previous recipe would carry over.
    out = LoadedRecipe();
    const int id = r.value(QStringLiteral("ID")).toInt();
    out.date = readDate(r.value(QStringLiteral("DATE")));
    out.servings = servingsOf(r.value(QStringLiteral("QT")));
    out.salesServings = servingsOf(r.value(QStringLiteral("QT2")));
    // The lines are loaded before GetGenka, which takes them together with the record.
    basFile::LoadRecipeLines(id, out.lines);
    basFile::GetGenka(out.lines, out.target, out.actual, r);
    // Set after GetGenka, so whatever it computed for Shoku is replaced by 1 on both records.
    out.target.Shoku = 1;
    out.actual.Shoku = 1;
}

// Each recipe of the kind in the period, in date order, loaded.
void forEachRecipe(int kind, const Period& p, const Progress& progress,
                   const std::function<void(const LoadedRecipe&)>& f) {
    // Ordering by ID as well keeps recipes of the same day in a stable order.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE < ? "
                                          "ORDER BY DATE, ID"),
                           {kind, basSub::DateLit(p.start), basSub::DateLit(p.end)});
    // One object is reused, so f's reference is only valid during its call.
    LoadedRecipe rec;
    while (q.next()) {
        loadFrom(q.record(), rec);
        // The progress callback is optional; an empty function is skipped.
        if (progress) progress(rec.date);
        f(rec);
    }
}

Money daySerial(const QDate& d) {
    return Money::fromInt(static_cast<int64_t>(Xlsx::DaySerial(d)));
}

} // namespace

bool LoadRecipe(int id, LoadedRecipe& out) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {id});
    if (!q.next()) return false;
    loadFrom(q.record(), out);
    return true;
}

QVector<CostRow> GetGenkaData(int kind, const Period& p, const Progress& progress) {
    basFile::LoadSyuBun();
    QVector<CostRow> rows;
    forEachRecipe(kind, p, progress, [&](const LoadedRecipe& r) {
        Money total, taxed;
        QString ratio;
        basFile::CalcGenkaSum(r.actual, total, taxed, ratio);
        // Columns 1, 2 and 7 are not set below and keep what row{} gives them.
        CostRow row{};
        row[0] = daySerial(r.date);
        row[3] = r.actual.FUKU;
        row[4] = r.actual.KOME;
        row[5] = r.actual.AGI;
        row[6] = r.actual.SHEET;
        row[8] = total;
        row[9] = taxed;
        row[10] = r.actual.URI;
        row[11] = Money::fromInt(r.servings);
        row[12] = Money::fromInt(r.salesServings);
        rows << row;
    });
    return rows;
}

QVector<NutrientRow> GetSeibunData(int kind, const Period& p, const Progress& progress) {
    basFile::LoadSyuBun();
    QVector<NutrientRow> rows;
    forEachRecipe(kind, p, progress, [&](const LoadedRecipe& r) {
        EiyouTotals t{};
        basFile::CalcEiyou(r.lines, t);
        NutrientRow row{};
        row[0] = daySerial(r.date);
        for (int i = 0; i < kEiyouCount; ++i) {
            // A day's total beyond the money range fails the book: read as 0
            // it would drop the day's value from the sheet unseen.
            const std::optional<Money> m = Money::fromDoubleChecked(t[i]);
            // The throw ends the whole table; rows already built for earlier days are discarded
            // along with it.
            if (!m)
                throw DbError(
                    QStringLiteral(
                        "%1 の%2の合計が大きすぎて集計できません。材料の栄養データと分量を確認してください。")
                        .arg(r.date.toString(QStringLiteral("yyyy/MM/dd")), NutrientHeaders().value(i)));
            row[i + 1] = *m;
        }
        rows << row;
    });
    return rows;
}

Money Round1(Money v) {
    // floor((10 v + 0.5)) / 10 on ten-thousandths: floor((10 raw + 5000) / 10000) tenths.
    const int64_t n = 10 * v.raw() + Money::kScale / 2;
    int64_t q = n / Money::kScale;
    // C++ division truncates toward zero; this step turns it into floor. Example: -1.26 has raw
    // -12600, n = -121000, n / 10000 = -12, the remainder is nonzero and n negative, so q = -13,
    // giving -1.3; for 1.25, n = 130000 and q = 13, giving 1.3.
    if (n % Money::kScale != 0 && n < 0) --q;
    return Money::fromRaw(q * (Money::kScale / 10));
}

} // namespace SumXL
