#include "widgets/scaledlayout.h"

#include "store/canvas.h"

#include <cmath>

namespace kv {

ScaledLayout::ScaledLayout(QSize designTwips) : designTwips_(designTwips) {}

void ScaledLayout::add(QWidget* control, const QRect& twips) {
    if (!control)
        return;
    Entry entry{control, twips, control->font(), control->testAttribute(Qt::WA_SetFont)};
    placeOne(entry, scale_ != 1.0);
    entries_.push_back(std::move(entry));
}

bool ScaledLayout::apply(QSize area) {
    const QSizeF design(twipsToPx(designTwips_.width()), twipsToPx(designTwips_.height()));
    const double scale = layoutScale(QSizeF(area), design);
    const bool changed = scale != scale_;
    scale_ = scale;
    const QSize used = twipsSize(designTwips_.width(), designTwips_.height(), scale_);
    origin_ = QPoint(std::max(0, (area.width() - used.width()) / 2),
                     std::max(0, (area.height() - used.height()) / 2));
    for (const Entry& entry : entries_)
        placeOne(entry, changed);
    return changed;
}

QRect ScaledLayout::place(const QRect& twips) const {
    return twipsRect(twips, scale_).translated(origin_);
}

void ScaledLayout::placeOne(const Entry& entry, bool fontToo) const {
    if (!entry.control)
        return;
    entry.control->setGeometry(place(entry.twips));
    if (!fontToo)
        return;
    // At the design size the control gets back exactly the font it had: its own, or none
    // of its own so that it inherits again. Above it, only the size is set on top of that.
    QFont font = entry.ownFont ? entry.font : QFont();
    if (scale_ != 1.0) {
        if (entry.font.pointSizeF() > 0)
            font.setPointSizeF(entry.font.pointSizeF() * scale_);
        else if (entry.font.pixelSize() > 0)
            font.setPixelSize(int(std::lround(entry.font.pixelSize() * scale_)));
    }
    entry.control->setFont(font);
}

} // namespace kv
