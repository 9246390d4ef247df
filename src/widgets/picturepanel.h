#pragma once
// A picture panel: a sunken frame whose client area keeps what is painted on it.
//
// The panel's outer size is the canvas (449 x 457 logical pixels); the client area starts
// inside the border, at canvas point (0, 0). Pictures are painted over the full canvas from
// the client origin, so their right and bottom edges lie under the border, as on the
// original panels. Painting goes into a backing pixmap at the screen's device pixel ratio,
// so it stays sharp on high-density screens and survives repaints.
//
// A panel can be shown larger than the canvas by a scale factor (its window grows): twips
// then map to scale / 15 logical pixels, both for painting and for mouse positions, and
// what was painted is stretched to the new size until it is painted again.
//
// A panel can also show part of the canvas enlarged (a CanvasView, store/canvas.h): painting
// targets and mouse positions stay in canvas twips and are mapped through the view. When the
// view changes, the panel shows what it held at zoom 1 stretched to the new view until it is
// painted again.

#include "store/canvas.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>

#include <optional>

namespace kv {

class PanelCanvas;

class PicturePanel : public QFrame {
    Q_OBJECT
  public:
    explicit PicturePanel(QWidget* parent = nullptr);

    // The client area; the container for shapes drawn over the panel.
    QWidget* canvas() const;

    // Shows the canvas at `scale` (1 at the design size): the border, the painted pictures
    // (shown stretched until painted again) and the mapping of mouse positions follow. The caller
    // sets the panel's geometry to match.
    void setScale(double scale);
    double scale() const { return scale_; }
    // The size, in device pixels, pictures for the full canvas are best decoded at now.
    QSize pictureSizeInDevicePixels() const;

    // Shows the canvas through `view` (zoom 1 at origin 0, 0 shows all of it, as at start).
    // What was painted at zoom 1 is shown stretched to the new view until painted again.
    void setView(const CanvasView& view);
    const CanvasView& view() const { return view_; }

    // A crosshair at canvas point `twips` (keyboard play), or none.
    void setCrosshair(std::optional<QPointF> twips);
    std::optional<QPointF> crosshair() const { return crosshair_; }

    // Paints the whole picture stretched over the full canvas (6735 x 6855 twips).
    void paintPicture(const QImage& picture);
    // Paints the part `source` of the picture (in the picture's pixels) stretched onto
    // `targetTwips` (canvas twips), where the view shows them. A target that covers all the
    // view shows replaces everything painted.
    void paintPicture(const QImage& picture, const QRectF& source, const QRectF& targetTwips);
    // Forgets everything painted.
    void clearPicture();
    // What has been painted, at the backing pixmap's resolution (canvas size x scale x
    // device pixel ratio).
    QImage painted() const;

  signals:
    // Mouse events on the client area, with the point in canvas twips. The second press of
    // a double-click is reported by mouseDoubleClicked alone, not by mousePressed.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);
    void mouseDoubleClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x,
                            float y);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);
    // The mouse wheel turned by `angle` (120 a notch, positive away from the user) over
    // canvas point (x, y).
    void wheelTurned(int angle, float x, float y);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class PanelCanvas;
    PanelCanvas* canvas_;
    double scale_ = 1.0;
    CanvasView view_;
    std::optional<QPointF> crosshair_;
};

} // namespace kv
