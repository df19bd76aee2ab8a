#pragma once
// The layout files of the master lists and of the dish card on the grid: what
// each holds and what the documents need of it.
#include <QString>

namespace ListLayouts {

// Column files: records (one per column) and the room the columns share on
// the paper between the 10 mm margins.
struct ColumnFile {
    const char* name;
    int columns;
    int roomMm;
};
inline constexpr ColumnFile kZp1{"zp1.fmt", 21, 400};  // ingredient master data, A3 landscape
inline constexpr ColumnFile kZp2{"zp2.fmt", 20, 400};  // ingredient nutrients, A3 landscape
inline constexpr ColumnFile kKpl1{"kpl1.fmt", 4, 190}; // dish master, A4 portrait

// The dish card's grid: X0 to X26 and Y0 to Y27 on A4 portrait.
inline const QString kCardGrid = QStringLiteral("kp1.fmt");
inline constexpr int kCardNeedX = 27;
inline constexpr int kCardNeedY = 28;

} // namespace ListLayouts
