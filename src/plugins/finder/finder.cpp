#include "plugins/finder/finder.h"

#include "maker/boxdrawing.h"
#include "pictures/picturefile.h"
#include "store/canvas.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace kv {

namespace {

// Blur applied to both pictures before they are compared, in working pixels. JPEG noise
// lives in the finest detail; a change a player can see survives it.
constexpr double kBlurSigma = 1.2;
constexpr double kChromaBlurSigma = 2.0;
// Colour differences count this much against brightness differences (the colour planes
// span a narrower range than the red, green and blue a change is seen in).
constexpr double kChromaWeight = 1.6;
// How far the softening and the detail measure spread a sharp change, in working pixels.
constexpr int kSofteningReach = 2;
// Thresholds on the largest channel difference never go below these (0..255): under them a
// change is too faint to see.
constexpr int kLowestLow = 9;
constexpr int kLowestHigh = 22;
// How far above the noise level (a robust spread of the difference over the whole pair)
// a pixel must lie to count as changed, and to prove a change.
constexpr double kLowOverNoise = 5.0;
constexpr double kHighOverNoise = 10.0;
// At sharp edges recompression errs more: the thresholds grow with the local contrast
// that both pictures share.
constexpr double kEdgeAllowance = 0.18;
// Pieces of one change closer than this (working pixels) are merged into one box.
constexpr int kMergeRadius = 6;
// The window over which the amount of fine detail is measured, in working pixels.
constexpr int kDetailWindow = 5;
// The share of fine detail that recompression may wear away.
constexpr double kDetailWear = 0.6;
// A widespread change: the difference averaged over a window of this side (working pixels)
// stays above this level, a fraction of the changed-pixel threshold.
constexpr int kSpreadWindow = 7;
constexpr double kLowestSpread = 4;
constexpr double kSpreadOverNoise = 2.0;
// A change proves itself with at least this many pixels over the high threshold.
constexpr int kMinStrongPixels = 8;

cv::Mat asMat(const QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// A picture as brightness and colour planes (YCrCb), softened against JPEG noise: the
// brightness by kBlurSigma, the colour planes more, since JPEG keeps colour at half
// resolution and errs most there along thin coloured lines.
struct Planes {
    cv::Mat ycc;
    std::array<cv::Mat, 3> sharp; // brightness, red and blue colour as they are
    cv::Mat luma;
    cv::Mat chromaRed;
    cv::Mat chromaBlue;
};

void softPlanes(const QImage& image, Planes& planes) {
    cv::cvtColor(asMat(image), planes.ycc, cv::COLOR_BGR2YCrCb);
    cv::split(planes.ycc, planes.sharp.data());
    cv::GaussianBlur(planes.sharp[0], planes.luma, cv::Size(5, 5), kBlurSigma);
    cv::GaussianBlur(planes.sharp[1], planes.chromaRed, cv::Size(9, 9), kChromaBlurSigma);
    cv::GaussianBlur(planes.sharp[2], planes.chromaBlue, cv::Size(9, 9), kChromaBlurSigma);
}

// Every picture-sized buffer of one search. Kept per thread from one search to the next:
// allocating and releasing some twenty buffers of this size costs, in fresh pages, more
// than the pixel work itself.
struct Workspace {
    Planes before, after;
    cv::Mat colourChange, chromaChange, other;
    cv::Mat contrastBase, contrastAltered, contrast, allowance;
    cv::Mat detailBase, detailAltered, detailChange, detailKept, detailAllowance;
    cv::Mat changed, strong, widespread, excess, mask;
    cv::Mat labels, stats, centroids, kept, joined, groups;
};

Workspace& workspace() {
    thread_local Workspace w;
    return w;
}

// The value below which `fraction` of the pixels of an 8-bit picture lie.
int percentile(const cv::Mat& values, double fraction) {
    std::array<long, 256> histogram{};
    for (int y = 0; y < values.rows; ++y) {
        const uchar* row = values.ptr<uchar>(y);
        for (int x = 0; x < values.cols; ++x)
            ++histogram[row[x]];
    }
    const double wanted = fraction * double(values.total());
    long seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[size_t(v)];
        if (double(seen) >= wanted)
            return v;
    }
    return 255;
}

struct Thresholds {
    double low;    // a pixel over it has changed
    double high;   // a change needs pixels over it
    double spread; // the average over kSpreadWindow that marks a widespread change
};

// Thresholds for a difference measure from its noise level, measured over the whole pair:
// a robust spread, unmoved by changes that cover up to a quarter of the picture (the 75th
// percentile of a half-normal spread is 1.15 sigma).
Thresholds thresholdsFor(const cv::Mat& measure) {
    const double noise = std::max(0.5, percentile(measure, 0.75) / 1.15);
    return Thresholds{std::max<double>(kLowestLow, kLowOverNoise * noise),
                      std::max<double>(kLowestHigh, kHighOverNoise * noise),
                      std::max(kLowestSpread, kSpreadOverNoise * noise)};
}

// A box around working pixels [x0, x1) x [y0, y1) of a picture of `size`, in whole canvas
// pixels, padded and cut to the pressable area. nullopt when nothing of it can be pressed.
std::optional<RegionTwips> canvasBox(int x0, int y0, int x1, int y1, QSize size) {
    const QSize canvas = canvasSizePx();
    const QSize pressable = pressableSizePx();
    const int minSide = int(std::ceil(kMinimumBoxSideTwips / kTwipsPerPixel));
    const auto axis = [&](int from, int to, int pictureLength, int canvasLength,
                          int pressableLength, int& start, int& length) {
        const double scale = double(canvasLength) / pictureLength;
        const int first = int(std::floor(from * scale));
        if (first >= pressableLength)
            return false; // wholly under the frame
        int low = std::max(0, first - kFoundBoxPaddingPx);
        int high = std::min(pressableLength, int(std::ceil(to * scale)) + kFoundBoxPaddingPx);
        if (high - low < minSide) {
            // A change thinner than a pressable box: widen the box about it.
            const int grow = minSide - (high - low);
            low = std::max(0, low - (grow + 1) / 2);
            high = std::min(pressableLength, low + minSide);
            low = high - minSide;
        }
        start = low;
        length = high - low;
        return true;
    };
    int left, width, top, height;
    if (!axis(x0, x1, size.width(), canvas.width(), pressable.width(), left, width) ||
        !axis(y0, y1, size.height(), canvas.height(), pressable.height(), top, height))
        return std::nullopt;
    return RegionTwips{float(left * kTwipsPerPixel), float(top * kTwipsPerPixel),
                       float(width * kTwipsPerPixel), float(height * kTwipsPerPixel)};
}

} // namespace

