/*
 * Passes style metrics through from the wrapped style, multiplying check-box and radio-button
 * indicator sizes and label gaps by the current scale.
 */
#include "widgets/scaledstyle.h"

#include <cmath>

namespace kv {

ScaledIndicatorStyle::ScaledIndicatorStyle(QObject* parent) {
    setParent(parent);
}

int ScaledIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                      const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        // Rounds to the nearest pixel: 13 at scale 1.5 is 19.5, giving 20.
        return int(std::lround(base * scale_));
    default:
        return base;
    }
}

} // namespace kv
