#include "scenes/generator.h"

#include "store/canvas.h"
#include "store/profile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace kv::scenes {

namespace {

// Pixel thresholds on the largest channel difference (0..255).
constexpr int kChangedLevel = 14;     // a pixel counts as changed
constexpr int kStrongLevel = 60;      // a pixel is plainly different
constexpr int kMinStrongPixels = 140; // a difference a careful eye can find
constexpr int kMaxExtentPx = 150;     // larger changes would be glaring
constexpr int kMaxAreaPx = 130 * 130;
constexpr int kMarginPx = 3;      // box margin around the changed pixels
constexpr int kMinBoxTwips = 300; // boxes narrower than 20 panel pixels are hard to hit
constexpr int kGapTwips = 60;     // free space between two boxes
constexpr int kMinDifferences = 12;
constexpr int kMaxDifferences = 16;

struct Candidate {
    ChangeKind kind;
    int element;
    Element after;
    QRect pixels;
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
    // Integral images of the signed differences, one per channel.
    std::vector<long> sums[3];
    for (auto& s : sums)
        s.assign(size_t(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int d[3] = {qRed(ra[x]) - qRed(rb[x]), qGreen(ra[x]) - qGreen(rb[x]),
                              qBlue(ra[x]) - qBlue(rb[x])};
            for (int c = 0; c < 3; ++c) {
                auto& s = sums[c];
                s[size_t(y + 1) * (w + 1) + x + 1] = d[c] + s[size_t(y) * (w + 1) + x + 1] +
                                                     s[size_t(y + 1) * (w + 1) + x] -
                                                     s[size_t(y) * (w + 1) + x];
            }
        }
    }
    std::vector<int> out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const int ya = std::max(0, y - 2), yb = std::min(h, y + 3);
        for (int x = 0; x < w; ++x) {
            const int xa = std::max(0, x - 2), xb = std::min(w, x + 3);
            const int n = (yb - ya) * (xb - xa);
            int best = 0;
            for (auto& s : sums) {
                const long total = s[size_t(yb) * (w + 1) + xb] - s[size_t(ya) * (w + 1) + xb] -
                                   s[size_t(yb) * (w + 1) + xa] + s[size_t(ya) * (w + 1) + xa];
                best = std::max(best, int(std::abs(total) / n));
            }
            out[size_t(y) * w + x] = best;
        }
    }
    return out;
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

// The element as it appears in the altered picture after a change of `kind`.
Element changed(const Element& e, ChangeKind kind, Theme theme, QRandomGenerator& rng) {
    Element after = e;
    switch (kind) {
    case ChangeKind::Removed:
        after.visible = false;
        break;
    case ChangeKind::Added:
        after.visible = true;
        break;
    case ChangeKind::Recoloured:
        if (e.kind == Kind::Window || e.kind == Kind::Plate)
            after.accent = distinctColour(e.accent, palette(theme), rng);
        else
            after.color = distinctColour(e.color, palette(theme), rng);
        break;
    case ChangeKind::Resized: {
        const double factor = rng.bounded(2) ? 0.74 : 1.3;
        after.size = e.size * factor;
        after.pos.ry() -= (after.size - e.size) * 0.45; // keep standing on its surface
        break;
    }
    case ChangeKind::Moved: {
        const double dx = std::max(14.0, e.size * 0.3);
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

std::vector<ChangeKind> possibleChanges(const Element& e) {
    if (!e.visible)
        return {ChangeKind::Added};
    std::vector<ChangeKind> kinds = {ChangeKind::Resized, ChangeKind::Moved};
    // Clouds, the sun, the moon and bubbles only look right in their own colours.
    const bool naturalColour = e.kind == Kind::Cloud || e.kind == Kind::Sun ||
                               e.kind == Kind::Moon || e.kind == Kind::Bubble;
    if (!naturalColour)
        kinds.push_back(ChangeKind::Recoloured);
    // A large thing that vanishes altogether is too easy to spot.
    if (e.size <= 120)
        kinds.push_back(ChangeKind::Removed);
    if (isAsymmetric(e.kind))
        kinds.push_back(ChangeKind::Mirrored);
    if (detailVariants(e.kind) > 1) {
        // Details are what spot-the-difference players look for most: offer them twice.
        kinds.push_back(ChangeKind::Detail);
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
    const double sx = double(kCanvasWidthTwips) / pictureSize.width();
    const double sy = double(kCanvasHeightTwips) / pictureSize.height();
    int left = int(std::floor((pixels.left() - marginPx) * sx));
    int top = int(std::floor((pixels.top() - marginPx) * sy));
    int right = int(std::ceil((pixels.right() + 1 + marginPx) * sx));
    int bottom = int(std::ceil((pixels.bottom() + 1 + marginPx) * sy));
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

QRect pixelsForRegion(const Region& r, QSize pictureSize) {
    const double sx = double(pictureSize.width()) / kCanvasWidthTwips;
    const double sy = double(pictureSize.height()) / kCanvasHeightTwips;
    const int x0 = int(std::floor(r.left * sx));
    const int y0 = int(std::floor(r.top * sy));
    const int x1 = int(std::ceil((r.left + r.width) * sx));
    const int y1 = int(std::ceil((r.top + r.height) * sy));
    return QRect(x0, y0, x1 - x0, y1 - y0).intersected(QRect(QPoint(0, 0), pictureSize));
}

std::optional<GeneratedSet> generateSet(const ThemeInfo& theme, quint32 seed, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = theme.caption + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    QRandomGenerator rng(seed * 2654435761u + quint32(theme.theme) * 40503u + 1u);
    GeneratedSet set;
    set.theme = theme;
    set.base = buildScene(theme.theme, rng);
    const QImage base = render(set.base);

    // Every element offers up to two changes; each is rendered on its own to
    // find the pixels it touches, and kept when it is visible but not glaring.
    std::vector<Candidate> candidates;
    for (int i = 0; i < int(set.base.elements.size()); ++i) {
        const Element& e = set.base.elements[size_t(i)];
        std::vector<ChangeKind> kinds = possibleChanges(e);
        for (int n = 0; n < 2 && !kinds.empty(); ++n) {
            const size_t pick = rng.bounded(quint32(kinds.size()));
            const ChangeKind kind = kinds[pick];
            std::erase(kinds, kind);
            Scene trial = set.base;
            trial.elements[size_t(i)] = changed(e, kind, theme.theme, rng);
            const PixelDiff d = comparePixels(base, render(trial));
            if (d.box.isEmpty() || d.strong < kMinStrongPixels ||
                std::max(d.box.width(), d.box.height()) > kMaxExtentPx ||
                d.box.width() * d.box.height() > kMaxAreaPx)
                continue;
            candidates.push_back({kind, i, trial.elements[size_t(i)], d.box});
        }
    }
    // Shuffle (Fisher-Yates on the seeded generator, so the order is reproducible).
    for (size_t i = candidates.size(); i > 1; --i)
        std::swap(candidates[i - 1], candidates[rng.bounded(quint32(i))]);

    // Pick differences whose boxes keep clear of each other, one per element, with no
    // kind of change used more than a few times while others are left.
    const int target = kMinDifferences + int(rng.bounded(kMaxDifferences - kMinDifferences + 1));
    std::map<ChangeKind, int> used;
    std::vector<bool> elementUsed(set.base.elements.size(), false);
    for (int kindCap : {3, 4, kMaxDifferences}) {
        for (const Candidate& c : candidates) {
            if (int(set.differences.size()) >= target)
                break;
            if (elementUsed[size_t(c.element)] || used[c.kind] >= kindCap)
                continue;
            const Region region = regionForPixels(c.pixels, base.size(), kMarginPx);
            const QRect box = twipsRectOf(region);
            const bool clear = std::none_of(
                set.differences.begin(), set.differences.end(), [&](const Difference& other) {
                    return twipsRectOf(other.region)
                        .adjusted(-kGapTwips, -kGapTwips, kGapTwips, kGapTwips)
                        .intersects(box);
                });
            if (!clear)
                continue;
            set.differences.push_back({c.kind, c.element, c.pixels, region});
            elementUsed[size_t(c.element)] = true;
            ++used[c.kind];
        }
    }
    if (int(set.differences.size()) < kMinDifferences)
        return fail(QStringLiteral("only %1 differences fit").arg(set.differences.size()));
    // Keep the regions in reading order: top to bottom, then left to right.
    std::sort(set.differences.begin(), set.differences.end(),
              [](const Difference& a, const Difference& b) {
                  return std::pair(a.region.top, a.region.left) <
                         std::pair(b.region.top, b.region.left);
              });

    set.altered = set.base;
    for (const Candidate& c : candidates)
        for (const Difference& d : set.differences)
            if (d.element == c.element && d.kind == c.kind && d.pixels == c.pixels)
                set.altered.elements[size_t(c.element)] = c.after;
    const QImage altered = render(set.altered);

    set.baseJpeg = encodeJpeg(base);
    set.alteredJpeg = encodeJpeg(altered);
    if (set.baseJpeg.isEmpty() || set.alteredJpeg.isEmpty())
        return fail(QStringLiteral("the pictures cannot be encoded as JPEG"));

    // Check the pictures as they will be stored: every box holds a visible difference
    // and nothing but JPEG noise lies outside the boxes.
    const QImage a = decodeJpeg(set.baseJpeg);
    const QImage b = decodeJpeg(set.alteredJpeg);
    const std::vector<int> diff = blurredDifference(a, b);
    std::vector<bool> inside(diff.size(), false);
    for (const Difference& d : set.differences) {
        const QRect px = pixelsForRegion(d.region, a.size());
        int visible = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                inside[size_t(y) * a.width() + x] = true;
                visible += diff[size_t(y) * a.width() + x] > 40;
            }
        if (visible < 40)
            return fail(QStringLiteral("the %1 difference at %2,%3 is too faint")
                            .arg(changeName(d.kind))
                            .arg(d.pixels.x())
                            .arg(d.pixels.y()));
    }
    for (size_t i = 0; i < diff.size(); ++i)
        if (!inside[i] && diff[i] > 10)
            return fail(QStringLiteral("the pictures differ outside the boxes at %1,%2 by %3")
                            .arg(i % size_t(a.width()))
                            .arg(i / size_t(a.width()))
                            .arg(diff[i]));
    return set;
}

bool writeSet(const GeneratedSet& set, const QString& folder, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    const PuzzleSet files = puzzleSet(folder, set.theme.setName);
    for (const auto& [path, bytes] :
         {std::pair{files.basePath, set.baseJpeg}, {files.alteredPath, set.alteredJpeg}}) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    // A fresh profile, so that no key of an earlier, larger set stays behind.
    if (QFile::exists(files.profilePath) && !QFile::remove(files.profilePath))
        return fail(QStringLiteral("cannot replace %1").arg(files.profilePath));
    QList<ProfileEntry> entries;
    for (size_t i = 0; i < set.differences.size(); ++i) {
        const Region& r = set.differences[i].region;
        entries.append({QByteArray::number(qulonglong(i)),
                        regionText(r.left, r.top, r.width, r.height).toUtf8()});
    }
    entries.append({kCountKey, QByteArray::number(qulonglong(set.differences.size()))});
    if (!writeProfileValues(kSetSection, entries, files.profilePath))
        return fail(QStringLiteral("cannot write %1").arg(files.profilePath));
    return true;
}

} // namespace kv::scenes
