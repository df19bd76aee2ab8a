#pragma once
// Weights and costs of dish groups, of a recipe's side dishes and of plain
// ingredient lists; the batch servings of a dish group. A line or a total
// beyond the money range throws DbError naming the line; nothing is written
// then.
#include "data/Money.h"
#include "data/Records.h"

#include <vector>

namespace basFile {
// Writes GrpWei, GrpWeiP, GrpGenka and GrpGenkaP into every line.
void CalcGrpSum(std::vector<RecipeLine>& lines, int people);
} // namespace basFile

namespace basSub {
// Side-dish weight per person in whole grams (rice, sheet/cup and
// miso-soup/chopsticks groups left out).
Money RecipeWeight(const std::vector<RecipeLine>& lines, int people);
void SumLines(const std::vector<ZaiInfo>& recs, bool skipAgi, int people, Money& weight, Money& cost,
              Money& weightP, Money& costP);
// Servings that 10,000 g of the dish group starting at index make.
void DishScale(const std::vector<RecipeLine>& lines, int index, int& batch);
} // namespace basSub
