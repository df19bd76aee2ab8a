/*
 * Works out what the half-month calendar shows: the dates of a half month's fourteen cells, the
 * page numbers of numbered mode, and which recipe row each cell shows. ReadCells runs one query
 * for a kind. Walk then matches its ordered row keys against the cells' keys, which are days from
 * Days or page numbers, and CalText adds the calorie and cost line of each shown recipe.
 * PubSelList holds the publication choices in memory.
 */
#include "calendar/CalLogic.h"

#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "data/Db.h"
#include "data/Fields.h"

#include <QSqlQuery>
#include <climits>
#include <cmath>

namespace CalLogic {

namespace {
QDate firstOrSixteenth(const QDate& d) {
    return QDate(d.year(), d.month(), d.day() < 16 ? 1 : 16);
}

QString weekdayName(const QDate& d) {
    static const QString names[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                    QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                    QStringLiteral("日")};
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), matching this table.
    return names[d.dayOfWeek() - 1];
}

// The last page must still hold its fourteen numbers in 32 bits.
constexpr int kMaxNumber = INT_MAX - (kCells - 1);
} // namespace

QDate GetHalfStart(const QDate& d) {
    const QDate s = firstOrSixteenth(d);
    return s.dayOfWeek() == Qt::Sunday ? s.addDays(1) : s;
}

QDate GetHalfEnd(const QDate& d) {
    const QDate e =
        d.day() < 16 ? QDate(d.year(), d.month(), 15) : QDate(d.year(), d.month(), d.daysInMonth());
    return e.dayOfWeek() == Qt::Sunday ? e.addDays(-1) : e;
}

HalfDays Days(const QDate& start) {
    HalfDays cells;
    const bool firstHalf = start.day() < 16;
    const int month = start.month();
    QDate d = start;
    for (DayCell& c : cells) {
        // Only one day is skipped, as the day after a Sunday is a Monday.
        if (d.dayOfWeek() == Qt::Sunday) d = d.addDays(1);
        c.date = d;
        c.day = d.day();
        c.label = QStringLiteral("%1(%2)").arg(d.day()).arg(weekdayName(d));
        // A first half hides days from the 16th on, and any half hides days of another month. A
        // first half has at most 13 working days, so its last cell is always hidden.
        c.visible = !((firstHalf && d.day() >= 16) || d.month() != month);
        d = d.addDays(1);
    }
    return cells;
}

QString DateHeader(const QDate& start) {
    const QDate e = GetHalfEnd(start);
    return QStringLiteral("%1年 %2月 %3日～%4月 %5日")
        .arg(start.year())
        .arg(start.month())
        .arg(start.day())
        .arg(e.month())
        .arg(e.day());
}

QString NumberHeader(int topNo) {
    // Widened to 64 bits so that the last number of a page near INT_MAX does not overflow.
    return QStringLiteral("No.%1 - %2").arg(topNo).arg(static_cast<qint64>(topNo) + kCells - 1);
}

QDate PrevHalf(const QDate& start) {
    // Three days back from a start on the 1st, 2nd, 16th or 17th lands inside the previous half.
    return GetHalfStart(start.addDays(-3));
}

QDate NextHalf(const QDate& start) {
    // Eighteen days on from such a start lands in the next half: the 1st gives the 19th, and the
    // 17th of a 31-day month gives the 4th of the next month.
    return GetHalfStart(start.addDays(18));
}

int PrevPage(int topNo) {
    return std::max(1, topNo - kCells);
}

int NextPage(int topNo) {
    // A next page whose numbers would pass kMaxNumber is not taken; topNo comes back unchanged.
    return topNo > kMaxNumber - kCells ? topNo : topNo + kCells;
}

int PageOf(int n) {
    if (n <= 0) n = 1;
    // A number past the last whole page shows that page, which stays in 32 bits.
    if (n > kMaxNumber) n = kMaxNumber;
    // Pages start at 1, 15, 29 and so on: an n of 30 gives 29.
    return ((n - 1) / kCells) * kCells + 1;
}

std::optional<int> ParseNumber(const QString& text, QString* why) {
    return basSub::ReadWholeEntry(text, 1, kMaxNumber, why);
}

