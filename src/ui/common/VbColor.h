#pragma once
// Stored colours: red in the low byte, then green, then blue; a value with the
// high bit set names a system colour (0x80000005 window background,
// 0x80000008 window text, 0x8000000F button face).
#include <QColor>
#include <QPalette>

namespace basSub {

inline QColor ToQColor(int vb, const QPalette& pal = QPalette()) {
    const auto u = static_cast<unsigned>(vb);
    if (u & 0x80000000u) {
        switch (u & 0xFFu) {
        case 0x05:
            return pal.color(QPalette::Base);
        case 0x08:
            return pal.color(QPalette::Text);
        case 0x0F:
            return pal.color(QPalette::Button);
        case 0x12:
            return pal.color(QPalette::ButtonText);
        default:
            return pal.color(QPalette::Window);
        }
    }
    return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

} // namespace basSub
