#include "scenes/generator.h"

#include "base/log.h"
#include "store/canvas.h"
#include "store/setwriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kv::scenes {

namespace {

// Pixel thresholds on the largest channel difference (0..255).
constexpr int kChangedLevel = 14; // a pixel counts as changed
constexpr int kStrongLevel = 60;  // a pixel is plainly different
constexpr int kMarginPx = 3;      // box margin around the changed pixels
constexpr int kMinBoxTwips = 300; // boxes narrower than 20 panel pixels are hard to hit
constexpr int kGapTwips = 60;     // free space between two boxes

// What a level accepts as one difference, and how many a set has.
struct Rules {
    int minStrongPixels; // plainly different pixels: a change a careful eye can find
    int maxExtentPx;     // larger changes would be too easy for the level
    int maxAreaPx;
    int minDifferences;
    int maxDifferences;
};

Rules rulesFor(Level level) {
    switch (level) {
    case Level::Easy:
        return {900, 230, 200 * 200, 10, 12};
    case Level::Normal:
        break;
    case Level::Hard:
        return {60, 100, 90 * 90, 10, 13};
    }
    return {140, 150, 130 * 130, 12, 16};
}

// A box holds a change a player can see when, inside it, at least kVisiblePixels pixels
// differ by more than kVisibleLevel in some channel, and the pictures averaged over 4 x 4
// blocks (which drops JPEG noise and stray pixels) differ by kPlainBlock somewhere and
// by more than kChangedBlock in at least kChangedBlocks blocks.
constexpr int kVisibleLevel = 40;
constexpr int kVisiblePixels = 30;
constexpr int kBlock = 4;
constexpr int kPlainBlock = 50;
constexpr int kChangedBlock = 30;
constexpr int kChangedBlocks = 8;

struct Candidate {
    ChangeKind kind;
    int element;
    Element after;
    QRect pixels;
    bool visible; // the box around the pixels shows the change plainly
};

struct PixelDiff {
    QRect box;      // bounding box of changed pixels (empty when none)
    int strong = 0; // pixels that differ plainly
};

PixelDiff comparePixels(const QImage& a, const QImage& b) {
    PixelDiff result;
    int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x])
                continue;
            const int d = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])),
                                    std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                    std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
            if (d > kChangedLevel) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
            if (d > kStrongLevel)
                ++result.strong;
        }
    }
    if (x1 >= 0)
        result.box = QRect(QPoint(x0, y0), QPoint(x1, y1));
    return result;
}

// Largest channel difference of the two pictures after a 5 x 5 box blur, per pixel. JPEG
// noise is high-frequency and mostly averages out; a real change does not.
std::vector<int> blurredDifference(const QImage& a, const QImage& b) {
    const int w = a.width(), h = a.height();
    const size_t rowBytes = size_t(w) * sizeof(QRgb);
    // Per row, the signed differences summed over 5 columns (the window cut at the
    // picture's edges), one plane per channel. Rows where the pictures agree stay zero and
    // are skipped below, so pictures that differ in a few places are quick to compare.
    std::vector<int> rowSums(size_t(w) * h * 3, 0);
    std::vector<char> rowDiffers(size_t(h), 0);
    std::vector<int> d(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        if (std::memcmp(ra, rb, rowBytes) == 0)
            continue;
        rowDiffers[size_t(y)] = 1;
        for (int x = 0; x < w; ++x) {
            d[size_t(x) * 3] = qRed(ra[x]) - qRed(rb[x]);
            d[size_t(x) * 3 + 1] = qGreen(ra[x]) - qGreen(rb[x]);
            d[size_t(x) * 3 + 2] = qBlue(ra[x]) - qBlue(rb[x]);
        }
        int* out = &rowSums[size_t(y) * w * 3];
        for (int x = 0; x < w; ++x) {
            const int xa = std::max(0, x - 2), xb = std::min(w, x + 3);
            for (int c = 0; c < 3; ++c) {
                int total = 0;
                for (int k = xa; k < xb; ++k)
                    total += d[size_t(k) * 3 + c];
                out[size_t(x) * 3 + c] = total;
            }
        }
    }
    // Then summed over 5 rows and divided by the window's size: the largest channel
    // difference of the 5 x 5 means.
    std::vector<int> out(size_t(w) * h, 0);
    std::vector<int> column(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const int ya = std::max(0, y - 2), yb = std::min(h, y + 3);
        bool any = false;
        for (int r = ya; r < yb; ++r)
            any = any || rowDiffers[size_t(r)];
        if (!any)
            continue;
        std::fill(column.begin(), column.end(), 0);
        for (int r = ya; r < yb; ++r)
            if (rowDiffers[size_t(r)]) {
                const int* row = &rowSums[size_t(r) * w * 3];
                for (size_t i = 0; i < column.size(); ++i)
                    column[i] += row[i];
            }
        for (int x = 0; x < w; ++x) {
            const int xa = std::max(0, x - 2), xb = std::min(w, x + 3);
            const int n = (yb - ya) * (xb - xa);
            int best = 0;
            for (int c = 0; c < 3; ++c)
                best = std::max(best, std::abs(column[size_t(x) * 3 + c]) / n);
            out[size_t(y) * w + x] = best;
        }
    }
    return out;
}

