#include "widgets/picturepanel.h"

#include "store/canvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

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

    QPixmap pixmap_;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Window));
        if (pixmap_.isNull())
            return;
        if (pixmap_.size() == backingSize()) {
            painter.drawPixmap(0, 0, pixmap_);
            return;
        }
        // The scale changed and nothing was painted since: show the old pixels stretched
        // (the window is being resized; the pictures follow at the new size).
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(backingSize()) / devicePixelRatioF()),
                           pixmap_, QRectF(pixmap_.rect()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position(), panel_->scale_);
        emit panel_->mousePressed(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    // Qt's default turns a double-click into another press; here it is an event of its own.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position(), panel_->scale_);
        emit panel_->mouseDoubleClicked(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position(), panel_->scale_);
        emit panel_->mouseMoved(e->buttons(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position(), panel_->scale_);
        emit panel_->mouseReleased(e->button(), e->modifiers(), float(t.x()), float(t.y()));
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

void PicturePanel::paintPicture(const QImage& picture) {
    paintPicture(picture, QRectF(picture.rect()),
                 QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips));
}

void PicturePanel::paintPicture(const QImage& picture, const QRectF& source,
                                const QRectF& targetTwips) {
    if (picture.isNull())
        return;
    // A picture over the whole canvas replaces all that was there.
    const bool wholeCanvas =
        targetTwips.contains(QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips));
    QPixmap& backing = canvas_->backing(!wholeCanvas);
    QPainter painter(&backing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = scale_;
    const QRectF target(twipsToPx(targetTwips.left(), scale), twipsToPx(targetTwips.top(), scale),
                        twipsToPx(targetTwips.width(), scale),
                        twipsToPx(targetTwips.height(), scale));
    painter.drawImage(target, picture, source);
    painter.end();
    canvas_->update();
}

void PicturePanel::clearPicture() {
    canvas_->pixmap_ = QPixmap();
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
