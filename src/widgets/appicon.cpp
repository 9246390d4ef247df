/*
 * Paints the icon with vector shapes in a fixed 64 x 64 coordinate space, so one set of
 * coordinates serves each pixel size. Drawing order is stacking order: both cards go down first,
 * then the ring, then the glass over them. appIcon repeats the whole drawing once per size instead
 * of shrinking one large image.
 */
#include "widgets/appicon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kv {

QImage appIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the shapes leave part of the square uncovered.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // Two picture cards side by side, the right one with a red-circled difference,
    // and a magnifying glass over them.
    auto card = [&](QRectF r, bool altered) {
        QLinearGradient sky(r.topLeft(), r.bottomLeft());
        sky.setColorAt(0, QColor(0x7c, 0xc4, 0xf5));
        sky.setColorAt(1, QColor(0xd8, 0xf0, 0xff));
        p.setPen(QPen(QColor(0x2b, 0x3a, 0x55), 1.5));
        p.setBrush(sky);
        p.drawRoundedRect(r, 3, 3);
        QPainterPath hill;
        hill.moveTo(r.left() + 1, r.bottom() - 1);
        hill.quadTo(r.center().x(), r.top() + r.height() * 0.35, r.right() - 1, r.bottom() - 1);
        hill.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4c, 0xaf, 0x50));
        p.drawPath(hill);
        p.setBrush(altered ? QColor(0xff, 0x98, 0x00) : QColor(0xff, 0xeb, 0x3b));
        p.drawEllipse(QPointF(r.left() + r.width() * 0.7, r.top() + r.height() * 0.28), 4, 4);
    };
    card(QRectF(3, 12, 27, 36), false);
    card(QRectF(34, 12, 27, 36), true);
    p.setPen(QPen(QColor(0xe5, 0x39, 0x35), 2));
    p.setBrush(Qt::NoBrush);
    // Uses the same 0.7 and 0.28 fractions as the dot in card, so the ring is centred on the right
    // card's dot at (52.9, 22.08).
    p.drawEllipse(QPointF(34 + 27 * 0.7, 12 + 36 * 0.28), 7, 7);

    // Magnifying glass.
    p.setPen(QPen(QColor(0x3e, 0x27, 0x23), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(40, 50), QPointF(54, 61));
    p.setPen(QPen(QColor(0x37, 0x47, 0x4f), 3.5));
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(QPointF(33, 43), 10, 10);
    p.end();
    return image;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}

} // namespace kv