// Whether the change between two windows of a picture shows plainly inside `pixels` (see
// kVisibleLevel). `a` and `b` show the picture's pixels from `offset` on; beyond them the
// pictures agree. Blocks lie on the whole picture's grid, which is `pictureSize`.
bool plainlyVisible(const QImage& a, const QImage& b, QPoint offset, QSize pictureSize,
                    const QRect& pixels) {
    const QRect window(offset, a.size());
    auto difference = [&](int x, int y, int c) {
        if (!window.contains(x, y))
            return 0;
        const QRgb pa =
            reinterpret_cast<const QRgb*>(a.constScanLine(y - offset.y()))[x - offset.x()];
        const QRgb pb =
            reinterpret_cast<const QRgb*>(b.constScanLine(y - offset.y()))[x - offset.x()];
        return c == 0   ? qRed(pa) - qRed(pb)
               : c == 1 ? qGreen(pa) - qGreen(pb)
                        : qBlue(pa) - qBlue(pb);
    };
    const QRect area = pixels.intersected(QRect(QPoint(0, 0), pictureSize));
    int visible = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            visible += std::max({std::abs(difference(x, y, 0)), std::abs(difference(x, y, 1)),
                                 std::abs(difference(x, y, 2))}) > kVisibleLevel;
    if (visible < kVisiblePixels)
        return false;
    int strongest = 0, changed = 0;
    const int columns = pictureSize.width() / kBlock, rows = pictureSize.height() / kBlock;
    for (int by = area.top() / kBlock; by <= area.bottom() / kBlock && by < rows; ++by)
        for (int bx = area.left() / kBlock; bx <= area.right() / kBlock && bx < columns; ++bx) {
            int block = 0;
            for (int c = 0; c < 3; ++c) {
                int total = 0;
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x)
                        total += difference(x, y, c);
                block = std::max(block, std::abs(total) / (kBlock * kBlock));
            }
            strongest = std::max(strongest, block);
            changed += block > kChangedBlock;
        }
    return strongest >= kPlainBlock && changed >= kChangedBlocks;
}

QByteArray encodeJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return {};
    return bytes;
}

QImage decodeJpeg(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes, "jpeg");
    return image.convertToFormat(QImage::Format_RGB32);
}

QColor distinctColour(const QColor& from, const QList<QColor>& colours, QRandomGenerator& rng) {
    QList<QColor> far;
    for (const QColor& c : colours) {
        const int dist = std::abs(c.red() - from.red()) + std::abs(c.green() - from.green()) +
                         std::abs(c.blue() - from.blue());
        if (dist > 170)
            far << c;
    }
    if (far.isEmpty())
        return from.darker(170);
    return far[int(rng.bounded(quint32(far.size())))];
}

// A colour close to `from` but still plainly another shade: a palette colour a little
// way off, or else a lighter or darker `from`.
QColor nearColour(const QColor& from, const QList<QColor>& colours, QRandomGenerator& rng) {
    QList<QColor> near;
    for (const QColor& c : colours) {
        const int dist = std::abs(c.red() - from.red()) + std::abs(c.green() - from.green()) +
                         std::abs(c.blue() - from.blue());
        const int most =
            std::max({std::abs(c.red() - from.red()), std::abs(c.green() - from.green()),
                      std::abs(c.blue() - from.blue())});
        if (dist <= 190 && most >= 60)
            near << c;
    }
    if (near.isEmpty())
        return from.lightness() > 128 ? from.darker(145) : from.lighter(150);
    return near[int(rng.bounded(quint32(near.size())))];
}

