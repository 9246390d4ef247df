#pragma once
// Outline shapes drawn over a panel, and indexed sets of them.

#include "store/canvas.h"

#include <QColor>
#include <QWidget>

#include <map>

namespace kv {

// An outline rectangle or circle over its container. Geometry is kept in canvas twips
// (single precision, as stored); the widget shows it at the nearest logical pixels at its
// scale (1 at the design size; the outline grows with the scale too). A
// circle is the largest circle that fits the rectangle, centred in it. Shapes never take
// mouse input: presses go to the container beneath.
class Shape : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { Rectangle, Circle };
    struct Style {
        Kind kind = Kind::Rectangle;
        QColor color = Qt::red;
        int outlineWidth = 1; // logical pixels at the design size
    };

    Shape(QWidget* container, const Style& style);

    const Style& style() const { return style_; }

    // Sets the rectangle in twips. A negative width or height shows as nothing.
    void moveTo(float left, float top, float width, float height);
    float leftTwips() const { return left_; }
    float topTwips() const { return top_; }
    float widthTwips() const { return width_; }
    float heightTwips() const { return height_; }

    // Shows the same twips at `scale` logical pixels per 15 twips (1 at the design size).
    void setScale(double scale);
    double scale() const { return scale_; }
    // Shows the same twips through `view` (a zoomed part of the canvas; store/canvas.h).
    void setView(const CanvasView& view);
    const CanvasView& view() const { return view_; }

    // Puts the shape above its siblings.
    void bringToFront() { raise(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void place();

    Style style_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    double scale_ = 1.0;
    CanvasView view_;
};

// An indexed set of shapes in one container. Element 0 exists from the start and can't be
// removed; a new element is a hidden copy of element 0's current style, rectangle and
// scale.
// The set owns nothing itself: shapes are children of the container.
class ShapeSet {
  public:
    ShapeSet(QWidget* container, const Shape::Style& style, float left, float top, float width,
             float height);

    // Creates element `index` (>= 1). Returns nullptr, changing nothing, when it exists
    // already or the index is negative.
    Shape* create(int index);
    // Removes element `index`. Returns false for element 0 and for a missing element.
    bool remove(int index);
    // The element at `index`, or nullptr when there is none.
    Shape* at(int index) const;
    // The number of elements that exist.
    int count() const { return static_cast<int>(shapes_.size()); }
    // Sets the scale of every element (see Shape::setScale).
    void setScale(double scale);
    // Sets the view of every element (see Shape::setView).
    void setView(const CanvasView& view);

  private:
    QWidget* container_;
    std::map<int, Shape*> shapes_;
};

} // namespace kv