QSize workingSize() {
    return canvasSizePx() * 2;
}

namespace {

// What the comparison measures of one softened picture alone: its local contrast and its
// amount of fine detail.
void measuresOf(const Planes& planes, cv::Mat& contrast, cv::Mat& detail) {
    const cv::Mat kernel3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::morphologyEx(planes.luma, contrast, cv::MORPH_GRADIENT, kernel3);
    cv::morphologyEx(planes.sharp[0], detail, cv::MORPH_GRADIENT, kernel3);
    cv::blur(detail, detail, cv::Size(kDetailWindow, kDetailWindow));
}

// The boxes of the changes between the softened pictures `before` and `w.after`, both of
// `size` pixels; `contrastBase` and `detailBase` are before's measures (measuresOf).
std::vector<RegionTwips> compareSoftened(Workspace& w, const Planes& before,
                                         const cv::Mat& contrastBase, const cv::Mat& detailBase,
                                         QSize size) {
    // Brightness and colour differences of the softened pictures.
    const Planes& after = w.after;
    cv::Mat& colourChange = w.colourChange;
    cv::absdiff(before.luma, after.luma, colourChange);
    cv::absdiff(before.chromaRed, after.chromaRed, w.chromaChange);
    cv::absdiff(before.chromaBlue, after.chromaBlue, w.other);
    cv::max(w.chromaChange, w.other, w.chromaChange);
    w.chromaChange.convertTo(w.chromaChange, CV_8U, kChromaWeight);
    cv::max(colourChange, w.chromaChange, colourChange);

    // Local contrast that both pictures share: edges where recompression errs most. And fine
    // texture that the softening evens out (thin stripes, grain), still seen when it appears
    // or goes away as a change of the local amount of detail.
    measuresOf(after, w.contrastAltered, w.detailAltered);
    cv::min(contrastBase, w.contrastAltered, w.contrast);
    w.contrast.convertTo(w.allowance, CV_8U, kEdgeAllowance);
    cv::absdiff(detailBase, w.detailAltered, w.detailChange);
    // Recompression wears fine detail down by a share of what is there: detail counts as
    // changed only beyond that share of the detail both pictures keep.
    cv::min(detailBase, w.detailAltered, w.detailKept);
    w.detailKept.convertTo(w.detailAllowance, CV_8U, kDetailWear);

    // Each measure less its edge allowance, thresholded against its own noise level.
    cv::Mat& changed = w.changed;
    cv::Mat& strong = w.strong;
    cv::Mat& widespread = w.widespread;
    changed.create(colourChange.size(), CV_8U);
    changed.setTo(0);
    strong.create(colourChange.size(), CV_8U);
    strong.setTo(0);
    widespread.create(colourChange.size(), CV_8U);
    widespread.setTo(0);
    cv::Mat& excess = w.excess;
    cv::Mat& mask = w.mask;
    const std::array<std::pair<const cv::Mat*, const cv::Mat*>, 2> measures{
        std::pair(&w.colourChange, &w.allowance), std::pair(&w.detailChange, &w.detailAllowance)};
    for (const auto& [measure, allowed] : measures) {
        cv::subtract(*measure, *allowed, excess);
        const Thresholds t = thresholdsFor(excess);
        cv::threshold(excess, mask, t.low, 255, cv::THRESH_BINARY);
        cv::bitwise_or(changed, mask, changed);
        cv::threshold(excess, mask, t.high, 255, cv::THRESH_BINARY);
        cv::bitwise_or(strong, mask, strong);
        // Where the difference stays over the noise on average, without reaching the
        // threshold everywhere (a blurred patch: only its edges change plainly), pieces
        // belong to one change.
        cv::blur(excess, mask, cv::Size(kSpreadWindow, kSpreadWindow));
        cv::threshold(mask, mask, t.spread, 255, cv::THRESH_BINARY);
        cv::bitwise_or(widespread, mask, widespread);
    }
    // Thin lines along edges are left-over noise, not a change.
    const cv::Mat kernel3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::morphologyEx(changed, changed, cv::MORPH_OPEN, kernel3);

    cv::Mat& labels = w.labels;
    cv::Mat& stats = w.stats;
    const int count =
        cv::connectedComponentsWithStats(changed, labels, stats, w.centroids, 8, CV_32S);
    if (count <= 1)
        return {};
    std::vector<int> strongPixels(size_t(count), 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        const uchar* isStrong = strong.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (label[x] > 0 && isStrong[x])
                ++strongPixels[size_t(label[x])];
    }
    const int minArea = std::max(16, int(size.width() * size.height() / 25000));
    std::vector<bool> keep(size_t(count), false);
    for (int i = 1; i < count; ++i)
        keep[size_t(i)] = strongPixels[size_t(i)] >= kMinStrongPixels &&
                          stats.at<int>(i, cv::CC_STAT_AREA) >= minArea;
    cv::Mat& kept = w.kept;
    kept.create(changed.size(), CV_8U);
    for (int y = 0; y < labels.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        uchar* out = kept.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            out[x] = keep[size_t(label[x])] ? 255 : 0;
    }

    // Pieces a few pixels apart belong to one change.
    cv::Mat& joined = w.joined;
    cv::Mat& groups = w.groups;
    // A square reach: OpenCV grows by a rectangle in two quick passes.
    const cv::Mat reach = cv::getStructuringElement(
        cv::MORPH_RECT, cv::Size(2 * kMergeRadius + 1, 2 * kMergeRadius + 1));
    cv::dilate(kept, joined, reach);
    cv::bitwise_or(joined, widespread, joined);
    const int groupCount = cv::connectedComponents(joined, groups, 8, CV_32S);
    struct Bounds {
        int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    };
    std::vector<Bounds> bounds(static_cast<std::size_t>(groupCount));
    for (int i = 1; i < count; ++i) {
        if (!keep[size_t(i)])
            continue;
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // Any pixel of the piece names its group; find one on its top row.
        int group = 0;
        for (int px = x; px < x + w && group == 0; ++px)
            if (labels.at<int>(y, px) == i)
                group = groups.at<int>(y, px);
        Bounds& b = bounds[size_t(group)];
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + w);
        b.y1 = std::max(b.y1, y + h);
    }

