#pragma once
// The windows are laid out in twips; 15 twips make one pixel, rounded.
#include <QRect>

namespace basSub {

constexpr int Px(int twips) {
    return (twips + 7) / 15;
}

constexpr QRect PxRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

} // namespace basSub
