#include "widgets/picturepanel.h"

#include "store/canvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

// The client area: shows the backing pixmap and turns mouse positions into twips.
class PanelCanvas : public QWidget {
  public:
    explicit PanelCanvas(PicturePanel* panel) : QWidget(panel), panel_(panel) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QPixmap& backing() {
        const qreal ratio = devicePixelRatioF();
        const QSize size = canvasSizePx() * ratio;
        if (pixmap_.isNull() || pixmap_.size() != size) {
            QPixmap fresh(size);
            fresh.setDevicePixelRatio(ratio);
            fresh.fill(palette().color(QPalette::Window));
            if (!pixmap_.isNull()) {
                QPainter painter(&fresh);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawPixmap(QRect(QPoint(0, 0), canvasSizePx()), pixmap_);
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
        if (!pixmap_.isNull())
            painter.drawPixmap(0, 0, pixmap_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position());
        emit panel_->mousePressed(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    // Qt's default turns a double-click into another press; here it is an event of its own.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position());
        emit panel_->mouseDoubleClicked(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position());
        emit panel_->mouseMoved(e->buttons(), e->modifiers(), float(t.x()), float(t.y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPointF t = pointToTwips(e->position());
        emit panel_->mouseReleased(e->button(), e->modifiers(), float(t.x()), float(t.y()));
    }

  private:
    PicturePanel* panel_;
};

PicturePanel::PicturePanel(QWidget* parent) : QFrame(parent), canvas_(new PanelCanvas(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    resize(canvasSizePx());
    canvas_->setGeometry(contentsRect());
}

QWidget* PicturePanel::canvas() const {
    return canvas_;
}

void PicturePanel::paintPicture(const QImage& picture) {
    paintPicture(picture, QRectF(picture.rect()),
                 QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips));
}

void PicturePanel::paintPicture(const QImage& picture, const QRectF& source,
                                const QRectF& targetTwips) {
    if (picture.isNull())
        return;
    QPixmap& backing = canvas_->backing();
    QPainter painter(&backing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(twipsToPx(targetTwips.left()), twipsToPx(targetTwips.top()),
                        twipsToPx(targetTwips.width()), twipsToPx(targetTwips.height()));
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