std::array<int, kCells> Walk(const QVector<int>& rowKeys, const std::array<int, kCells>& cellKeys,
                             const std::array<bool, kCells>& visible) {
    std::array<int, kCells> shown;
    shown.fill(-1);
    int r = 0;
    for (int i = 0; i < kCells; ++i) {
        if (!visible[i]) continue;
        // Both key lists must ascend for this merge; r only moves forward, past rows whose keys
        // are smaller than the cell's.
        while (r < rowKeys.size() && rowKeys[r] < cellKeys[i])
            ++r;
        // r is not advanced here, so the row a cell shows is not consumed.
        if (r < rowKeys.size() && rowKeys[r] == cellKeys[i]) shown[i] = r;
    }
    return shown;
}

bool PubSelList::Add(int kind, const QDate& date) {
    // The limit is checked before the pair is removed, so at 499 pairs even a pair already held is
    // refused.
    if (items_.size() >= kPlaces - 1) return false;
    // Removing first moves a repeated pair to the end of the order.
    Del(kind, date);
    items_.append({kind, date});
    return true;
}

void PubSelList::Del(int kind, const QDate& date) {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].kind == kind && items_[i].date == date) {
            items_.remove(i);
            return;
        }
}

bool PubSelList::Is(int kind, const QDate& date) const {
    for (const Item& it : items_)
        if (it.kind == kind && it.date == date) return true;
    return false;
}

QStringList MemoLines(const QString& text) {
    return text.split(QStringLiteral("\r\n"));
}

QString CalText(int recipeId) {
    const double cal = basFile::CalcCal(recipeId).toDouble();
    return QStringLiteral("%1 Kcal / %2")
        .arg(static_cast<qint64>(std::floor(cal + 0.5)))
        .arg(basGenka::GetGenkaR(recipeId));
}

HalfCells ReadCells(int kind, int mode, const QDate& start, int topNo,
                    const std::array<int, kCells>& cellKeys, const std::array<bool, kCells>& visible) {
    struct Row {
        int id;
        QString name, pic;
    };
    QVector<Row> rows;
    QVector<int> keys;
    // Numbered mode reads SPNO from topNo up to, but not including, topNo + 14, with the bound
    // taken in 64 bits. Dated mode reads DATE from start to GetHalfEnd(start). Both order by key
    // and then ID, as Walk needs.
    QSqlQuery q =
        mode == 1
            ? Db::exec(QStringLiteral("SELECT ID, SPNO, NAME, PIC FROM RECIPE WHERE KIND = ? AND SPNO >= ? "
                                      "AND SPNO < ? ORDER BY SPNO, ID"),
                       {kind, topNo, static_cast<qint64>(topNo) + kCells})
            : Db::exec(QStringLiteral("SELECT ID, DATE, NAME, PIC FROM RECIPE WHERE KIND = ? AND DATE >= ? "
                                      "AND DATE <= ? ORDER BY DATE, ID"),
                       {kind, basSub::DateLit(start), basSub::DateLit(GetHalfEnd(start))});
    while (q.next()) {
        // keys and rows stay index-aligned, so the indexes Walk returns point into rows.
        keys << (mode == 1 ? readLong(q.value(1)) : readDate(q.value(1)).day());
        rows.append({readLong(q.value(0)), readText(q.value(2)), readText(q.value(3))});
    }
    // The result set is released before CalText runs its own reads for each shown cell.
    q.finish();

    HalfCells cells;
    const auto shown = Walk(keys, cellKeys, visible);
    for (int i = 0; i < kCells; ++i) {
        if (shown[i] < 0) continue;
        const Row& r = rows[shown[i]];
        CellData& c = cells[i];
        c.has = true;
        c.id = r.id;
        c.title = r.name;
        c.pic = r.pic;
        c.msgCal = CalText(r.id);
    }
    return cells;
}

int LookupRecipe(int kind, int mode, const QDate& date, int number) {
    const QVariant v =
        mode == 1
            ? Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND SPNO = ? ORDER BY ID"),
                         {kind, number})
            : Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID"),
                         {kind, basSub::DateLit(date)});
    // The first ID in ID order; -1 when no row matches.
    return v.isValid() ? readLong(v) : -1;
}

} // namespace CalLogic
