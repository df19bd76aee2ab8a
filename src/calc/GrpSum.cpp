/*
 * Sums the weights and costs of recipe lines. CalcGrpSum splits the lines into runs of consecutive
 * lines with equal RGRP and writes each run's totals into every line of that run. RecipeWeight
 * then reads those GrpWei totals, or a line's SUMWF, to get a side-dish weight per person.
 * DishScale sums one run through SumLines to get the servings per 10,000 g. Every product and sum
 * goes through the checked helpers of NumFormat, so a value outside the money range throws through
 * TotalTooLarge with the ingredient or dish named, instead of turning into 0 or wrapping.
 */
#include "calc/GrpSum.h"

#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/SummaryGroups.h"

#include <cmath>
#include <limits>

namespace {

// A rate below 1, 0 included, counts as 1, so FUE can only raise a weight, never shrink or zero
// it.
float fueOf(float fue) {
    return fue < 1 ? 1.0f : fue;
}

// Whole number of a double, clamped to 32 bits.
int clampInt(double d) {
    // NaN and infinities give 0. Finite values beyond int are pinned to its bounds before the
    // truncating cast, which would otherwise be undefined.
    if (!std::isfinite(d)) return 0;
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

const QString kWeight = QStringLiteral("重量");
const QString kCost = QStringLiteral("金額");

// A line's weight or cost, or a running total, beyond the money range fails
// the whole sum with the line named: a line read as 0 (what
// Money::fromDouble gives there) would leave a total that looks right.
[[noreturn]] void tooLarge(const QString& total, const QString& what) {
    // The message names the total and then the ingredient, followed by the fields to check; a
    // weight and a cost point at different fields.
    calc::TotalTooLarge(total, what + (total == kWeight ? QStringLiteral("の分量と単位重量")
                                                        : QStringLiteral("の単価と分量")));
}

QString ingredient(const ZaiInfo& z) {
    return QStringLiteral("材料「%1」").arg(z.NAME);
}

Money weightOf(std::optional<Money> w, const ZaiInfo& z) {
    if (!w) tooLarge(kWeight, ingredient(z));
    return *w;
}

Money costOf(std::optional<Money> c, const ZaiInfo& z) {
    if (!c) tooLarge(kCost, ingredient(z));
    return *c;
}

// Adds term to sum only when the result stays in range; otherwise it throws with the ingredient
// named and sum keeps its old value.
void addTo(Money& sum, Money term, const QString& total, const ZaiInfo& z) {
    const std::optional<Money> s = calc::AddChecked(sum, term);
    if (!s) tooLarge(total, ingredient(z));
    sum = *s;
}

} // namespace

namespace basFile {

// A group is a run of consecutive lines with equal RGRP. An RGRP that comes back after another
// group starts a new run with its own sums. people multiplies each line's cost and weight.
void CalcGrpSum(std::vector<RecipeLine>& lines, int people) {
    if (lines.empty()) return;
    // The sums of every group first: a total that fails changes no line.
    struct Sums {
        size_t start, end;
        Money wei, weiP, genka, genkaP;
    };
    std::vector<Sums> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        const RecipeLine& l = lines[i];
        if (groups.empty() || l.RGRP != lines[groups.back().start].RGRP)
            groups.push_back({i, i, {}, {}, {}, {}});
        Sums& g = groups.back();
        g.end = i + 1;
        const ZaiInfo& z = l.Zai;
        // Cost is the line's KAKAKU times the servings, e.g. 120 for 3 people gives 360.
        const Money c = costOf(calc::MulCountChecked(l.KAKAKU, people), z);
        const float f = fueOf(z.FUE);
        // A seasoning line weighs nothing unless bit 0 of FLG is set; its cost still counts.
        const bool noWeight = IsAgi(z.BUNRUI) && !(l.FLG & 1);
        Money w;
        // A divisor of 0 weighs nothing for every price kind.
        if (!noWeight && z.WEI2 != 0) {
            // Weight is FUE*WEI*people*CNT/WEI2, rounded half up to 2 decimals. For example, WEI
            // 100, FUE 0.5 (taken as 1), 3 people, CNT 2 and WEI2 4 give 150.00.
            if (z.KTYPE == 0 || z.KTYPE == 2) {
                const float fw = f * z.WEI;
                w = weightOf(calc::IntHalfUpCyChecked(static_cast<double>(fw) * people * l.CNT / z.WEI2, 2),
                             z);
            } else if (z.KTYPE == 1) {
                w = weightOf(calc::IntHalfUpCyChecked(static_cast<double>(z.WEI) * z.TW.toDouble() * l.CNT *
                                                          f * people / z.WEI2,
                                                      2),
                             z);
            }
        }
        // KTYPE 1 lines go into the P totals as well as the overall ones, so each P sum is part of
        // its overall sum.
        if (z.KTYPE == 1) {
            addTo(g.genkaP, c, kCost, z);
            addTo(g.weiP, w, kWeight, z);
        }
        addTo(g.genka, c, kCost, z);
        addTo(g.wei, w, kWeight, z);
    }
    // Reached only when every line and total fitted, so the lines are written all or not at all.
    for (const Sums& g : groups)
        for (size_t j = g.start; j < g.end; ++j) {
            lines[j].GrpWei = g.wei;
            lines[j].GrpWeiP = g.weiP;
            lines[j].GrpGenka = g.genka;
            lines[j].GrpGenkaP = g.genkaP;
        }
}

} // namespace basFile

