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

// The part of the canvas a press can reach: the client area inside the panel's 2-pixel
// frame, 445 x 453 logical pixels from the canvas origin. The picture still covers the whole
// canvas; its last columns and rows lie under the frame.
inline constexpr int kPanelFramePx = 2;
inline constexpr int kPressableWidthTwips = kCanvasWidthTwips - 2 * kPanelFramePx * kTwipsPerPixel;
inline constexpr int kPressableHeightTwips =
    kCanvasHeightTwips - 2 * kPanelFramePx * kTwipsPerPixel;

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

// The pressable part of the canvas in logical pixels: 445 x 453.
inline QSize pressableSizePx() {
    return twipsSize(kPressableWidthTwips, kPressableHeightTwips);
}

} // namespace kv
