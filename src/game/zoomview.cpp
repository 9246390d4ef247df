/*
 * Computes new views of the canvas from old ones. The zooming and panning functions return a
 * changed copy and finish in clampView, so their results stay inside the canvas. clipForView then
 * turns a view into the picture part to decode.
 */
#include "game/zoomview.h"

#include <algorithm>
#include <cmath>

namespace kv {

CanvasView clampView(CanvasView view) {
    if (!(view.zoom >= kMinZoom)) // also NaN
        view.zoom = kMinZoom;
    view.zoom = std::min(view.zoom, kMaxZoom);
    // The zoom has to be settled first, because the visible size and with it the furthest origin
    // depend on it.
    const QSizeF shown = visibleCanvas(view).size();
    view.origin.setX(std::clamp(view.origin.x(), 0.0, kCanvasWidthTwips - shown.width()));
    view.origin.setY(std::clamp(view.origin.y(), 0.0, kCanvasHeightTwips - shown.height()));
    return view;
}

CanvasView zoomAround(const CanvasView& view, double factor, QPointF anchor) {
    const QPointF where = canvasToView(anchor, view);
    CanvasView zoomed = view;
    zoomed.zoom = std::clamp(view.zoom * factor, kMinZoom, kMaxZoom);
    // Solves for the origin that puts the anchor back at `where`. From origin 0 and zoom 1,
    // doubling around x = 1000 gives 1000 - 1000 / 2 = 500, and (1000 - 500) * 2 is 1000 again.
    zoomed.origin = anchor - where / zoomed.zoom;
    return clampView(zoomed);
}

double zoomFactor(double notches) {
    // Two notches give 1.5625 and minus one gives 0.8, so equal steps in and out cancel unless a
    // limit was hit.
    return std::pow(kZoomStep, notches);
}

CanvasView panBy(const CanvasView& view, QPointF deltaTwips) {
    CanvasView moved = view;
    moved.origin += deltaTwips;
    return clampView(moved);
}

CanvasView showPoint(const CanvasView& view, QPointF point, double margin) {
    const QRectF shown = visibleCanvas(view);
    // Capped at half the view, or the two limits would cross and no position could satisfy both.
    const double m = std::min({margin, shown.width() / 2, shown.height() / 2});
    QPointF delta;
    if (point.x() < shown.left() + m)
        delta.setX(point.x() - (shown.left() + m));
    else if (point.x() > shown.right() - m)
        delta.setX(point.x() - (shown.right() - m));
    if (point.y() < shown.top() + m)
        delta.setY(point.y() - (shown.top() + m));
    else if (point.y() > shown.bottom() - m)
        delta.setY(point.y() - (shown.bottom() - m));
    return panBy(view, delta);
}

ViewClip clipForView(QSize natural, const CanvasView& view, QSize viewPixels) {
    const QRectF whole = wholeCanvas();
    const QRectF shown = visibleCanvas(view);
    if (natural.isEmpty() || viewPixels.isEmpty() || shown.contains(whole))
        return ViewClip{QRect(), viewPixels, whole};
    // The picture's whole pixels under the view, and the canvas part they show.
    const QRect under = twipsToPicture(shown, natural, PictureEdges::Outward).toRect();
    // At least one pixel each way, since an empty source would mean the whole picture.
    const QRect source(under.topLeft(), under.size().expandedTo(QSize(1, 1)));
    const double px = double(natural.width()) / kCanvasWidthTwips;
    const double py = double(natural.height()) / kCanvasHeightTwips;
    const QRectF twips(source.left() / px, source.top() / py, source.width() / px,
                       source.height() / py);
    // Device pixels per twip of the view.
    const double dx = viewPixels.width() / shown.width();
    const double dy = viewPixels.height() / shown.height();
    // Rounding outward can make the source cover more than the view, so the size grows with it: a
    // part 1% wider than an 800 pixel view is decoded 808 wide.
    const QSize pixels(std::max(1, int(std::lround(twips.width() * dx))),
                       std::max(1, int(std::lround(twips.height() * dy))));
    return ViewClip{source, pixels, twips};
}

} // namespace kv
