// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows are laid out in twips; Qt works in logical pixels and scales
// those for high-DPI screens itself, so 15 twips to a logical pixel keeps the
// geometry right at any scale.

#include <QRect>
#include <cmath>

namespace Twips {
inline constexpr int PerPixel = 15;

inline int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / PerPixel));
}
inline int fromPixels(int pixels)
{
    return pixels * PerPixel;
}
inline QRect rect(int left, int top, int width, int height)
{
    // Edges are converted, not sizes, so neighbours that touch in twips touch on screen.
    const int x = toPixels(left), y = toPixels(top);
    return QRect(x, y, toPixels(left + width) - x, toPixels(top + height) - y);
}
}
