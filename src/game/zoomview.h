#pragma once
// Zooming into both game panels together, without any widget: how far, around which point,
// panning, and which part of a picture to decode so that the zoomed view stays sharp. The
// view itself (CanvasView) and its mapping of points are in store/canvas.h.

#include "store/canvas.h"

#include <QRect>
#include <QRectF>
#include <QSize>

namespace kv {

inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 4.0;
// One notch of the mouse wheel, or one press of "+" or "-", zooms by this factor.
inline constexpr double kZoomStep = 1.25;
// The wheel's angle for one notch (QWheelEvent::angleDelta).
inline constexpr int kWheelNotch = 120;

// `view` with its zoom within 1 .. 4 and its origin moved as little as needed for the view
// to lie inside the canvas: a view never shows anything beyond the picture.
CanvasView clampView(CanvasView view);
// `view` zoomed `factor` times (then clamped) so that canvas point `anchor` stays where
// the view shows it (when the edge of the canvas allows).
CanvasView zoomAround(const CanvasView& view, double factor, QPointF anchor);
// The factor of `notches` wheel notches or key presses: 1.25 per notch, below 1 for
// negative ones.
double zoomFactor(double notches);
// `view` moved by `deltaTwips` canvas twips (then clamped).
CanvasView panBy(const CanvasView& view, QPointF deltaTwips);
// `view` moved as little as needed for canvas point `point` to lie at least `margin` twips
// (of the canvas) inside it.
CanvasView showPoint(const CanvasView& view, QPointF point, double margin);

// The part of a picture to decode for a view, and at which size.
struct ViewClip {
    QRect source;       // the picture's pixels (whole pixels around the view); empty: all
    QSize pixels;       // the size to decode them at
    QRectF canvasTwips; // the canvas those pixels cover
};
// For a picture of `natural` pixels that covers the whole canvas, shown in `view` on a
// panel of `viewPixels` device pixels: the whole picture pixels under the visible part
// (rounded outward) and the size that gives them the view's resolution. At zoom 1 that is
// the whole picture at `viewPixels`.
ViewClip clipForView(QSize natural, const CanvasView& view, QSize viewPixels);

} // namespace kv