// The element as it appears in the altered picture after a change of `kind` at `level`.
Element changed(const Element& e, ChangeKind kind, Theme theme, Level level,
                QRandomGenerator& rng) {
    Element after = e;
    switch (kind) {
    case ChangeKind::Removed:
        after.visible = false;
        break;
    case ChangeKind::Added:
        after.visible = true;
        break;
    case ChangeKind::Recoloured: {
        const bool accent = e.kind == Kind::Window || e.kind == Kind::Plate;
        const QColor& from = accent ? e.accent : e.color;
        const QColor to = level == Level::Hard ? nearColour(from, palette(theme), rng)
                                               : distinctColour(from, palette(theme), rng);
        (accent ? after.accent : after.color) = to;
        break;
    }
    case ChangeKind::Resized: {
        const bool smaller = rng.bounded(2);
        double factor = smaller ? 0.74 : 1.3;
        if (level == Level::Easy)
            factor = smaller ? 0.6 : 1.45;
        else if (level == Level::Hard)
            factor = smaller ? 0.84 : 1.17;
        after.size = e.size * factor;
        after.pos.ry() -= (after.size - e.size) * 0.45; // keep standing on its surface
        break;
    }
    case ChangeKind::Moved: {
        double dx = std::max(14.0, e.size * 0.3);
        if (level == Level::Easy)
            dx = std::max(26.0, e.size * 0.5);
        else if (level == Level::Hard)
            dx = std::max(8.0, e.size * 0.16);
        after.pos.rx() += rng.bounded(2) ? dx : -dx;
        break;
    }
    case ChangeKind::Mirrored:
        after.mirrored = !e.mirrored;
        break;
    case ChangeKind::Detail: {
        const int variants = detailVariants(e.kind);
        after.detail = (e.detail + 1 + int(rng.bounded(quint32(variants - 1)))) % variants;
        break;
    }
    }
    return after;
}

std::vector<ChangeKind> possibleChanges(const Element& e, Level level) {
    // The hard level changes small things only, and of large ones only a detail.
    const bool small = level != Level::Hard || e.size <= 110;
    if (!e.visible) {
        if (level == Level::Hard && e.size > 80)
            return {};
        return {ChangeKind::Added};
    }
    std::vector<ChangeKind> kinds;
    if (small) {
        kinds.push_back(ChangeKind::Resized);
        kinds.push_back(ChangeKind::Moved);
    }
    // Clouds, the sun, the moon and bubbles only look right in their own colours.
    const bool naturalColour = e.kind == Kind::Cloud || e.kind == Kind::Sun ||
                               e.kind == Kind::Moon || e.kind == Kind::Bubble;
    if (!naturalColour && small)
        kinds.push_back(ChangeKind::Recoloured);
    // A large thing that vanishes altogether is too easy to spot, except at the easy level.
    const double removable = level == Level::Easy ? 170 : level == Level::Hard ? 75 : 120;
    if (e.size <= removable)
        kinds.push_back(ChangeKind::Removed);
    if (isAsymmetric(e.kind) && small)
        kinds.push_back(ChangeKind::Mirrored);
    if (detailVariants(e.kind) > 1) {
        // Details are what spot-the-difference players look for most: offer them twice
        // (once at the easy level, where they are the subtlest change).
        kinds.push_back(ChangeKind::Detail);
        if (level != Level::Easy)
            kinds.push_back(ChangeKind::Detail);
    }
    return kinds;
}

QRect twipsRectOf(const Region& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

} // namespace

QString changeName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Removed:
        return QStringLiteral("removed");
    case ChangeKind::Added:
        return QStringLiteral("added");
    case ChangeKind::Recoloured:
        return QStringLiteral("recoloured");
    case ChangeKind::Resized:
        return QStringLiteral("resized");
    case ChangeKind::Moved:
        return QStringLiteral("moved");
    case ChangeKind::Mirrored:
        return QStringLiteral("mirrored");
    case ChangeKind::Detail:
        return QStringLiteral("detail");
    }
    return {};
}

