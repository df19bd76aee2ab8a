#pragma once
// Readers that turn database values and typed texts into numbers, as every
// part of the program reads them: Null, an empty value and "" mean 0 (or the
// empty text), and numbers at the start of a text are read the same way
// everywhere.
#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace basSub {

// The number at the start of a text: leading blanks skipped, reading stops at
// the first character that cannot continue the number; 0 when there is none.
double Val(const QString& t);
// Text form of a field value: a single-precision number at 7 significant
// digits, a double at 15, money with its four decimals, a date as its short
// date text, a truth value "True"/"False".
QString FieldText(const QVariant& v);
bool IsNullOrEmpty(const QVariant& v);

double NzZero(const QVariant& v);
// "" (as a QString QVariant) or the number.
QVariant NzBlank(const QVariant& v);
// Null QVariant or the number.
QVariant NzNull(const QVariant& v);

// Full-width forms typed with the Japanese input method ("３０", "１２０ｇ",
// "１／３") as their ASCII forms, the ideographic space as a blank.
QString Narrow(const QString& t);
// A typed number read whole, the one reader of every numeric entry: full-width
// forms read as ASCII; blanks around it and the first of suffixes the text
// ends in (a unit name, "円") skipped; what is left must be an optional sign,
// digits (with commas only between groups of three: "1,200") with at most
// one point, and an optional exponent. An empty text reads 0. nullopt for
// anything else ("abc", "1O0", "12x", a lone sign or unit, two numbers such
// as "1 2" or "1,2") and for a value beyond a double.
std::optional<double> ReadNumber(const QString& t, const QStringList& suffixes = {});
// The refusal of a value outside its range, naming the range:
// "範囲を超えています。(0 ～ 32767)".
QString RangeMsg(const QString& lo, const QString& hi);
QString RangeMsg(double lo, double hi);
// The refusal of a text that is not a number.
inline const QString kNotNumberMsg = QStringLiteral("数値を入力してください。");

// A typed number within lo and hi, or nullopt with the refusal (not a number,
// or the range message) in why.
std::optional<double> ReadEntry(const QString& t, double lo, double hi, QString* why,
                                const QStringList& suffixes = {});
// A typed whole number within lo and hi, the number taken to the nearest
// whole one (halves to even). nullopt for an empty text, with why left empty
// (an answer that asks for nothing), and for anything else, with the refusal
// (not a number, or the range) in why.
std::optional<int> ReadWholeEntry(const QString& t, int lo, int hi, QString* why);
// A typed amount of money from 0 to the money range: yen signs ("\\", "¥",
// "￥"), "円" and separators skipped; nullopt with the refusal in why.
std::optional<Money> ReadMoneyEntry(const QString& t, QString* why);
// A typed day read whole: "yyyy/M/d" (the separator "/", "-" or "." used
// twice, month and day of one or two digits) or the eight digits "yyyyMMdd",
// full-width forms read as ASCII, blanks around it skipped. nullopt for any
// other text and for a day outside DayRange.
std::optional<QDate> ReadDay(const QString& t);

Money ValCy(const QString& t);
Money NumCy(const QString& t);
double NumDbl(const QString& t);
QString StripYen(const QString& t);
// The form in which a day enters SQL: bound as ISO text 'YYYY-MM-DD'.
QString DateLit(const QDate& d);
// A day as the recipe editor's header shows it: "2026/12/15(火)"; "" for an
// invalid date.
QString DayWithWeekday(const QDate& d);
// The Monday of the week of d; a Sunday stands for the week after it (the
// week counts from Sunday = 1). An invalid date stays invalid.
QDate WeekMonday(const QDate& d);
QString IdLabel(const QString& prefix, int number);
// True when the path names at least one normal file; "*" and "?" match any
// characters; a path ending in a separator matches any file in that folder.
bool FileExists(const QString& path);

} // namespace basSub

// Typed reads of stored values (Null gives 0, "" or an invalid date).
// readMoney throws DbError for a stored number beyond the money range.
int readLong(const QVariant& v);
short readInt16(const QVariant& v);
float readSingle(const QVariant& v);
double readDouble(const QVariant& v);
Money readMoney(const QVariant& v);
QDate readDate(const QVariant& v);
QString readText(const QVariant& v);
// Whole-number conversion of a double, halves to even, clamped to 32 bits.
int cint32(double d);
