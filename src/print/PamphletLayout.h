#pragma once
// Measures of the weekly pamphlet shared by the window and the layout checks.
#include <QString>

namespace Pamphlet {

inline const QString kLayoutFile = QStringLiteral("pf1.fmt");
// Entries the pamphlet addresses in the file's one pair: X(0) to X(6) and
// Y(0) to Y(8) (Y(5) is the step from day to day, Y(6) the calorie offset).
inline constexpr int kNeedX = 7;
inline constexpr int kNeedY = 9;
// A5 landscape, in millimetres.
inline constexpr int kPaperWidthMm = 210;
inline constexpr int kPaperHeightMm = 148;
// Height of the day, name and calorie text boxes.
inline constexpr int kTextBoxMm = 10;
// Largest sizes of the fitted texts, in points.
inline constexpr double kTitleMaxPt = 16;
inline constexpr double kRangeMaxPt = 10.5;
inline constexpr double kNameMaxPt = 10.5;
inline constexpr double kDayPt = 9;

} // namespace Pamphlet
