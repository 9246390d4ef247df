#pragma once
// Canvas units. Regions, shapes and panel coordinates are kept in twips; widgets are
// placed in logical pixels and pictures are stretched over the whole canvas. Every
// conversion between twips and logical pixels or picture pixels goes through this header,
// and so does the box type that sets are made of.
//
// The main window scales its whole layout by one factor when it is enlarged (1 at the
// design size). The functions taking `scale` place twips at that factor: one twip is
// scale / 15 logical pixels. Without it they work at the design size.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Logical pixels at `scale` -> twips (the exact inverse of twipsToPx).
constexpr double pxToTwips(double px, double scale = 1.0) {
    return px * kTwipsPerPixel / scale;
}
// Twips -> logical pixels at `scale`, unrounded.
constexpr double twipsToPx(double twips, double scale = 1.0) {
    return twips * scale / kTwipsPerPixel;
}
// Twips -> whole logical pixels at `scale`, rounded to the nearest pixel.
inline int twipsToPxRound(double twips, double scale = 1.0) {
    return static_cast<int>(std::lround(twipsToPx(twips, scale)));
}

// A rectangle given in twips (left, top, width, height) as whole logical pixels at
// `scale`. At the design size each value is rounded on its own (as the controls have
// always been placed); at a larger scale the right and bottom edges are rounded as edges,
// so that neighbouring controls keep their gaps and equal twips give equal pixels.
inline QRect twipsRect(double left, double top, double width, double height, double scale = 1.0) {
    if (scale == 1.0)
        return QRect(twipsToPxRound(left), twipsToPxRound(top), twipsToPxRound(width),
                     twipsToPxRound(height));
    const int x = twipsToPxRound(left, scale), y = twipsToPxRound(top, scale);
    return QRect(x, y, twipsToPxRound(left + width, scale) - x,
                 twipsToPxRound(top + height, scale) - y);
}
inline QRect twipsRect(const QRect& twips, double scale = 1.0) {
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height(), scale);
}
inline QSize twipsSize(double width, double height, double scale = 1.0) {
    return QSize(twipsToPxRound(width, scale), twipsToPxRound(height, scale));
}
// A logical-pixel point (for example a mouse position) at `scale` in twips.
inline QPointF pointToTwips(QPointF px, double scale = 1.0) {
    return QPointF(pxToTwips(px.x(), scale), pxToTwips(px.y(), scale));
}

// The canvas in logical pixels at `scale`: 449 x 457 at the design size.
inline QSize canvasSizePx(double scale = 1.0) {
    return twipsSize(kCanvasWidthTwips, kCanvasHeightTwips, scale);
}
// The canvas in device pixels at `scale` on a screen with `devicePixelRatio` device pixels
// per logical pixel: the size pictures are decoded at for a panel.
inline QSize canvasDevicePixels(double scale, double devicePixelRatio) {
    return QSize(
        static_cast<int>(std::lround(twipsToPx(kCanvasWidthTwips, scale) * devicePixelRatio)),
        static_cast<int>(std::lround(twipsToPx(kCanvasHeightTwips, scale) * devicePixelRatio)));
}

// The factor that scales a layout designed at `design` to fill `area` (any common unit):
// the smaller of the width and height ratios, never below 1, so that a window at or below
// its design size shows the layout as designed.
inline double layoutScale(QSizeF area, QSizeF design) {
    if (design.isEmpty())
        return 1.0;
    const double factor = std::min(area.width() / design.width(), area.height() / design.height());
    return factor > 1.0 ? factor : 1.0;
}

// A view of the canvas enlarged `zoom` times (1 shows all of it) whose top-left corner shows
// canvas point `origin` (twips). Points "in the view" are twips as a panel at zoom 1 would
// place them: (0, 0) is the panel's top-left corner whatever the zoom.
struct CanvasView {
    double zoom = 1.0;
    QPointF origin;
    bool operator==(const CanvasView&) const = default;
};
// A point of the view -> the canvas point shown there.
inline QPointF viewToCanvas(QPointF viewTwips, const CanvasView& view) {
    return view.origin + viewTwips / view.zoom;
}
// A canvas point -> where the view shows it (outside the panel when not shown).
inline QPointF canvasToView(QPointF canvasTwips, const CanvasView& view) {
    return (canvasTwips - view.origin) * view.zoom;
}
inline QRectF canvasToView(const QRectF& canvasTwips, const CanvasView& view) {
    return QRectF(canvasToView(canvasTwips.topLeft(), view), canvasTwips.size() * view.zoom);
}
// The part of the canvas the view shows, in canvas twips.
inline QRectF visibleCanvas(const CanvasView& view) {
    return QRectF(view.origin, QSizeF(kCanvasWidthTwips, kCanvasHeightTwips) / view.zoom);
}

