#include "widgets/picturepanel.h"

#include "store/canvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
constexpr int kBorderWidth = 2; // logical pixels at the design size
}

// The client area: shows the backing pixmap and turns mouse positions into twips.
class PanelCanvas : public QWidget {
  public:
    explicit PanelCanvas(PicturePanel* panel) : QWidget(panel), panel_(panel) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The size the backing pixmap has at the current scale and ratio, in device pixels.
    QSize backingSize() const { return canvasDevicePixels(panel_->scale_, devicePixelRatioF()); }

    // The backing pixmap at the current scale and ratio. When either changed, what it held
    // is stretched over the new one, unless `keepContent` is false (the caller paints over
    // all of it).
    QPixmap& backing(bool keepContent = true) {
        const qreal ratio = devicePixelRatioF();
        const QSize size = backingSize();
        if (pixmap_.isNull() || pixmap_.size() != size) {
            QPixmap fresh(size);
            fresh.setDevicePixelRatio(ratio);
            fresh.fill(palette().color(QPalette::Window));
            if (!pixmap_.isNull() && keepContent) {
                QPainter painter(&fresh);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size) / ratio), pixmap_,
                                   QRectF(pixmap_.rect()));
            }
            pixmap_ = fresh;
        }
        return pixmap_;
    }

    // Canvas twips -> logical pixels of this widget, through the panel's view.
    QRectF toPx(const QRectF& twips) const {
        const QRectF v = canvasToView(twips, panel_->view_);
        const double scale = panel_->scale_;
        return QRectF(twipsToPx(v.left(), scale), twipsToPx(v.top(), scale),
                      twipsToPx(v.width(), scale), twipsToPx(v.height(), scale));
    }
    QPointF toTwips(QPointF px) const {
        return viewToCanvas(pointToTwips(px, panel_->scale_), panel_->view_);
    }

    // Shows `overview_` (what was painted at zoom 1) stretched through the view.
    void showOverview() {
        if (overview_.isNull())
            return;
        QPixmap& fresh = backing(false);
        fresh.fill(palette().color(QPalette::Window));
        QPainter painter(&fresh);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(toPx(QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips)), overview_,
                           QRectF(overview_.rect()));
    }

    QPixmap pixmap_;
    QPixmap overview_; // the whole canvas as last painted at zoom 1

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Window));
        if (pixmap_.isNull())
            return;
        if (pixmap_.size() == backingSize()) {
            painter.drawPixmap(0, 0, pixmap_);
            drawCrosshair(painter);
            return;
        }
        // The scale changed and nothing was painted since: show the old pixels stretched
        // (the window is being resized; the pictures follow at the new size).
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(backingSize()) / devicePixelRatioF()),
                           pixmap_, QRectF(pixmap_.rect()));
        drawCrosshair(painter);
    }
    void drawCrosshair(QPainter& painter) {
        if (!panel_->crosshair_)
            return;
        const double scale = panel_->scale_;
        const QPointF c = toPx(QRectF(*panel_->crosshair_, QSizeF())).topLeft();
        const double arm = 9 * scale, gap = 3 * scale;
        const QLineF lines[] = {{c.x() - arm, c.y(), c.x() - gap, c.y()},
                                {c.x() + gap, c.y(), c.x() + arm, c.y()},
                                {c.x(), c.y() - arm, c.x(), c.y() - gap},
                                {c.x(), c.y() + gap, c.x(), c.y() + arm}};
        // A dark edge around a light line shows on light and dark pictures alike.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 200), 3 * scale, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(lines, 4);
        painter.setPen(QPen(QColor(255, 255, 0), 1 * scale, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(lines, 4);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPointF t = toTwips(e->position());
        emit panel_->mousePressed(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    // Qt's default turns a double-click into another press; here it is an event of its own.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPointF t = toTwips(e->position());
        emit panel_->mouseDoubleClicked(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPointF t = toTwips(e->position());
        emit panel_->mouseMoved(e->buttons(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPointF t = toTwips(e->position());
        emit panel_->mouseReleased(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void wheelEvent(QWheelEvent* e) override {
        const QPointF t = toTwips(e->position());
        emit panel_->wheelTurned(e->angleDelta().y(), float(t.x()), float(t.y()));
        e->accept();
    }

  private:
    PicturePanel* panel_;
};

PicturePanel::PicturePanel(QWidget* parent) : QFrame(parent), canvas_(new PanelCanvas(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorderWidth);
    setFocusPolicy(Qt::StrongFocus);
    resize(canvasSizePx());
    canvas_->setGeometry(contentsRect());
}

QWidget* PicturePanel::canvas() const {
    return canvas_;
}

void PicturePanel::setScale(double scale) {
    if (scale == scale_ || !(scale > 0))
        return;
    scale_ = scale;
    setLineWidth(std::max(1, int(std::lround(kBorderWidth * scale))));
    canvas_->setGeometry(contentsRect());
    canvas_->update();
}

QSize PicturePanel::pictureSizeInDevicePixels() const {
    return canvasDevicePixels(scale_, canvas_->devicePixelRatioF());
}

void PicturePanel::setView(const CanvasView& view) {
    if (view == view_)
        return;
    // What zoom 1 showed is the picture to stretch while the zoomed one is on its way.
    if (view_ == CanvasView() && !canvas_->pixmap_.isNull())
        canvas_->overview_ = canvas_->pixmap_;
    view_ = view;
    canvas_->showOverview();
    canvas_->update();
}

void PicturePanel::setCrosshair(std::optional<QPointF> twips) {
    if (twips == crosshair_)
        return;
    crosshair_ = twips;
    canvas_->update();
}

void PicturePanel::paintPicture(const QImage& picture) {
    paintPicture(picture, QRectF(picture.rect()),
                 QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips));
}

void PicturePanel::paintPicture(const QImage& picture, const QRectF& source,
                                const QRectF& targetTwips) {
    if (picture.isNull())
        return;
    // A picture over all the view shows replaces all that was there.
    const bool wholeView = targetTwips.contains(visibleCanvas(view_));
    QPixmap& backing = canvas_->backing(!wholeView);
    QPainter painter(&backing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(canvas_->toPx(targetTwips), picture, source);
    painter.end();
    canvas_->update();
}

void PicturePanel::clearPicture() {
    canvas_->pixmap_ = QPixmap();
    canvas_->overview_ = QPixmap();
    canvas_->update();
}

QImage PicturePanel::painted() const {
    return canvas_->backing().toImage();
}

void PicturePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    canvas_->setGeometry(contentsRect());
}

} // namespace kv
