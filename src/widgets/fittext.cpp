/*
 * Measures the wrapped text at falling font sizes and sets the label's font once, after the search
 * ends.
 */
#include "widgets/fittext.h"

#include <QFontMetricsF>
#include <QLabel>

#include <climits>

namespace kv {

void fitTextToLabel(QLabel* label, double minimumPointSize) {
    const QString text = label->text();
    label->setToolTip(text);
    QFont font = label->font();
    // pointSizeF is -1 for a font set in pixels; the search then starts at 9.
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    const int width = label->contentsRect().width();
    const int height = label->contentsRect().height();
    const auto fits = [&](double points) {
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        const QRectF needed =
            metrics.boundingRect(QRectF(0, 0, width, INT_MAX), Qt::TextWordWrap, text);
        return needed.height() <= height;
    };
    while (size > minimumPointSize && !fits(size))
        size -= 0.5;
    // Half steps can pass the minimum: 8.2 with a minimum of 7 can go down to 6.7, and 7 is used.
    font.setPointSizeF(std::max(size, minimumPointSize));
    label->setFont(font);
}

} // namespace kv
