#pragma once
// Photos made on the spot for painting puzzles into: a rich scene (a sky gradient, hills, a
// crowd of objects of many shapes and colours, camera-like grain) and plain pictures with
// nothing to change (a wall, a sky). The same seed always gives the same photo.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace kvtest {

// Grain of about `amount` levels on every channel, as a camera leaves it.
inline void addGrain(QImage& image, int amount, quint32 seed) {
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = rng.bounded(2 * amount + 1) - amount;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
}

// A rich outdoor scene of `size` pixels: sky, hills, and some sixty objects (houses, trees,
// balls, flowers, boxes) in many colours, with shading and grain.
inline QImage richPhoto(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    // Where the hills dip below the sky's lower edge nothing else paints: a fixed colour
    // there, not whatever the memory held (which made the same seed give other photos).
    image.fill(QColor(200, 225, 235));
    QRandomGenerator rng(seed);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h * 0.45);
    sky.setColorAt(0, QColor::fromHsv(int(200 + rng.bounded(30)), 120, 235));
    sky.setColorAt(1, QColor::fromHsv(int(190 + rng.bounded(30)), 40, 250));
    p.fillRect(QRectF(0, 0, w, h * 0.45), sky);
    QLinearGradient ground(0, h * 0.4, 0, h);
    ground.setColorAt(0, QColor::fromHsv(int(90 + rng.bounded(30)), 150, 170));
    ground.setColorAt(1, QColor::fromHsv(int(70 + rng.bounded(30)), 170, 110));
    QPainterPath hills;
    hills.moveTo(0, h);
    for (int i = 0; i <= 16; ++i)
        hills.lineTo(w * i / 16.0, h * 0.42 + std::sin(i * 0.9 + seed) * h * 0.04);
    hills.lineTo(w, h);
    hills.closeSubpath();
    p.fillPath(hills, ground);
    const double unit = std::min(w, h) / 24.0;
    for (int i = 0; i < 110; ++i) {
        const double x = rng.bounded(w), y = h * 0.05 + rng.bounded(h * 0.9);
        const double s = unit * (0.6 + rng.bounded(1.4));
        const QColor colour =
            QColor::fromHsv(rng.bounded(360), 90 + rng.bounded(160), 80 + rng.bounded(170));
        QRadialGradient shade(QPointF(x - s * 0.3, y - s * 0.3), s * 1.4);
        shade.setColorAt(0, colour.lighter(140));
        shade.setColorAt(1, colour.darker(150));
        p.setPen(QPen(colour.darker(220), std::max(1.0, s / 14)));
        p.setBrush(shade);
        switch (rng.bounded(5)) {
        case 0: // a ball
            p.drawEllipse(QPointF(x, y), s * 0.6, s * 0.6);
            break;
        case 1: { // a house: walls, roof and a window
            p.drawRect(QRectF(x - s * 0.5, y - s * 0.3, s, s * 0.8));
            QPainterPath roof;
            roof.moveTo(x - s * 0.65, y - s * 0.3);
            roof.lineTo(x, y - s * 0.9);
            roof.lineTo(x + s * 0.65, y - s * 0.3);
            roof.closeSubpath();
            p.setBrush(QColor::fromHsv(rng.bounded(360), 200, 140));
            p.drawPath(roof);
            p.setBrush(QColor(250, 240, 160));
            p.drawRect(QRectF(x - s * 0.35, y - s * 0.1, s * 0.25, s * 0.25));
            break;
        }
        case 2: // a tree: trunk and crown
            p.setBrush(QColor(110, 70, 40));
            p.drawRect(QRectF(x - s * 0.08, y, s * 0.16, s * 0.7));
            p.setBrush(shade);
            p.drawEllipse(QPointF(x, y - s * 0.1), s * 0.45, s * 0.55);
            break;
        case 3: { // a flower: petals round a middle
            for (int k = 0; k < 6; ++k) {
                const double a = k * M_PI / 3;
                p.drawEllipse(QPointF(x + std::cos(a) * s * 0.3, y + std::sin(a) * s * 0.3),
                              s * 0.2, s * 0.2);
            }
            p.setBrush(QColor(250, 210, 40));
            p.drawEllipse(QPointF(x, y), s * 0.17, s * 0.17);
            break;
        }
        default: // a box, turned a little
            p.save();
            p.translate(x, y);
            p.rotate(rng.bounded(60) - 30);
            p.drawRect(QRectF(-s * 0.45, -s * 0.3, s * 0.9, s * 0.6));
            p.drawLine(QPointF(-s * 0.45, 0), QPointF(s * 0.45, 0));
            p.restore();
            break;
        }
    }
    p.end();
    addGrain(image, 4, seed + 1);
    return image;
}

// A plain picture: an even wall with a faint gradient and grain, nothing on it to change.
inline QImage plainWall(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wall(0, 0, size.width(), size.height());
    wall.setColorAt(0, QColor(214, 206, 190));
    wall.setColorAt(1, QColor(196, 188, 172));
    p.fillRect(image.rect(), wall);
    p.end();
    addGrain(image, 3, seed);
    return image;
}

// A blank sky: a blue gradient and grain.
inline QImage blankSky(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(60, 120, 210));
    sky.setColorAt(1, QColor(170, 205, 240));
    p.fillRect(image.rect(), sky);
    p.end();
    addGrain(image, 2, seed);
    return image;
}

} // namespace kvtest