Region regionForPixels(const QRect& pixels, QSize pictureSize, int marginPx) {
    const QRect twips =
        twipsOverPicture(pixels.adjusted(-marginPx, -marginPx, marginPx, marginPx), pictureSize);
    int left = twips.left();
    int top = twips.top();
    int right = twips.left() + twips.width();
    int bottom = twips.top() + twips.height();
    // Cut the margin at the canvas edges, then widen a small box to the smallest size,
    // shifting it back inside the canvas when it would stick out.
    auto widen = [](int& lo, int& hi, int limit) {
        lo = std::max(lo, 0);
        hi = std::min(hi, limit);
        if (hi - lo < kMinBoxTwips) {
            const int grow = kMinBoxTwips - (hi - lo);
            lo -= grow / 2;
            hi += grow - grow / 2;
        }
        if (lo < 0) {
            hi -= lo;
            lo = 0;
        }
        if (hi > limit) {
            lo -= hi - limit;
            hi = limit;
        }
        lo = std::max(lo, 0);
    };
    widen(left, right, kCanvasWidthTwips);
    widen(top, bottom, kCanvasHeightTwips);
    return Region{std::int16_t(left), std::int16_t(top), std::int16_t(right - left),
                  std::int16_t(bottom - top)};
}

QString levelName(Level level) {
    switch (level) {
    case Level::Easy:
        return QStringLiteral("简单");
    case Level::Normal:
        break;
    case Level::Hard:
        return QStringLiteral("困难");
    }
    return QStringLiteral("普通");
}

std::optional<Level> levelFromName(const QString& name) {
    for (Level level : kLevels)
        if (levelName(level) == name)
            return level;
    return std::nullopt;
}

std::vector<Region> GeneratedScene::regions() const {
    std::vector<Region> result;
    result.reserve(differences.size());
    for (const Difference& d : differences)
        result.push_back(d.region);
    return result;
}

