#pragma once
// Measures of the recipe sheet shared by the sheet and the layout checks.
#include <QString>

namespace RecipeSheet {

inline const QString kLayoutFile = QStringLiteral("rp1.fmt");
// Entries each paper type addresses in its pair of the layout file.
inline constexpr int kNeedX[4] = {23, 23, 23, 29};
inline constexpr int kNeedY[4] = {22, 22, 22, 20};
// Paper width in millimetres, as oriented.
inline constexpr int kPaperWidthMm[4] = {297, 257, 210, 297};
inline constexpr int kPaperHeightMm[4] = {420, 364, 297, 210};

// Cost box size in millimetres.
inline constexpr int kGenkaW = 88;
inline constexpr int kGenkaH = 62;

// Room kept between a nutrient value and its column's left rule.
inline constexpr double kStripValueGapMm = 0.5;

// Column width of the 17-column nutrition strip in millimetres: 14 on B4,
// 15 otherwise, narrowed (to 0.1 mm) where the strip would pass the paper
// width minus 10 mm.
inline double StripColumnMm(int paperType, int x4Mm) {
    const int w = paperType == 1 ? 14 : 15;
    const int room = kPaperWidthMm[paperType] - 10 - x4Mm;
    if (x4Mm + 17 * w <= kPaperWidthMm[paperType] - 10) return w;
    if (room <= 0) return 0;
    // Tenths of a millimetre, rounded down so the strip stays inside.
    return static_cast<double>((room * 10) / 17) / 10.0;
}

} // namespace RecipeSheet
