#pragma once
// Nutrient texts and the nutrition totals of recipe lines and of stored
// recipes. Each computation keeps its work rows to itself (in memory), so two
// windows computing at once never mix their totals.
#include "data/Money.h"
#include "data/Records.h"

#include <QString>
#include <vector>

namespace basSub {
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
