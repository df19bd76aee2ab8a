#pragma once
// What the half-month calendar shows, without its widgets: the half months
// and their fourteen cells, paging, the walks that put recipe rows into
// cells, the publication selection, the message lines and the one read that
// fills the cells.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace CalLogic {

inline constexpr int kCells = 14;

// First working day of the half month holding d: the 1st or the 16th, the
// day after when that is a Sunday.
QDate GetHalfStart(const QDate& d);
// Last working day of the half month holding d: the 15th or the month's last
// day, the day before when that is a Sunday.
QDate GetHalfEnd(const QDate& d);

// One day cell of a half month.
struct DayCell {
    QDate date;    // kept also for hidden cells
    int day = 0;   // day of the month
    QString label; // "16(月)"
    bool visible = false;
};
using HalfDays = std::array<DayCell, kCells>;

// The fourteen cells from start (a half month's first day): Sundays skipped,
// cells past the half month hidden.
HalfDays Days(const QDate& start);
// "2012年 3月 1日～3月 15日".
QString DateHeader(const QDate& start);
// "No.15 - 28".
QString NumberHeader(int topNo);

// The arrows: previous and next half month from any start.
QDate PrevHalf(const QDate& start);
QDate NextHalf(const QDate& start);
// The arrows in numbered mode: pages of 14 from 1, never below 1.
int PrevPage(int topNo);
int NextPage(int topNo);
// First number of the page holding n (n of 0 or less: the first page; past
// the last whole page of 32-bit numbers: that page).
int PageOf(int n);
// The answer of the number input, read whole (basSub::ReadNumber) and taken
// to the nearest whole number, halves to even: 1 to the highest number that a
// page can hold. Anything else is none, with the refusal in why (not a
// number, or the range); an empty answer is none without a refusal.
std::optional<int> ParseNumber(const QString& text, QString* why = nullptr);

// The walk that puts rows into cells. keys are the rows' day of the month
// (dated mode) or special-order number (numbered mode), in query order;
// cells' keys are the cells' dt. A visible cell shows the first row whose key
// equals its own, after passing every row whose key is below it; the shown
// row is not consumed. Returns the row index per cell, -1 for none (and for
// hidden cells). Rows of Sundays, second rows of a day and duplicate numbers
// are thus passed over without hiding the rows after them.
std::array<int, kCells> Walk(const QVector<int>& rowKeys, const std::array<int, kCells>& cellKeys,
                             const std::array<bool, kCells>& visible);

// The publication selection: (kind, date) pairs in the order chosen.
class PubSelList {
  public:
    static constexpr int kPlaces = 500;
    // Refused (false) once 499 pairs are held; a pair is never held twice.
    bool Add(int kind, const QDate& date);
    void Del(int kind, const QDate& date);
    bool Is(int kind, const QDate& date) const;
    void Clear() { items_.clear(); }
    int Count() const { return items_.size(); }
    struct Item {
        int kind = 0;
        QDate date;
    };
    const QVector<Item>& Items() const { return items_; }

  private:
    QVector<Item> items_;
};

// The calendar message as lines: split at each CR LF; an empty text is one
// empty line.
QStringList MemoLines(const QString& text);

// What one cell shows.
struct CellData {
    bool has = false; // a recipe is shown
    int id = -1;
    QString title;  // NAME
    QString msgCal; // "523 Kcal / 45.2%"
    QString pic;    // PIC as stored
};
using HalfCells = std::array<CellData, kCells>;

// Reads the recipes of one kind for the cells: numbered mode (mode 1) by
// SPNO from topNo to topNo + 13, else by DATE from start to the half month's
// end. Hidden cells and cells without a row come back empty.
HalfCells ReadCells(int kind, int mode, const QDate& start, int topNo,
                    const std::array<int, kCells>& cellKeys, const std::array<bool, kCells>& visible);
// The bottom line of a recipe: calories without rice and the cost ratio.
QString CalText(int recipeId);
// The recipe a cell opens: by number in mode 1, else by date; -1 when none.
int LookupRecipe(int kind, int mode, const QDate& date, int number);

} // namespace CalLogic
