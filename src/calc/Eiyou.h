#pragma once
// Nutrient texts and the nutrition totals of recipe lines and of stored
// recipes. Each computation keeps its work rows to itself (in memory), so two
// windows computing at once never mix their totals.
#include "data/Money.h"
#include "data/Records.h"

#include <QString>
#include <optional>
#include <vector>

namespace basSub {
// The largest value per 100 g the ingredient editor takes for a nutrient
// (none takes a negative one): 1000 kcal (fat has 900); 100 g of protein,
// fat, carbohydrate, fibre and salt; 1000 mg of iron and 100 mg of V.B1 and
// V.B2 (their decimals keep the cell's width); 99999 mg or μg of the others
// (salt has 39,000 mg of sodium). Far enough below the money range that the
// totals of any recipe whose amounts fit their cells cannot overflow.
double EiyouMax(int index);
// A nutrient value typed into the ingredient editor, read whole: full-width
// forms, grouping commas and the nutrient's own unit ("12.3mg") taken; an
// empty text is no value (nullopt in *value). False, with the refusal in why,
// for anything else and for a value outside 0 to EiyouMax(index).
bool ReadEiyouEntry(const QString& text, int index, std::optional<double>* value, QString* why);
QString EiyouRound(double value, int index);
QString EiyouRoundStr(const QString& text, int index);
QString EiyouText(double value, int index);
QString EiyouTextStr(const QString& text, int index);
// Unit of a nutrient index ("" outside 0 to 16).
QString EiyouUnit(int index);
} // namespace basSub

namespace basFile {
// The 17 nutrient totals per person of the lines.
void CalcEiyou(const std::vector<RecipeLine>& lines, EiyouTotals& totals);
// Calories and salt per person of lines first to last (both included).
void CalcCalNaCl(const std::vector<RecipeLine>& lines, int first, int last, Money& cal, Money& salt);
// Calories per person of a stored recipe without its rice, each part rounded
// to 0.1 kcal.
Money CalcCal(int recipeId);
} // namespace basFile
