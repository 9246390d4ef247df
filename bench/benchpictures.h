#pragma once
// Camera-sized pictures for the benchmarks: gradients, shapes and fine grain, so that a JPEG
// of them holds detail like a photo. Header only; each benchmark draws its own changes.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace kvbench {

inline constexpr int kCameraWidth = 4000;
inline constexpr int kCameraHeight = 3000;

// Paints a sky gradient and 400 coloured discs over the whole camera-sized picture, with
// `random` (the same seed gives the same scene).
inline void paintBusyScene(QPainter& p, QRandomGenerator& random) {
    QLinearGradient sky(0, 0, 0, kCameraHeight);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(230, 200, 150));
    p.fillRect(0, 0, kCameraWidth, kCameraHeight, sky);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(120), 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(random.bounded(kCameraWidth), random.bounded(kCameraHeight)),
                      20 + random.bounded(120), 20 + random.bounded(120));
    }
}

// Adds sensor-like grain, up to 12 levels either way, to every pixel of an RGB32 picture.
inline void addGrain(QImage& image, QRandomGenerator& random) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
}

} // namespace kvbench