namespace {

// Draws the scene pair and places its differences; the pictures are not checked yet.
std::optional<GeneratedScene> drawScene(const ThemeInfo& theme, quint32 seed, Level level,
                                        QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = theme.caption + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    const Rules rules = rulesFor(level);
    // The normal level keeps the sequence the bundled sets were drawn with.
    const quint32 levelMix = level == Level::Normal ? 0u : (quint32(level) + 1u) * 374761393u;
    QRandomGenerator rng(seed * 2654435761u + quint32(theme.theme) * 40503u + 1u + levelMix);
    GeneratedScene scene;
    scene.theme = theme;
    scene.level = level;
    scene.seed = seed;
    scene.base = buildScene(theme.theme, rng);
    const QImage base = render(scene.base);
    const QImage background = renderBackground(scene.base);
    const QSize size = base.size();

    // Every element offers up to two changes; each is drawn on its own to find the pixels
    // it touches, and kept when it is visible but not glaring. Only a window around the
    // element is drawn, before and after the change alike, so that the two agree wherever
    // the change does not reach.
    std::vector<Candidate> candidates;
    for (int i = 0; i < int(scene.base.elements.size()); ++i) {
        const Element& e = scene.base.elements[size_t(i)];
        std::vector<ChangeKind> kinds = possibleChanges(e, level);
        std::vector<std::pair<ChangeKind, Element>> trials;
        for (int n = 0; n < 2 && !kinds.empty(); ++n) {
            const size_t pick = rng.bounded(quint32(kinds.size()));
            const ChangeKind kind = kinds[pick];
            std::erase(kinds, kind);
            trials.emplace_back(kind, changed(e, kind, theme.theme, level, rng));
        }
        if (trials.empty())
            continue;
        QRectF reach = elementBounds(e);
        for (const auto& trial : trials)
            reach = reach.united(elementBounds(trial.second));
        const QRect window =
            reach.toAlignedRect().adjusted(-4, -4, 4, 4).intersected(QRect(QPoint(0, 0), size));
        const QImage before = renderWindow(scene.base, window, background);
        for (const auto& [kind, after] : trials) {
            Scene trial = scene.base;
            trial.elements[size_t(i)] = after;
            const QImage changedWindow = renderWindow(trial, window, background);
            PixelDiff d = comparePixels(before, changedWindow);
            d.box.translate(window.topLeft());
            const bool keep = !d.box.isEmpty() && d.strong >= rules.minStrongPixels &&
                              std::max(d.box.width(), d.box.height()) <= rules.maxExtentPx &&
                              d.box.width() * d.box.height() <= rules.maxAreaPx;
            if (!keep)
                continue;
            const QRect boxPixels =
                twipsToPicture(regionForPixels(d.box, size, kMarginPx).toRectF(), size,
                               PictureEdges::Outward)
                    .toRect();
            candidates.push_back(
                {kind, i, after, d.box,
                 plainlyVisible(before, changedWindow, window.topLeft(), size, boxPixels)});
        }
    }
    // Shuffle (Fisher-Yates on the seeded generator, so the order is reproducible).
    for (size_t i = candidates.size(); i > 1; --i)
        std::swap(candidates[i - 1], candidates[rng.bounded(quint32(i))]);

    // Pick differences whose boxes keep clear of each other, one per element, with no
    // kind of change used more than a few times while others are left. A change that
    // would not show plainly in its box is passed over.
    const int target =
        rules.minDifferences + int(rng.bounded(rules.maxDifferences - rules.minDifferences + 1));
    std::map<ChangeKind, int> used;
    std::vector<bool> elementUsed(scene.base.elements.size(), false);
    std::vector<const Candidate*> chosen;
    for (int kindCap : {3, 4, rules.maxDifferences}) {
        for (const Candidate& c : candidates) {
            if (int(scene.differences.size()) >= target)
                break;
            if (!c.visible || elementUsed[size_t(c.element)] || used[c.kind] >= kindCap)
                continue;
            const Region region = regionForPixels(c.pixels, size, kMarginPx);
            const QRect box = twipsRectOf(region);
            const bool clear = std::none_of(
                scene.differences.begin(), scene.differences.end(), [&](const Difference& other) {
                    return twipsRectOf(other.region)
                        .adjusted(-kGapTwips, -kGapTwips, kGapTwips, kGapTwips)
                        .intersects(box);
                });
            if (!clear)
                continue;
            scene.differences.push_back({c.kind, c.element, c.pixels, region});
            chosen.push_back(&c);
            elementUsed[size_t(c.element)] = true;
            ++used[c.kind];
        }
    }
    if (int(scene.differences.size()) < rules.minDifferences)
        return fail(QStringLiteral("only %1 differences fit").arg(scene.differences.size()));
    // Keep the regions in reading order: top to bottom, then left to right.
    std::sort(scene.differences.begin(), scene.differences.end(),
              [](const Difference& a, const Difference& b) {
                  return std::pair(a.region.top, a.region.left) <
                         std::pair(b.region.top, b.region.left);
              });

    scene.altered = scene.base;
    for (const Candidate* c : chosen)
        scene.altered.elements[size_t(c->element)] = c->after;
    scene.basePicture = base;
    scene.alteredPicture = render(scene.altered);
    return scene;
}

} // namespace

QString checkPictures(const QImage& base, const QImage& altered,
                      const std::vector<Difference>& differences, int noise) {
    if (base.isNull() || base.size() != altered.size())
        return QStringLiteral("the pictures are missing or differ in size");
    const QImage a = base.convertToFormat(QImage::Format_RGB32);
    const QImage b = altered.convertToFormat(QImage::Format_RGB32);
    const QRect canvas(0, 0, kCanvasWidthTwips, kCanvasHeightTwips);
    for (size_t i = 0; i < differences.size(); ++i) {
        const QRect box = twipsRectOf(differences[i].region);
        if (box.isEmpty() || !canvas.contains(box))
            return QStringLiteral("the box at %1,%2 is not inside the canvas")
                .arg(box.left())
                .arg(box.top());
        for (size_t j = 0; j < i; ++j)
            if (twipsRectOf(differences[j].region).intersects(box))
                return QStringLiteral("the boxes at %1,%2 and %3,%4 overlap")
                    .arg(differences[j].region.left)
                    .arg(differences[j].region.top)
                    .arg(box.left())
                    .arg(box.top());
    }
    const std::vector<int> diff = blurredDifference(a, b);
    std::vector<bool> inside(diff.size(), false);
    for (const Difference& d : differences) {
        const QRect px =
            twipsToPicture(d.region.toRectF(), a.size(), PictureEdges::Outward).toRect();
        int visible = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                inside[size_t(y) * a.width() + x] = true;
                visible += diff[size_t(y) * a.width() + x] > 40;
            }
        if (visible < 40)
            return QStringLiteral("the %1 difference at %2,%3 is too faint")
                .arg(changeName(d.kind))
                .arg(d.pixels.x())
                .arg(d.pixels.y());
    }
    for (size_t i = 0; i < diff.size(); ++i)
        if (!inside[i] && diff[i] > noise)
            return QStringLiteral("the pictures differ outside the boxes at %1,%2 by %3")
                .arg(i % size_t(a.width()))
                .arg(i / size_t(a.width()))
                .arg(diff[i]);
    return {};
}

