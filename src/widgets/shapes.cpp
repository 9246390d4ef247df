/*
 * Draws outline rectangles and circles as see-through child widgets and keeps them in an indexed
 * set. A change of rectangle, scale or view ends in place(), which works out the pixel geometry
 * afresh from the stored twips, so rounding doesn't build up. Painting then starts from the
 * widget's own pixel size.
 */
#include "widgets/shapes.h"

#include "store/canvas.h"

#include <QPainter>

namespace kv {

Shape::Shape(QWidget* container, const Style& style) : QWidget(container), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::moveTo(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    place();
}

void Shape::setScale(double scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    place();
}

void Shape::setView(const CanvasView& view) {
    if (view == view_)
        return;
    view_ = view;
    place();
}

void Shape::place() {
    // Clamps a negative size to zero for the geometry only; the stored value keeps its sign, and
    // paintEvent tests that.
    const QRectF shown =
        canvasToView(QRectF(left_, top_, std::max(0.0f, width_), std::max(0.0f, height_)), view_);
    setGeometry(twipsRect(shown.left(), shown.top(), shown.width(), shown.height(), scale_));
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    if (width_ <= 0 || height_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, style_.kind == Kind::Circle);
    QPen pen(style_.color);
    const qreal outline = style_.outlineWidth * scale_;
    pen.setWidthF(outline);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline lies inside the rectangle.
    const qreal inset = outline / 2.0;
    // A pen is centred on its path, so half its width comes off every side: a 3-pixel outline is
    // inset by 1.5.
    QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (style_.kind == Kind::Rectangle) {
        painter.drawRect(box);
        return;
    }
    // In a box of 80 by 50 the circle is 50 across, with 15 free on the left and right.
    const qreal side = std::min(box.width(), box.height());
    QRectF circle(0, 0, side, side);
    circle.moveCenter(box.center());
    painter.drawEllipse(circle);
}

ShapeSet::ShapeSet(QWidget* container, const Shape::Style& style, float left, float top,
                   float width, float height)
    : container_(container) {
    auto* first = new Shape(container, style);
    first->moveTo(left, top, width, height);
    first->hide();
    shapes_[0] = first;
}

Shape* ShapeSet::create(int index) {
    if (index < 0 || shapes_.count(index))
        return nullptr;
    // Element 0 is made in the constructor and remove() refuses it, so at(0) finds it.
    const Shape* first = shapes_.at(0);
    auto* shape = new Shape(container_, first->style());
    shape->setScale(first->scale());
    shape->setView(first->view());
    shape->moveTo(first->leftTwips(), first->topTwips(), first->widthTwips(), first->heightTwips());
    shape->hide();
    shapes_[index] = shape;
    return shape;
}

bool ShapeSet::remove(int index) {
    if (index == 0)
        return false;
    const auto it = shapes_.find(index);
    if (it == shapes_.end())
        return false;
    // Deleting a child widget also takes it off its parent's list, so the container won't delete
    // it again. Pointers to it from create() or at() are dead from here on.
    delete it->second;
    shapes_.erase(it);
    return true;
}

void ShapeSet::setScale(double scale) {
    for (const auto& [index, shape] : shapes_)
        shape->setScale(scale);
}

void ShapeSet::setView(const CanvasView& view) {
    for (const auto& [index, shape] : shapes_)
        shape->setView(view);
}

Shape* ShapeSet::at(int index) const {
    const auto it = shapes_.find(index);
    return it == shapes_.end() ? nullptr : it->second;
}

} // namespace kv
