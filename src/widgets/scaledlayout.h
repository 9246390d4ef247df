#pragma once
// A window layout given in twips that grows with its window: every control is registered
// once with its design rectangle, and one call places them all at one scale factor,
// centred in the window.

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace kv {

class ScaledLayout {
  public:
    // `designTwips` is the size of the area the rectangles are given in (the window's
    // client area at its design size).
    explicit ScaledLayout(QSize designTwips);

    // Registers `control` with its design rectangle `twips` (left, top, width, height,
    // relative to the design area) and places it at the current scale. The control's font
    // at this moment is its design font; it grows with the scale too. The control stays
    // owned by its parent; a deleted control is skipped.
    void add(QWidget* control, const QRect& twips);

    // Lays every control out for a window of `area` logical pixels: the scale is the
    // smaller of the width and height ratios to the design size, never below 1, and the
    // design area is centred in any extra space (at or below the design size it stays at the
    // window's top-left corner). Returns true when the scale changed.
    bool apply(QSize area);

    // The current scale factor (1 at the design size).
    double scale() const { return scale_; }
    // Where the top-left corner of the design area is in the window, in logical pixels.
    QPoint origin() const { return origin_; }
    // A rectangle of the design area, in twips, in window pixels at the current layout.
    QRect place(const QRect& twips) const;

  private:
    struct Entry {
        QPointer<QWidget> control;
        QRect twips;
        QFont font;   // the design font
        bool ownFont; // set on the control itself, not inherited from its parent
    };
    void placeOne(const Entry& entry, bool fontToo) const;

    QSize designTwips_;
    double scale_ = 1.0;
    QPoint origin_;
    std::vector<Entry> entries_;
};

} // namespace kv
