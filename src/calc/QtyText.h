#pragma once
// Quantity, weight and money texts of ingredient lines, and the cost of one
// line per person. Plain functions of their arguments and of the unit cache.
#include "data/Money.h"
#include "data/Records.h"

#include <QString>
#include <vector>

namespace basSub {

// Step set bits of the quantity texts.
inline constexpr int kStepPrep = 1; // raised by waste, yield and content ratio
inline constexpr int kStepFue = 2;  // multiplied by the increase factor

void SplitColon(const QString& text, QString& first, QString& second);
void GetTaniName(int code, QString& name, QString& largeName);

QString QtyText(const QString& name, const QString& largeName, float amount, int divisor, int count,
                int waste, int people, int steps, int content, int total, Money fue, float budom);
QString QtyTextU(int tani, float amount, int divisor, int count, int waste, int people, int steps,
                 int content, int total, Money fue, float budom);
QString ZaiQtyText(const ZaiInfo& z, int people, int steps, int count);
QString KamaQtyText(const ZaiInfo& z, int people, int steps, int batch, int count, int kamaSwitch);
QString QtyTextMul(const ZaiInfo& z, int people, int steps, int mul, int count);
QString LineQtyText(const RecipeLine& line, int people, int steps, int wholePackage, int batch);

// Number of batches for people P at S servings a batch, rounded up to a
// tenth (single precision); 0 when S is not positive.
float KamaShare(int people, int batch);

QString WeightText(const ZaiInfo& z, Money grams, int count);
Money LineAmount(const ZaiInfo& z);

QString MoneyText(Money amount);
QString MoneyTextN(Money amount, int count);
QString MoneyTextR(Money amount, int count);

} // namespace basSub

namespace basFile {
QString GetZaiText(const std::vector<ZaiInfo>& recs, int people, int batch, int count);
} // namespace basFile
