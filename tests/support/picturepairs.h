#pragma once
// Picture pairs with known changes, made on the spot: a random scene saved as a JPEG (the
// base picture), the same picture with edits of every kind a maker makes, saved again as a
// JPEG at quality 85 (the altered picture), so the whole pair carries real recompression
// noise. For every edit the pair knows which pixels changed and how much.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvtest {

enum class Edit {
    Removed,    // an object covered by a patch copied from elsewhere
    Added,      // a new object painted in
    Recoloured, // an object's colour channels swapped
    Mirrored,   // a patch flipped left to right
    Flipped,    // a patch flipped top to bottom
    Brighter,   // a patch made brighter
    Blurred,    // a patch blurred
    Blob,       // a soft, feathered blob of paint
    Ring,       // a ring recoloured: one change around an unchanged middle
    Striped,    // every other stripe of an object recoloured: pieces of one change
};

inline const std::vector<Edit>& allEdits() {
    static const std::vector<Edit> edits{
        Edit::Removed,  Edit::Added,   Edit::Recoloured, Edit::Mirrored, Edit::Flipped,
        Edit::Brighter, Edit::Blurred, Edit::Blob,       Edit::Ring,     Edit::Striped};
    return edits;
}

inline QString editName(Edit edit) {
    static const char* names[] = {"removed",  "added",   "recoloured", "mirrored", "flipped",
                                  "brighter", "blurred", "blob",       "ring",     "striped"};
    return QString::fromLatin1(names[int(edit)]);
}

// One edit of a pair and what it did, in picture pixels.
struct Change {
    Edit edit;
    QRect area;          // where the edit painted
    QRect extent;        // every pixel that changed noticeably (largest channel difference > 8)
    QRect core;          // the pixels that changed plainly (> 48)
    int plainPixels = 0; // how many pixels changed plainly
};

struct PicturePair {
    QByteArray baseJpeg;
    QByteArray alteredJpeg;
    std::vector<Change> changes;
};

inline QColor randomColour(QRandomGenerator& rng) {
    return QColor::fromHsv(int(rng.bounded(360)), 90 + int(rng.bounded(150)),
                           70 + int(rng.bounded(180)));
}

// An irregular object: an ellipse with a bite and a dot, so that mirroring shows.
inline void drawObject(QPainter& painter, QRectF box, QColor colour, QColor accent) {
    painter.setPen(QPen(colour.darker(180), 2));
    painter.setBrush(colour);
    painter.drawEllipse(box.adjusted(box.width() * 0.05, box.height() * 0.1, 0, 0));
    painter.setBrush(accent);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(box.left() + box.width() * 0.55, box.top() + box.height() * 0.2,
                               box.width() * 0.3, box.height() * 0.3));
    painter.drawRect(QRectF(box.left() + box.width() * 0.1, box.top() + box.height() * 0.6,
                            box.width() * 0.2, box.height() * 0.3));
}

// A thick ring inside `area`.
inline void drawRing(QPainter& painter, QRect area, QColor colour) {
    const double thickness = std::min(area.width(), area.height()) * 0.18;
    painter.setPen(QPen(colour, thickness));
    painter.setBrush(Qt::NoBrush);
    const double inset = thickness / 2 + 2;
    painter.drawEllipse(QRectF(area).adjusted(inset, inset, -inset, -inset));
}

// A busy random scene: a gradient sky, many overlapping shapes with sharp edges, fine
// stripes. The same seed always gives the same scene.
inline QImage randomScene(QSize size, QRandomGenerator& rng) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, randomColour(rng));
    sky.setColorAt(1, randomColour(rng));
    painter.fillRect(image.rect(), sky);
    const double unit = size.width() / 900.0;
    const int shapes = 260;
    for (int i = 0; i < shapes; ++i) {
        const QRectF box(rng.bounded(size.width()) - 20 * unit,
                         rng.bounded(size.height()) - 20 * unit, (10 + rng.bounded(110)) * unit,
                         (10 + rng.bounded(110)) * unit);
        painter.setPen(rng.bounded(2) ? QPen(randomColour(rng), 1 + rng.bounded(3) * unit)
                                      : QPen(Qt::NoPen));
        painter.setBrush(randomColour(rng));
        switch (rng.bounded(4)) {
        case 0:
            painter.drawEllipse(box);
            break;
        case 1:
            painter.drawRect(box);
            break;
        case 2:
            painter.drawRoundedRect(box, 8 * unit, 8 * unit);
            break;
        default:
            // Fine stripes: sharp detail where recompression errs most.
            painter.setPen(QPen(randomColour(rng), unit));
            for (double x = box.left(); x < box.right(); x += 3 * unit)
                painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
            break;
        }
    }
    return image;
}

inline QByteArray encodeJpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

inline QImage decodeJpeg(const QByteArray& bytes) {
    return QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB32);
}

