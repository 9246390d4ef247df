#pragma once
// Canvas units. Regions, shapes and panel coordinates are kept in twips; widgets are
// placed in logical pixels. Every conversion between the two goes through this header.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cmath>

namespace kv {

inline constexpr int kTwipsPerPixel = 15;

// The shared drawing area of the maker and of both game panels, in twips.
inline constexpr int kCanvasWidthTwips = 6735;
inline constexpr int kCanvasHeightTwips = 6855;

// Logical pixels -> twips (exact).
constexpr double pxToTwips(double px) {
    return px * kTwipsPerPixel;
}
// Twips -> logical pixels, unrounded.
constexpr double twipsToPx(double twips) {
    return twips / kTwipsPerPixel;
}
// Twips -> whole logical pixels, rounded to the nearest pixel.
inline int twipsToPxRound(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// A rectangle given in twips (left, top, width, height) as whole logical pixels.
inline QRect twipsRect(double left, double top, double width, double height) {
    return QRect(twipsToPxRound(left), twipsToPxRound(top), twipsToPxRound(width),
                 twipsToPxRound(height));
}
inline QSize twipsSize(double width, double height) {
    return QSize(twipsToPxRound(width), twipsToPxRound(height));
}
// A logical-pixel point (for example a mouse position) in twips.
inline QPointF pointToTwips(QPointF px) {
    return QPointF(pxToTwips(px.x()), pxToTwips(px.y()));
}

// The canvas in logical pixels: 449 x 457.
inline QSize canvasSizePx() {
    return twipsSize(kCanvasWidthTwips, kCanvasHeightTwips);
}

} // namespace kv