    // Pieces whose boxes overlap (a blurred patch, a ring with a gap) are one change too:
    // two boxes over one spot would leave the player guessing which one counts.
    std::vector<Bounds> merged;
    for (int g = 1; g < groupCount; ++g)
        if (bounds[size_t(g)].x1 >= 0)
            merged.push_back(bounds[size_t(g)]);
    const auto overlap = [](const Bounds& a, const Bounds& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < merged.size() && !again; ++i)
            for (std::size_t j = i + 1; j < merged.size() && !again; ++j)
                if (overlap(merged[i], merged[j])) {
                    merged[i] = Bounds{
                        std::min(merged[i].x0, merged[j].x0), std::min(merged[i].y0, merged[j].y0),
                        std::max(merged[i].x1, merged[j].x1), std::max(merged[i].y1, merged[j].y1)};
                    merged.erase(merged.begin() + std::ptrdiff_t(j));
                    again = true;
                }
    }

    // The softening widens every change by about its reach; take that back before padding.
    std::vector<RegionTwips> boxes;
    for (Bounds b : merged) {
        if (b.x1 - b.x0 > 2 * kSofteningReach) {
            b.x0 += kSofteningReach;
            b.x1 -= kSofteningReach;
        }
        if (b.y1 - b.y0 > 2 * kSofteningReach) {
            b.y0 += kSofteningReach;
            b.y1 -= kSofteningReach;
        }
        if (const auto box = canvasBox(b.x0, b.y0, b.x1, b.y1, size))
            boxes.push_back(*box);
    }
    std::sort(boxes.begin(), boxes.end(), [](const RegionTwips& a, const RegionTwips& b) {
        return std::pair(a.top, a.left) < std::pair(b.top, b.left);
    });
    return boxes;
}

