#include "game/zoomview.h"

#include <algorithm>
#include <cmath>

namespace kv {

CanvasView clampView(CanvasView view) {
    if (!(view.zoom >= kMinZoom)) // also NaN
        view.zoom = kMinZoom;
    view.zoom = std::min(view.zoom, kMaxZoom);
    const QSizeF shown = visibleCanvas(view).size();
    view.origin.setX(std::clamp(view.origin.x(), 0.0, kCanvasWidthTwips - shown.width()));
    view.origin.setY(std::clamp(view.origin.y(), 0.0, kCanvasHeightTwips - shown.height()));
    return view;
}

CanvasView zoomAround(const CanvasView& view, double factor, QPointF anchor) {
    const QPointF where = canvasToView(anchor, view);
    CanvasView zoomed = view;
    zoomed.zoom = std::clamp(view.zoom * factor, kMinZoom, kMaxZoom);
    zoomed.origin = anchor - where / zoomed.zoom;
    return clampView(zoomed);
}

double zoomFactor(double notches) {
    return std::pow(kZoomStep, notches);
}

CanvasView panBy(const CanvasView& view, QPointF deltaTwips) {
    CanvasView moved = view;
    moved.origin += deltaTwips;
    return clampView(moved);
}

CanvasView showPoint(const CanvasView& view, QPointF point, double margin) {
    const QRectF shown = visibleCanvas(view);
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
    const QRectF whole(0, 0, kCanvasWidthTwips, kCanvasHeightTwips);
    const QRectF shown = visibleCanvas(view);
    if (natural.isEmpty() || viewPixels.isEmpty() || shown.contains(whole))
        return ViewClip{QRect(), viewPixels, whole};
    // Picture pixels per twip, and device pixels per twip of the view.
    const double px = double(natural.width()) / kCanvasWidthTwips;
    const double py = double(natural.height()) / kCanvasHeightTwips;
    const double dx = viewPixels.width() / shown.width();
    const double dy = viewPixels.height() / shown.height();
    const int left = std::max(0, int(std::floor(shown.left() * px)));
    const int top = std::max(0, int(std::floor(shown.top() * py)));
    const int right = std::min(natural.width(), int(std::ceil(shown.right() * px)));
    const int bottom = std::min(natural.height(), int(std::ceil(shown.bottom() * py)));
    const QRect source(left, top, std::max(1, right - left), std::max(1, bottom - top));
    const QRectF twips(source.left() / px, source.top() / py, source.width() / px,
                       source.height() / py);
    const QSize pixels(std::max(1, int(std::lround(twips.width() * dx))),
                       std::max(1, int(std::lround(twips.height() * dy))));
    return ViewClip{source, pixels, twips};
}

} // namespace kv
