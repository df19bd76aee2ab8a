#include "calc/GrpSum.h"

#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/SummaryGroups.h"

#include <cmath>
#include <limits>

namespace {

float fueOf(float fue) {
    return fue < 1 ? 1.0f : fue;
}

// Whole number of a double, clamped to 32 bits.
int clampInt(double d) {
    if (!std::isfinite(d)) return 0;
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

} // namespace

namespace basFile {

void CalcGrpSum(std::vector<RecipeLine>& lines, int people) {
    if (lines.empty()) return;
    Money wei, weiP, genka, genkaP;
    size_t start = 0;
    int grp = lines[0].RGRP;
    auto flush = [&](size_t end) {
        for (size_t j = start; j < end; ++j) {
            lines[j].GrpWei = wei;
            lines[j].GrpWeiP = weiP;
            lines[j].GrpGenka = genka;
            lines[j].GrpGenkaP = genkaP;
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const RecipeLine& l = lines[i];
        if (l.RGRP != grp) {
            flush(i);
            wei = weiP = genka = genkaP = Money();
            start = i;
            grp = l.RGRP;
        }
        const ZaiInfo& z = l.Zai;
        const Money c = calc::MulCount(l.KAKAKU, people);
        const float f = fueOf(z.FUE);
        const bool noWeight = IsAgi(z.BUNRUI) && !(l.FLG & 1);
        Money w;
        // A divisor of 0 weighs nothing for every price kind.
        if (!noWeight && z.WEI2 != 0) {
            if (z.KTYPE == 0 || z.KTYPE == 2) {
                const float fw = f * z.WEI;
                w = calc::IntHalfUpCy(static_cast<double>(fw) * people * l.CNT / z.WEI2, 2);
            } else if (z.KTYPE == 1) {
                w = calc::IntHalfUpCy(
                    static_cast<double>(z.WEI) * z.TW.toDouble() * l.CNT * f * people / z.WEI2, 2);
            }
        }
        if (z.KTYPE == 1) {
            genkaP += c;
            weiP += w;
        }
        genka += c;
        wei += w;
    }
    flush(lines.size());
}

} // namespace basFile

namespace basSub {

Money RecipeWeight(const std::vector<RecipeLine>& lines, int people) {
    if (lines.empty()) return Money();
    // A recipe always has at least one serving.
    const int p = people < 1 ? 1 : people;
    int prev = lines[0].RGRP + 1;
    Money total;
    for (const RecipeLine& l : lines) {
        if (l.RGRP == prev) continue;
        const int b = l.Zai.BUNRUI;
        if (!basFile::IsGohan(b) && !basFile::IsSheet(b) && !basFile::IsMiso(b)) {
            if (!l.SUMWF.isZero())
                total += calc::IntHalfUpCy(l.SUMWF, 0);
            else
                total += calc::IntHalfUpCy(l.GrpWei.toDouble() / p, 0);
        }
        prev = l.RGRP;
    }
    return total;
}

void SumLines(const std::vector<ZaiInfo>& recs, bool skipAgi, int people, Money& weight, Money& cost,
              Money& weightP, Money& costP) {
    weight = cost = weightP = costP = Money();
    for (const ZaiInfo& z : recs) {
        const Money c = calc::MulCount(LineAmount(z), people);
        Money w;
        if (z.WEI2 != 0) {
            const float f = fueOf(z.FUE);
            const bool skip = skipAgi && basFile::IsAgi(z.BUNRUI);
            if (z.KTYPE == 0 || z.KTYPE == 2) {
                if (!skip) w = Money::fromDouble(static_cast<double>(f * z.WEI) * people / z.WEI2);
            } else if (z.KTYPE == 1) {
                if (!skip)
                    w = Money::fromDouble(static_cast<double>(z.WEI) * z.TW.toDouble() * f * people / z.WEI2);
            }
            if (z.KTYPE == 1) {
                costP += c;
                weightP += w;
            }
        }
        cost += c;
        weight += w;
    }
}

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