std::optional<GeneratedScene> generateScene(const ThemeInfo& theme, quint32 seed, Level level,
                                            QString* error) {
    auto scene = drawScene(theme, seed, level, error);
    if (!scene)
        return std::nullopt;
    // Drawn pictures carry no noise: outside the boxes only the faint rim of a change
    // (below the level that counts as changed) may differ.
    const QString why =
        checkPictures(scene->basePicture, scene->alteredPicture, scene->differences, kChangedLevel);
    if (!why.isEmpty()) {
        if (error)
            *error = theme.caption + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    return scene;
}

std::optional<GeneratedScene> drawPuzzle(Level level, quint32 seed, QString* error) {
    constexpr quint32 kAttempts = 8;
    const QList<ThemeInfo>& all = themes();
    for (quint32 attempt = 0; attempt < kAttempts; ++attempt) {
        const quint32 s = seed + attempt;
        if (auto scene = generateScene(all.at(int(s % quint32(all.size()))), s, level, error))
            return scene;
    }
    return std::nullopt;
}

std::optional<GeneratedSet> generateSet(const ThemeInfo& theme, quint32 seed, QString* error,
                                        Level level) {
    auto scene = drawScene(theme, seed, level, error);
    if (!scene)
        return std::nullopt;
    GeneratedSet set;
    set.theme = theme;
    set.base = std::move(scene->base);
    set.altered = std::move(scene->altered);
    set.differences = std::move(scene->differences);
    set.baseJpeg = encodeJpeg(scene->basePicture);
    set.alteredJpeg = encodeJpeg(scene->alteredPicture);
    auto fail = [&](const QString& why) {
        if (error)
            *error = theme.caption + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    if (set.baseJpeg.isEmpty() || set.alteredJpeg.isEmpty())
        return fail(QStringLiteral("the pictures cannot be encoded as JPEG"));

    // Check the pictures as they will be stored: every box holds a visible difference
    // and nothing but JPEG noise lies outside the boxes.
    const QString why =
        checkPictures(decodeJpeg(set.baseJpeg), decodeJpeg(set.alteredJpeg), set.differences, 10);
    if (!why.isEmpty())
        return fail(why);
    return set;
}

bool writeSet(const GeneratedSet& set, const QString& folder, QString* error) {
    std::vector<RegionTwips> regions;
    regions.reserve(set.differences.size());
    for (const Difference& d : set.differences)
        regions.push_back({float(d.region.left), float(d.region.top), float(d.region.width),
                           float(d.region.height)});
    const SetWriteResult written =
        writePuzzleSetBytes(folder, set.theme.setName, set.baseJpeg, set.alteredJpeg, regions);
    if (written.ok())
        return true;
    const QString& path = written.failure().subject;
    QString why;
    switch (written.code()) {
    case SetWriteError::BadName:
        why = QStringLiteral("\"%1\" cannot name a set").arg(set.theme.setName);
        break;
    case SetWriteError::StoreFolderMissing:
        why = QStringLiteral("cannot create %1").arg(path);
        break;
    case SetWriteError::TargetNotAFile:
        why = QStringLiteral("cannot replace %1: it is not a file").arg(path);
        break;
    case SetWriteError::SourceUnreadable:
        why = QStringLiteral("cannot read %1").arg(path);
        break;
    case SetWriteError::None:
    case SetWriteError::WriteFailed:
        why = QStringLiteral("cannot write set %1 into %2").arg(set.theme.setName, path);
        break;
    }
    qCWarning(lcScenes) << "set" << set.theme.setName << "not written:" << why;
    if (error)
        *error = why;
    return false;
}

} // namespace kv::scenes
