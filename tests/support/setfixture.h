#pragma once
// Builds small puzzle sets in a folder for tests: two JPEGs drawn here and a profile.
// Pictures drawn here need Qt Gui.

#include "store/canvas.h"
#include "store/profile.h"
#include "store/puzzlestore.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cmath>
#include <vector>

namespace kvtest {

// Draws a JPEG of `size` filled with `color`, with a black square at `spot` when given.
[[nodiscard]] inline bool writeJpeg(const QString& path, QSize size, QColor color,
                                    QRect spot = {}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (!spot.isNull()) {
        QPainter painter(&image);
        painter.fillRect(spot, Qt::black);
    }
    return image.save(path, "JPG", 95);
}

// A plain picture of `size`, filled with `color`.
inline QImage plainPicture(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Writes a set `name` into `folder`: base and altered pictures as JPEGs and a profile with
// the given region texts (keys 0..n-1) and, unless countText is null, "num".
[[nodiscard]] inline bool writeSet(const QString& folder, const QString& name, const QImage& base,
                                   const QImage& altered, const std::vector<QString>& regions,
                                   const QString& countText) {
    const kv::PuzzleSet set = kv::puzzleSet(folder, name);
    if (!base.isNull() && !base.save(set.basePath, "JPG", 95))
        return false;
    if (!altered.isNull() && !altered.save(set.alteredPath, "JPG", 95))
        return false;
    for (size_t i = 0; i < regions.size(); ++i)
        if (!kv::WriteProfileValue("bmp", QString::number(i), regions[i], set.profilePath))
            return false;
    if (!countText.isNull() && !kv::WriteProfileValue("bmp", "num", countText, set.profilePath))
        return false;
    return true;
}

// Five (or more) regions in canvas twips that don't overlap: a row of 600 x 600 boxes.
inline std::vector<QRect> rowOfRegions(int count) {
    std::vector<QRect> regions;
    for (int i = 0; i < count; ++i)
        regions.emplace_back(300 + (i % 8) * 780, 600 + (i / 8) * 1500, 600, 600);
    return regions;
}

inline std::vector<QString> regionTexts(const std::vector<QRect>& regions) {
    std::vector<QString> texts;
    for (const QRect& r : regions)
        texts.push_back(kv::regionText(r.x(), r.y(), r.width(), r.height()));
    return texts;
}

// The altered picture for `base`: each region (canvas twips) painted over in `mark`.
inline QImage alteredPicture(const QImage& base, const std::vector<QRect>& regions, QColor mark) {
    QImage altered = base.copy();
    QPainter painter(&altered);
    for (const QRect& r : regions)
        painter.fillRect(kv::twipsToPicture(QRectF(r), base.size()), mark);
    return altered;
}

} // namespace kvtest