// Applies `edit` to `image` inside `area`; `spare` is a patch of the same size elsewhere in
// the picture, the source of a copied patch.
inline void applyEdit(QImage& image, Edit edit, QRect area, QRect spare, QRandomGenerator& rng) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage patch = image.copy(area);
    switch (edit) {
    case Edit::Removed:
        painter.drawImage(area.topLeft(), image.copy(spare));
        break;
    case Edit::Added:
        drawObject(painter, QRectF(area).adjusted(4, 4, -4, -4), randomColour(rng),
                   randomColour(rng));
        break;
    case Edit::Recoloured: {
        // Swap the colour channels of the object in the middle of the area.
        QPainterPath shape;
        shape.addEllipse(QRectF(area).adjusted(6, 6, -6, -6));
        painter.setClipPath(shape);
        painter.drawImage(area.topLeft(), patch.rgbSwapped());
        break;
    }
    case Edit::Mirrored:
        painter.drawImage(area.topLeft(), patch.mirrored(true, false));
        break;
    case Edit::Flipped:
        painter.drawImage(area.topLeft(), patch.mirrored(false, true));
        break;
    case Edit::Brighter: {
        QImage lighter = patch;
        for (int y = 0; y < lighter.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(lighter.scanLine(y));
            for (int x = 0; x < lighter.width(); ++x)
                row[x] = qRgb(std::min(255, qRed(row[x]) + 60), std::min(255, qGreen(row[x]) + 60),
                              std::min(255, qBlue(row[x]) + 60));
        }
        painter.drawImage(area.topLeft(), lighter);
        break;
    }
    case Edit::Blurred: {
        const QImage soft =
            patch
                .scaled(std::max(1, patch.width() / 8), std::max(1, patch.height() / 8),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(patch.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(area.topLeft(), soft);
        break;
    }
    case Edit::Blob: {
        const QColor colour = randomColour(rng);
        QRadialGradient paint(QRectF(area).center(), area.width() / 2.0);
        paint.setColorAt(0, colour);
        paint.setColorAt(0.5, colour);
        QColor clear = colour;
        clear.setAlpha(0);
        paint.setColorAt(1, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paint);
        painter.drawEllipse(area);
        break;
    }
    case Edit::Ring:
        drawRing(painter, area, randomColour(rng));
        break;
    case Edit::Striped: {
        // Bands of the object recoloured with unchanged bands between them.
        const QColor colour = randomColour(rng);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (int y = area.top(); y + 6 <= area.bottom(); y += 10)
            painter.drawRect(QRect(area.left(), y, area.width(), 5));
        break;
    }
    }
}

// Compares the base picture (decoded) with the altered one before its recompression,
// inside `area` grown by `reach`.
inline Change measureChange(Edit edit, QRect area, const QImage& base, const QImage& altered) {
    Change change{edit, area, {}, {}, 0};
    const QRect look = area.adjusted(-6, -6, 6, 6) & base.rect();
    for (int y = look.top(); y <= look.bottom(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(altered.constScanLine(y));
        for (int x = look.left(); x <= look.right(); ++x) {
            const int d =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (d > 8)
                change.extent |= QRect(x, y, 1, 1);
            if (d > 48) {
                change.core |= QRect(x, y, 1, 1);
                ++change.plainPixels;
            }
        }
    }
    return change;
}

// A pair of `size` with the `edits` laid out on a grid, each in a cell of its own (so no two
// changes touch), made from `seed`. The base picture is a JPEG at quality 92, the altered
// picture its decoded copy, edited and saved again at quality 85.
inline PicturePair makePair(QSize size, const std::vector<Edit>& edits, quint32 seed) {
    QRandomGenerator rng(seed);
    QImage scene = randomScene(size, rng);
    // An object in the middle of every cell, for edits that change one.
    const int columns = int(std::ceil(std::sqrt(double(edits.size()))));
    const int rows = int((edits.size() + columns - 1) / columns);
    const int cellW = size.width() / columns, cellH = size.height() / rows;
    const int side = std::min(cellW, cellH) * 2 / 5;
    std::vector<QRect> areas;
    {
        QPainter painter(&scene);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < edits.size(); ++i) {
            const int cx = int(i % size_t(columns)) * cellW + cellW / 2;
            const int cy = int(i / size_t(columns)) * cellH + cellH / 2;
            const int w = side + int(rng.bounded(side / 3));
            const int h = side + int(rng.bounded(side / 3));
            const QRect area(cx - w / 2, cy - h / 2, w, h);
            areas.push_back(area);
            if (edits[i] == Edit::Ring)
                drawRing(painter, area, randomColour(rng));
            else if (edits[i] != Edit::Added)
                drawObject(painter, QRectF(area).adjusted(4, 4, -4, -4), randomColour(rng),
                           randomColour(rng));
        }
    }
    PicturePair pair;
    pair.baseJpeg = encodeJpeg(scene, 92);
    const QImage base = decodeJpeg(pair.baseJpeg);
    QImage altered = base;
    for (size_t i = 0; i < edits.size(); ++i) {
        // The patch copied over a removed object comes from the corner of its own cell.
        const QRect area = areas[i];
        const int cellLeft = int(i % size_t(columns)) * cellW;
        const int cellTop = int(i / size_t(columns)) * cellH;
        const QRect spare(cellLeft + 2, cellTop + 2, area.width(), area.height());
        applyEdit(altered, edits[i], area, spare, rng);
        pair.changes.push_back(measureChange(edits[i], area, base, altered));
    }
    pair.alteredJpeg = encodeJpeg(altered, 85);
    return pair;
}

} // namespace kvtest