// A picture of a pair decoded at the working scale and softened into `planes`.
PictureResult decodeAndSoften(const QString& path, Planes& planes) {
    PictureResult picture = decodeForPanel(path, workingSize());
    if (picture)
        softPlanes(picture->image.convertToFormat(QImage::Format_RGB32), planes);
    return picture;
}

} // namespace

std::vector<RegionTwips> findDifferences(const QImage& baseImage, const QImage& alteredImage) {
    if (baseImage.isNull() || baseImage.size() != alteredImage.size())
        return {};
    Workspace& w = workspace();
    softPlanes(baseImage.convertToFormat(QImage::Format_RGB32), w.before);
    measuresOf(w.before, w.contrastBase, w.detailBase);
    softPlanes(alteredImage.convertToFormat(QImage::Format_RGB32), w.after);
    return compareSoftened(w, w.before, w.contrastBase, w.detailBase, baseImage.size());
}

struct SoftenedBase::Parts {
    Planes planes;
    cv::Mat contrast, detail;
};

SoftenedBase::SoftenedBase(const QImage& base) {
    if (base.isNull())
        return;
    auto parts = std::make_shared<Parts>();
    softPlanes(base.convertToFormat(QImage::Format_RGB32), parts->planes);
    measuresOf(parts->planes, parts->contrast, parts->detail);
    parts_ = std::move(parts);
    size_ = base.size();
}

std::vector<RegionTwips> findDifferences(const SoftenedBase& base, const QImage& altered) {
    if (!base.parts_ || base.size() != altered.size())
        return {};
    Workspace& w = workspace();
    softPlanes(altered.convertToFormat(QImage::Format_RGB32), w.after);
    return compareSoftened(w, base.parts_->planes, base.parts_->contrast, base.parts_->detail,
                           base.size());
}

PairDifferences findDifferencesInFiles(const QString& basePath, const QString& alteredPath) {
    keepPictureMemory();
    auto fail = [](PairProblem problem, const QString& path = QString(),
                   QStringList details = {}) -> PairDifferences {
        return Failure<PairProblem>{problem, path, std::move(details)};
    };
    if (basePath.isEmpty())
        return fail(PairProblem::BaseNotChosen);
    if (alteredPath.isEmpty())
        return fail(PairProblem::AlteredNotChosen);
    if (!QFileInfo(basePath).isFile())
        return fail(PairProblem::BaseMissing, basePath);
    if (!QFileInfo(alteredPath).isFile())
        return fail(PairProblem::AlteredMissing, alteredPath);
    // Both pictures are decoded and softened side by side: the altered one on a worker of the
    // global thread pool, into its own planes of this thread's workspace. Each is checked
    // before the sizes are compared, so that a refused picture is reported with its reason
    // (the base picture's first).
    Workspace& w = workspace();
    QFuture<PictureResult> alteredDone =
        QtConcurrent::run([&alteredPath, &w] { return decodeAndSoften(alteredPath, w.after); });
    const PictureResult base = decodeAndSoften(basePath, w.before);
    const PictureResult altered = alteredDone.takeResult();
    if (!base)
        return fail(PairProblem::BaseUnreadable, basePath, pictureFailureFacts(base.failure()));
    if (!altered)
        return fail(PairProblem::AlteredUnreadable, alteredPath,
                    pictureFailureFacts(altered.failure()));
    const QSize baseSize = base->naturalSize, alteredSize = altered->naturalSize;
    if (baseSize != alteredSize)
        return fail(PairProblem::SizesDiffer, QString(),
                    {QString::number(baseSize.width()), QString::number(baseSize.height()),
                     QString::number(alteredSize.width()), QString::number(alteredSize.height())});
    measuresOf(w.before, w.contrastBase, w.detailBase);
    return FoundDifferences{
        baseSize, compareSoftened(w, w.before, w.contrastBase, w.detailBase, workingSize())};
}

} // namespace kv