namespace basSub {

// Takes one value per run of equal RGRP, from the run's first line. That value is the line's SUMWF
// rounded to whole grams if set; otherwise it is GrpWei split over the servings. For example, 450
// over 4 gives 112.5, rounded half up to 113.
Money RecipeWeight(const std::vector<RecipeLine>& lines, int people) {
    if (lines.empty()) return Money();
    // A recipe always has at least one serving.
    const int p = people < 1 ? 1 : people;
    // Starting one above the first RGRP makes sure the first line is not skipped.
    int prev = lines[0].RGRP + 1;
    Money total;
    for (const RecipeLine& l : lines) {
        if (l.RGRP == prev) continue;
        const int b = l.Zai.BUNRUI;
        // Whether a group is left out depends only on the BUNRUI of its first line.
        if (!basFile::IsGohan(b) && !basFile::IsSheet(b) && !basFile::IsMiso(b)) {
            const std::optional<Money> w = !l.SUMWF.isZero()
                                               ? std::optional<Money>(calc::IntHalfUpCy(l.SUMWF, 0))
                                               : calc::IntHalfUpCyChecked(l.GrpWei.toDouble() / p, 0);
            const std::optional<Money> s = w ? calc::AddChecked(total, *w) : std::nullopt;
            if (!s) calc::TotalTooLarge(kWeight, QStringLiteral("献立「%1」の分量").arg(l.NAME));
            total = *s;
        }
        prev = l.RGRP;
    }
    return total;
}

// Unlike CalcGrpSum, this leaves weights unrounded, ignores CNT and takes cost from LineAmount. A
// record with WEI2 0 adds only to the overall cost, not to the P totals.
void SumLines(const std::vector<ZaiInfo>& recs, bool skipAgi, int people, Money& weight, Money& cost,
              Money& weightP, Money& costP) {
    // Summed apart and handed out at the end: a total that fails gives no
    // half sums.
    Money wt, ct, wpt, cpt;
    for (const ZaiInfo& z : recs) {
        const Money c = costOf(calc::MulCountChecked(LineAmount(z), people), z);
        Money w;
        if (z.WEI2 != 0) {
            const float f = fueOf(z.FUE);
            const bool skip = skipAgi && basFile::IsAgi(z.BUNRUI);
            if (z.KTYPE == 0 || z.KTYPE == 2) {
                if (!skip)
                    w = weightOf(Money::fromDoubleChecked(static_cast<double>(f * z.WEI) * people / z.WEI2),
                                 z);
            } else if (z.KTYPE == 1) {
                if (!skip)
                    w = weightOf(Money::fromDoubleChecked(static_cast<double>(z.WEI) * z.TW.toDouble() * f *
                                                          people / z.WEI2),
                                 z);
            }
            if (z.KTYPE == 1) {
                addTo(cpt, c, kCost, z);
                addTo(wpt, w, kWeight, z);
            }
        }
        addTo(ct, c, kCost, z);
        addTo(wt, w, kWeight, z);
    }
    weight = wt;
    cost = ct;
    weightP = wpt;
    costP = cpt;
}

// Sums, for one serving, the run from index whose lines share its RGRP. Seasoning weight counts
// only when bit 0 of the first line's FLG is set. batch is 10,000 divided by SUMWF if that is set,
// else by the summed weight, rounded half up: 250 g gives 40. An out-of-range index or a zero
// weight gives 0.
void DishScale(const std::vector<RecipeLine>& lines, int index, int& batch) {
    batch = 0;
    if (index < 0 || index >= static_cast<int>(lines.size())) return;
    const RecipeLine& first = lines[index];
    std::vector<ZaiInfo> recs;
    for (size_t i = index; i < lines.size() && lines[i].RGRP == first.RGRP; ++i)
        recs.push_back(lines[i].Zai);
    Money w, c, wp, cp;
    SumLines(recs, !(first.FLG & 1), 1, w, c, wp, cp);
    if (!first.SUMWF.isZero())
        batch = clampInt(calc::IntHalfUp(10000.0 / first.SUMWF.toDouble(), 0));
    else if (w.isZero())
        batch = 0;
    else
        batch = clampInt(calc::IntHalfUp(10000.0 / w.toDouble(), 0));
}

} // namespace basSub