// The pressable part of the canvas in logical pixels: 445 x 453.
inline QSize pressableSizePx() {
    return twipsSize(kPressableWidthTwips, kPressableHeightTwips);
}

// One box on the canvas, in twips: left, top, width and height.
template <typename T> struct TwipsBox {
    T left = 0;
    T top = 0;
    T width = 0;
    T height = 0;
    QRectF toRectF() const { return QRectF(left, top, width, height); }
    friend bool operator==(const TwipsBox&, const TwipsBox&) = default;
};
// A box of a set as the game reads it from a profile and the scene generator makes it:
// whole twips.
using Region = TwipsBox<std::int16_t>;
// A box as the maker draws and saves it: single precision, as it is stored.
using RegionTwips = TwipsBox<float>;

// Pictures cover the whole canvas whatever their pixel size: canvas point (x, y) in twips
// shows picture point (x * width / 6735, y * height / 6855).

// Picture pixels per twip, across (x) and down (y), of a picture of `picturePx` pixels.
inline QPointF picturePxPerTwip(QSize picturePx) {
    return QPointF(double(picturePx.width()) / kCanvasWidthTwips,
                   double(picturePx.height()) / kCanvasHeightTwips);
}

// How twipsToPicture gives a rectangle of picture pixels.
enum class PictureEdges {
    // Unrounded: left, top, width and height each scaled on their own (for painting a
    // part of a picture onto a panel rectangle).
    Exact,
    // The whole pixels that show any part of the rectangle: its left and right edges
    // (right = left + width, likewise down) scaled and rounded outward, then cut to the
    // picture (empty when nothing of it lies on the picture).
    Outward,
};

// The whole canvas, in twips.
inline QRectF wholeCanvas() {
    return QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips);
}

// The one mapping from canvas twips to picture pixels: the part of a picture of `picturePx`
// pixels that shows canvas rectangle `twips`, when the picture is stretched over canvas
// rectangle `pictureTwips` (the whole canvas, except for the part a zoomed view decodes).
// Empty when `pictureTwips` is.
inline QRectF twipsToPicture(const QRectF& twips, QSize picturePx,
                             PictureEdges edges = PictureEdges::Exact,
                             const QRectF& pictureTwips = wholeCanvas()) {
    if (pictureTwips.isEmpty())
        return {};
    const double sx = picturePx.width() / pictureTwips.width();
    const double sy = picturePx.height() / pictureTwips.height();
    const double left = twips.left() - pictureTwips.left();
    const double top = twips.top() - pictureTwips.top();
    if (edges == PictureEdges::Exact)
        return QRectF(left * sx, top * sy, twips.width() * sx, twips.height() * sy);
    const int x0 = int(std::floor(left * sx));
    const int y0 = int(std::floor(top * sy));
    const int x1 = int(std::ceil((left + twips.width()) * sx));
    const int y1 = int(std::ceil((top + twips.height()) * sy));
    return QRect(x0, y0, x1 - x0, y1 - y0).intersected(QRect(QPoint(0, 0), picturePx));
}

// The way back: the whole twips that cover `pixels` of a picture of `picturePx` pixels,
// the pixels' edges in twips rounded outward. Not cut to the canvas, so pixels beyond the
// picture's edge give twips beyond the canvas's.
inline QRect twipsOverPicture(const QRect& pixels, QSize picturePx) {
    const double sx = double(kCanvasWidthTwips) / picturePx.width();
    const double sy = double(kCanvasHeightTwips) / picturePx.height();
    const int left = int(std::floor(pixels.left() * sx));
    const int top = int(std::floor(pixels.top() * sy));
    const int right = int(std::ceil((pixels.right() + 1) * sx));
    const int bottom = int(std::ceil((pixels.bottom() + 1) * sy));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace kv
