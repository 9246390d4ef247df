#include "photo/look.h"

#include "store/canvas.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace kv::photo {

namespace {

cv::Mat disc(int side) {
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
}

// The values (CV_32F) under `mask`, in no order.
std::vector<float> valuesUnder(const cv::Mat& values, const cv::Mat& mask) {
    std::vector<float> v;
    for (int y = 0; y < values.rows; ++y) {
        const float* value = values.ptr<float>(y);
        const uchar* counted = mask.ptr<uchar>(y);
        for (int x = 0; x < values.cols; ++x)
            if (counted[x])
                v.push_back(value[x]);
    }
    return v;
}

// Whether `mask` (CV_8U) holds only 0 and 255.
bool binary(const cv::Mat& mask) {
    cv::Mat between;
    cv::inRange(mask, 1, 254, between);
    return cv::countNonZero(between) == 0;
}

// The loops below marked so are built twice on x86, for AVX2 and for the baseline, the one to
// run chosen when the program loads; elsewhere once, for the baseline (the AVX2 target means
// nothing there).
#if defined(__x86_64__) || defined(__i386__)
#define KV_AVX2_AND_BASELINE __attribute__((target_clones("avx2", "default")))
#else
#define KV_AVX2_AND_BASELINE
#endif

// One step of reachedRound's row distances: each of `cols` pixels of `to` the least of its
// distance in `from` and those `step` pixels either side plus `step` (`from` readable `step`
// pixels before and after the row).
KV_AVX2_AND_BASELINE void nearerBy(const uchar* __restrict from, uchar* __restrict to, int cols,
                                   int step) {
    const uchar k = uchar(step);
#pragma omp simd
    for (int x = 0; x < cols; ++x) {
        const uchar left = from[x - step], right = from[x + step], here = from[x];
        const uchar beside = uchar((left < right ? left : right) + k);
        to[x] = here < beside ? here : beside;
    }
}

// The rows setWithin works on are a whole number of these bytes long: its loop then has no
// remainder to work out a pixel at a time.
constexpr int kWithinChunk = 32;

// Sets (255) each pixel of `out` whose distance in `nearest`, or in `other` when given, is at
// most `reach`; `width` (a multiple of kWithinChunk) pixels of each.
KV_AVX2_AND_BASELINE void setWithin(const uchar* __restrict nearest, const uchar* __restrict other,
                                    uchar* __restrict out, int width, uchar reach) {
    for (int x0 = 0; x0 < width; x0 += kWithinChunk) {
        if (other) {
#pragma omp simd
            for (int x = x0; x < x0 + kWithinChunk; ++x) {
                const uchar a = nearest[x], b = other[x];
                out[x] |= uchar((a < b ? a : b) <= reach ? 255 : 0);
            }
        } else {
#pragma omp simd
            for (int x = x0; x < x0 + kWithinChunk; ++x)
                out[x] |= uchar(nearest[x] <= reach ? 255 : 0);
        }
    }
}

// The pixels within the round kernel `side` across (anchored in its middle, as OpenCV
// anchors it) of a pixel where `set` holds; `set` says per pixel of `mask` whether it counts.
// Nullopt for a kernel whose rows are not centred on its middle (one of an even side), not
// the same above and below it, or one wider than this works out (distances are kept in bytes).
template <typename Set>
std::optional<cv::Mat> reachedRound(const cv::Mat& mask, int side, Set set) {
    const cv::Mat kernel = disc(side);
    const cv::Point anchor(kernel.cols / 2, kernel.rows / 2);
    // Each kernel row is one run about the anchor: toLeft and toRight pixels either side.
    std::vector<std::pair<int, int>> runs(size_t(kernel.rows), {-1, -1});
    bool symmetric = true;
    for (int ky = 0; ky < kernel.rows; ++ky) {
        const uchar* k = kernel.ptr<uchar>(ky);
        for (int kx = 0; kx < kernel.cols; ++kx)
            if (k[kx]) {
                if (runs[size_t(ky)].first < 0)
                    runs[size_t(ky)].first = anchor.x - kx;
                runs[size_t(ky)].second = kx - anchor.x;
            }
        symmetric = symmetric && runs[size_t(ky)].first == runs[size_t(ky)].second;
    }
    // (And rows as far above and below the middle alike, as OpenCV's discs are.)
    for (int ky = 0; ky < kernel.rows; ++ky)
        symmetric = symmetric && runs[size_t(ky)] == runs[size_t(kernel.rows - 1 - ky)];
    if (!symmetric || side > 250)
        return std::nullopt;
    // Each pixel's distance along its row to the nearest counted pixel, exact as far as the
    // widest run reaches and more than it beyond (capped at kFar). Worked out by steps of
    // 1, 2, 4, ... pixels over the whole row, in vector lanes: a step of k takes the least of a
    // pixel's distance and its neighbours' k either side plus k. After the steps up to k every
    // distance below 2k is exact, and none ever comes out shorter than it is.
    int widest = 0;
    for (const auto& run : runs)
        widest = std::max(widest, run.first);
    constexpr uchar kFar = 127; // beyond any run (at most 125); 127 + 64 fits in a byte
    std::vector<int> steps;     // 1, 2, 4, ... until every distance up to `widest` is exact
    for (int step = 1, exact = 0; exact < widest; exact = 2 * step - 1, step *= 2)
        steps.push_back(step);
    const int rows = mask.rows, cols = mask.cols;
    const int pad = steps.empty() ? 0 : steps.back();
    std::vector<uchar> one(size_t(cols + 2 * pad), kFar), other(one);
    // (Padded to whole chunks for setWithin, the padding out of every kernel's reach.)
    const int width = (cols + kWithinChunk - 1) / kWithinChunk * kWithinChunk;
    cv::Mat nearest(rows, width, CV_8U, cv::Scalar(kFar));
    for (int y = 0; y < rows; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        uchar* in = one.data() + pad;
        uchar* out = other.data() + pad;
#pragma omp simd
        for (int x = 0; x < cols; ++x)
            in[x] = set(m[x]) ? 0 : kFar;
        for (const int step : steps) {
            nearerBy(in, out, cols, step);
            std::swap(in, out);
        }
        std::memcpy(nearest.ptr<uchar>(y), in, size_t(cols));
    }
    // A kernel row reaches row y + dy as far as its run: each row of the result is the
    // rows within the kernel's reach compared with their runs, a pass over the row for each
    // pair of kernel rows as far above and below the middle (their runs are the same).
    cv::Mat reached(rows, width, CV_8U);
    const auto rowAt = [&](int at) {
        return at >= 0 && at < rows ? nearest.ptr<uchar>(at) : nullptr;
    };
    for (int y = 0; y < rows; ++y) {
        uchar* out = reached.ptr<uchar>(y);
        std::memset(out, 0, size_t(width));
        for (int ky = 0; ky <= anchor.y; ++ky) {
            const int reach = runs[size_t(ky)].first;
            if (reach < 0)
                continue;
            const uchar* above = rowAt(y + ky - anchor.y);
            const uchar* below = ky < anchor.y ? rowAt(y + anchor.y - ky) : nullptr;
            if (!above)
                std::swap(above, below);
            if (above)
                setWithin(above, below, out, width, uchar(reach));
        }
    }
    return reached(cv::Rect(0, 0, cols, rows));
}

} // namespace

double medianUnder(const cv::Mat& values, const cv::Mat& mask) {
    std::vector<float> v = valuesUnder(values, mask);
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

cv::Vec3f medianColour(const cv::Mat& lab, const cv::Mat& mask) {
    CV_Assert(lab.type() == CV_32FC3);
    const cv::Mat counted = mask.empty() ? cv::Mat(lab.size(), CV_8U, cv::Scalar(255)) : mask;
    std::array<cv::Mat, 3> channels;
    cv::split(lab, channels.data());
    cv::Vec3f median;
    for (int c = 0; c < 3; ++c)
        median[c] = float(medianUnder(channels[size_t(c)], counted));
    return median;
}

double percentileUnder(const cv::Mat& values, const cv::Mat& mask, double share) {
    std::vector<float> v = valuesUnder(values, mask);
    if (v.empty())
        return 0;
    const auto at = v.begin() + std::ptrdiff_t(double(v.size() - 1) * share);
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

cv::Mat greyOf(const cv::Mat& bgr) {
    cv::Mat g;
    cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
    g.convertTo(g, CV_32F);
    return g;
}

cv::Mat fineDetail(const cv::Mat& grey) {
    cv::Mat smooth, f;
    cv::blur(grey, smooth, cv::Size(3, 3));
    cv::absdiff(grey, smooth, f);
    return f;
}

cv::Mat edgeStrength(const cv::Mat& grey) {
    cv::Mat gx, gy, m;
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, m);
    return cv::Mat(m / 4);
}

// The cube root of `t` (a positive, normal float) to within a float's rounding: a guess from
// the exponent's bits (a few per cent off), then two of Halley's steps, which triple the
// correct digits each. A fraction of the cost of std::cbrt, which the Lab of every pixel
// judged needs three times. Branch-free, so that a row's worth vectorises.
namespace {
inline float cubeRoot(float t) {
    float y = std::bit_cast<float>(std::bit_cast<std::uint32_t>(t) / 3 + 709921077u);
    const float y3 = y * y * y;
    y *= (y3 + 2 * t) / (2 * y3 + t);
    const float z3 = y * y * y;
    return y * ((z3 + 2 * t) / (2 * z3 + t));
}

// CIE's f(t) of the XYZ to Lab conversion; both sides are worked out and one kept, so the
// loops calling it have no branch.
inline float labF(float t) {
    const float root = cubeRoot(t);
    const float line = 7.787f * t + 16.0f / 116.0f;
    // A select by bits: a conditional would be moved back into a branch around the root.
    const std::uint32_t keepRoot = 0u - std::uint32_t(t > 0.008856f);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(root) & keepRoot) |
                                (std::bit_cast<std::uint32_t>(line) & ~keepRoot));
}

// One row's Lab from its linear red, green and blue, each channel in a row of its own.
// Kept apart from the table lookups so that the compiler can vectorise it: the same
// operations in the same order, hence the same floats, as a pixel at a time.
// Eight lanes where the processor has AVX2; no FMA, whose fused rounding would change the
// floats.
KV_AVX2_AND_BASELINE void labRow(const float* __restrict r, const float* __restrict g,
                                 const float* __restrict b, int n, float* __restrict l,
                                 float* __restrict a, float* __restrict bb) {
#pragma omp simd
    for (int x = 0; x < n; ++x) {
        const float fx = labF((0.412453f * r[x] + 0.357580f * g[x] + 0.180423f * b[x]) / 0.950456f);
        const float fy = labF(0.212671f * r[x] + 0.715160f * g[x] + 0.072169f * b[x]);
        const float fz = labF((0.019334f * r[x] + 0.119193f * g[x] + 0.950227f * b[x]) / 1.088754f);
        l[x] = (116.0f * fy - 16.0f) * 255.0f / 100.0f;
        a[x] = 500.0f * (fx - fy) + 128.0f;
        bb[x] = 200.0f * (fy - fz) + 128.0f;
    }
}
} // namespace

std::optional<cv::Point2d> middleOf(const cv::Mat& mask) {
    CV_Assert(mask.type() == CV_8U);
    std::int64_t count = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* row = mask.ptr<uchar>(y);
        int rowCount = 0;
        std::int64_t rowX = 0;
#pragma omp simd reduction(+ : rowCount, rowX)
        for (int x = 0; x < mask.cols; ++x) {
            const int set = row[x] != 0;
            rowCount += set;
            rowX += set * x;
        }
        count += rowCount;
        sumX += rowX;
        sumY += std::int64_t(rowCount) * y;
    }
    if (count == 0)
        return std::nullopt;
    return cv::Point2d(double(sumX) / double(count), double(sumY) / double(count));
}

cv::Mat labOf(const cv::Mat& bgr) {
    CV_Assert(bgr.type() == CV_8UC3);
    static const std::array<float, 256> linear = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[size_t(i)] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    cv::Mat lab(bgr.size(), CV_32FC3);
    // Runs of pixels that lie one after the other in memory: the whole picture when it is
    // continuous (pixelsUnder's single column above all), else each row; in pieces of at most
    // kPiece, so that the channel rows stay in the cache.
    constexpr int kPiece = 2048;
    const bool continuous = bgr.isContinuous() && lab.isContinuous();
    const int runs = continuous ? 1 : bgr.rows;
    const size_t runLength = continuous ? bgr.total() : size_t(bgr.cols);
    const size_t piece = std::min<size_t>(runLength, kPiece);
    std::vector<float> channels(piece * 6);
    float *r = channels.data(), *g = r + piece, *b = g + piece, *l = b + piece, *a = l + piece,
          *bb = a + piece;
    for (int y = 0; y < runs; ++y) {
        const uchar* in = bgr.ptr<uchar>(y);
        float* out = lab.ptr<float>(y);
        for (size_t done = 0; done < runLength; done += piece) {
            const int n = int(std::min(piece, runLength - done));
            for (int x = 0; x < n; ++x, in += 3) {
                b[x] = linear[in[0]];
                g[x] = linear[in[1]];
                r[x] = linear[in[2]];
            }
            labRow(r, g, b, n, l, a, bb);
            for (int x = 0; x < n; ++x, out += 3) {
                out[0] = l[x];
                out[1] = a[x];
                out[2] = bb[x];
            }
        }
    }
    return lab;
}

FocusMap::FocusMap(const cv::Mat& base) {
    const cv::Mat grey = greyOf(judged(base, judgingShrink(base.size())));
    cv::Mat blurred;
    // Two judged pixels: about one canvas pixel of a large photo, and a pixel or two of the
    // player's enlarged view.
    cv::GaussianBlur(grey, blurred, cv::Size(0, 0), 2.0);
    const cv::Size grid(canvasSizePx().width(), canvasSizePx().height());
    const auto energy = [&](const cv::Mat& picture) {
        cv::Mat gx, gy, out;
        cv::Sobel(picture, gx, CV_32F, 1, 0);
        cv::Sobel(picture, gy, CV_32F, 0, 1);
        cv::resize(gx.mul(gx) + gy.mul(gy), out, grid, 0, 0, cv::INTER_AREA);
        return out;
    };
    sharp_ = energy(grey);
    reblurred_ = energy(blurred);
}

double FocusMap::sharpness(const cv::Rect& area, const cv::Mat& mask) const {
    if (cv::countNonZero(mask) == 0)
        return 0;
    return cv::mean(sharp_(area), mask)[0] / (cv::mean(reblurred_(area), mask)[0] + 1e-3);
}

double FocusMap::blurredBelow(const cv::Mat& edges) const {
    constexpr int kBlock = 16, kFewestEdgePixels = 12, kFewestBlocks = 40;
    std::vector<double> blocks;
    for (int y = 0; y + kBlock <= edges.rows; y += kBlock)
        for (int x = 0; x + kBlock <= edges.cols; x += kBlock) {
            const cv::Rect block(x, y, kBlock, kBlock);
            if (cv::countNonZero(edges(block)) >= kFewestEdgePixels)
                blocks.push_back(sharpness(block, edges(block)));
        }
    if (blocks.size() < size_t(kFewestBlocks))
        return 0;
    const auto at = [&](double share) {
        const auto it = blocks.begin() + std::ptrdiff_t(double(blocks.size() - 1) * share);
        std::nth_element(blocks.begin(), it, blocks.end());
        return *it;
    };
    const double softQuarter = at(0.25), sharpTenth = at(0.9);
    return softQuarter < kBlurred && sharpTenth >= kInFocus ? kOutOfFocus : 0;
}

cv::Rect lookedAround(const cv::Rect& box) {
    return cv::Rect(box.x - box.width / 2, box.y - box.height / 2, box.width * 2, box.height * 2);
}

int judgingShrink(cv::Size picture) {
    return std::max(1, int(std::lround(picture.width / (2.0 * canvasSizePx().width()))));
}

cv::Mat judged(const cv::Mat& bgr, int shrink) {
    CV_Assert(shrink >= 1);
    const cv::Size size(bgr.cols / shrink, bgr.rows / shrink);
    cv::Mat out;
    cv::resize(bgr(cv::Rect(0, 0, size.width * shrink, size.height * shrink)), out, size, 0, 0,
               cv::INTER_AREA);
    return out;
}

cv::Rect judgedBox(const cv::Rect& canvasBox, cv::Size picture, int shrink) {
    CV_Assert(shrink >= 1);
    const double kx = double(picture.width) / canvasSizePx().width();
    const double ky = double(picture.height) / canvasSizePx().height();
    const int x0 = int(std::floor(canvasBox.x * kx / shrink));
    const int y0 = int(std::floor(canvasBox.y * ky / shrink));
    const int x1 = int(std::ceil((canvasBox.x + canvasBox.width) * kx / shrink));
    const int y1 = int(std::ceil((canvasBox.y + canvasBox.height) * ky / shrink));
    return cv::Rect(x0, y0, x1 - x0, y1 - y0) &
           cv::Rect(0, 0, picture.width / shrink, picture.height / shrink);
}

std::optional<Look> lookOf(const cv::Mat& base, const cv::Mat& altered, const cv::Rect& box,
                           PhotoChange kind) {
    const cv::Rect all(0, 0, base.cols, base.rows);
    const cv::Rect r = box & all;
    if (r.empty())
        return std::nullopt;
    const cv::Rect near = lookedAround(r) & all;
    const cv::Mat b = base(near), a = altered(near);
    const cv::Rect inBox = r - near.tl();
    cv::Mat diff, planes[3];
    cv::absdiff(a, b, diff);
    cv::split(diff, planes);
    cv::Mat change = cv::max(cv::max(planes[0], planes[1]), planes[2]) > 24;
    cv::Mat changed(change.size(), CV_8U, cv::Scalar(0));
    change(inBox).copyTo(changed(inBox));
    cv::morphologyEx(changed, changed, cv::MORPH_OPEN, disc(3));
    const int changedPixels = cv::countNonZero(changed);
    if (changedPixels < kFewestJudgedPixels)
        return std::nullopt;
    const cv::Mat gb = greyOf(b), ga = greyOf(a);
    Look look;
    look.changedPixels = changedPixels;
    cv::Mat inner, closeBy, around, outer, outline;
    cv::erode(changed, inner, disc(5));
    cv::dilate(changed, closeBy, disc(5));
    cv::dilate(changed, around, disc(17));
    around &= ~closeBy;
    if (cv::countNonZero(inner) >= 30 && cv::countNonZero(around) >= 30) {
        look.grainInside = medianUnder(fineDetail(ga), inner);
        look.grainAround = medianUnder(fineDetail(gb), around);
        look.lightInside = cv::mean(ga, inner)[0];
        look.lightAround = cv::mean(gb, around)[0];
    }
    cv::dilate(changed, outer, disc(3));
    cv::erode(changed, outline, disc(3));
    outline = outer & ~outline;
    look.seam = cv::mean(edgeStrength(ga), outline)[0];
    look.sharpestNear =
        percentileUnder(edgeStrength(gb), cv::Mat(gb.size(), CV_8U, cv::Scalar(255)), 0.98);
    if (kind == PhotoChange::Recoloured) {
        // The base's colour just inside the border against just outside it, each averaged
        // along the border over a few pixels.
        const cv::Mat lab = labOf(b);
        cv::Mat out;
        cv::dilate(changed, out, disc(9));
        out &= ~changed;
        // A grey thing's recolour changes its light: its border must lie on a light edge.
        const cv::Scalar inside = cv::mean(lab, changed);
        look.chromaInside = std::hypot(inside[1] - 128, inside[2] - 128);
        const cv::Scalar ground = cv::mean(lab, out);
        look.chromaAround = std::hypot(ground[1] - 128, ground[2] - 128);
        const float lightWeight = look.chromaInside < kGreyChroma ? 1.0f : 0.5f;
        look.onColourEdge = outlineContrast(lab, changed, lightWeight, 4, 12, 11);
    }
    return look;
}

cv::Mat pixelsUnder(const cv::Mat& bgr, const cv::Mat& mask) {
    const int count = cv::countNonZero(mask);
    if (count == 0)
        return cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(0));
    // Every pixel looked at is written, and kept (counted) only where the mask is set: no branch
    // per pixel, and one row spare for the write after the last one kept. Eight mask bytes at
    // a time are skipped where none is set, as along most of a rim's rows.
    cv::Mat column(count + 1, 1, CV_8UC3);
    uchar* out = column.ptr<uchar>();
    size_t n = 0;
    for (int y = 0; y < bgr.rows; ++y) {
        const uchar* in = bgr.ptr<uchar>(y);
        const uchar* m = mask.ptr<uchar>(y);
        const auto take = [&](int x) {
            uchar* o = out + 3 * n;
            const uchar* p = in + 3 * size_t(x);
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
            n += m[x] != 0;
        };
        int x = 0;
        for (; x + 8 <= bgr.cols; x += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, m + x, sizeof eight);
            if (eight != 0)
                for (int k = 0; k < 8; ++k)
                    take(x + k);
        }
        for (; x < bgr.cols; ++x)
            take(x);
    }
    return column.rowRange(0, count);
}

double meanColoursApart(const cv::Mat& a, const cv::Mat& aMask, const cv::Mat& b,
                        const cv::Mat& bMask) {
    const cv::Scalar apart =
        cv::mean(labOf(pixelsUnder(a, aMask))) - cv::mean(labOf(pixelsUnder(b, bMask)));
    return std::sqrt(apart[0] * apart[0] + apart[1] * apart[1] + apart[2] * apart[2]);
}

double sidesApart(const cv::Mat& before, const cv::Mat& beforeRim, const cv::Mat& after,
                  const cv::Mat& afterRim) {
    constexpr int kSectors = 8;
    using Means = std::array<std::optional<cv::Vec3d>, kSectors>;
    const auto sectors = [](const cv::Mat& picture, const cv::Mat& rim) {
        Means means;
        const std::optional<cv::Point2d> middleOfRim = middleOf(rim);
        if (!middleOfRim)
            return means;
        const cv::Point2d middle = *middleOfRim;
        // Only the rim's pixels are turned into Lab: the rest of the picture is not looked at.
        std::vector<cv::Point> where;
        cv::findNonZero(rim, where);
        const cv::Mat lab = labOf(pixelsUnder(picture, rim));
        std::array<cv::Vec3d, kSectors> sum{};
        std::array<int, kSectors> count{};
        for (size_t i = 0; i < where.size(); ++i) {
            const double angle = std::atan2(where[i].y - middle.y, where[i].x - middle.x);
            const auto sector =
                size_t(std::clamp(int((angle + M_PI) / (2 * M_PI) * kSectors), 0, kSectors - 1));
            sum[sector] += cv::Vec3d(lab.at<cv::Vec3f>(int(i)));
            ++count[sector];
        }
        for (size_t i = 0; i < size_t(kSectors); ++i)
            if (count[i] >= 4)
                means[i] = sum[i] / count[i];
        return means;
    };
    const Means from = sectors(before, beforeRim), to = sectors(after, afterRim);
    double farthest = 0;
    for (size_t i = 0; i < size_t(kSectors); ++i)
        if (from[i] && to[i])
            farthest = std::max(farthest, cv::norm(*from[i] - *to[i]));
    return farthest;
}

double outlineContrast(const cv::Mat& lab, const cv::Mat& mask, float lightWeight, int band,
                       double step, int along) {
    cv::Mat in, out, outline;
    cv::erode(mask, in,
              cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * band + 1, 2 * band + 1)));
    in = mask & ~in;
    cv::dilate(mask, out,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * band + 1, 2 * band + 1)));
    out &= ~mask;
    cv::erode(mask, outline, cv::Mat());
    outline = mask & ~outline;
    const auto meanOver = [&](const cv::Mat& where) {
        cv::Mat w, w3, sum, weight, m;
        where.convertTo(w, CV_32F, 1.0 / 255);
        cv::merge(std::vector<cv::Mat>{w, w, w}, w3);
        cv::boxFilter(lab.mul(w3), sum, -1, cv::Size(along, along));
        cv::boxFilter(w3, weight, -1, cv::Size(along, along));
        cv::divide(sum, weight + cv::Scalar::all(1e-3), m);
        return m;
    };
    const cv::Mat inside = meanOver(in), outside = meanOver(out);
    int on = 0, all = 0;
    for (int y = 0; y < outline.rows; ++y) {
        const uchar* o = outline.ptr<uchar>(y);
        const cv::Vec3f* i = inside.ptr<cv::Vec3f>(y);
        const cv::Vec3f* u = outside.ptr<cv::Vec3f>(y);
        for (int x = 0; x < outline.cols; ++x)
            if (o[x]) {
                const cv::Vec3f d = i[x] - u[x];
                ++all;
                on += std::hypot(lightWeight * d[0], d[1], d[2]) > step;
            }
    }
    return all > 0 ? double(on) / all : 0;
}

QString paintedOn(const Look& look, PhotoChange kind, double margin) {
    if (look.grainAround >= 1.0 && look.grainInside < 0.3 * margin * look.grainAround)
        return QStringLiteral("smooth on grainy ground (detail %1 inside, %2 around)")
            .arg(look.grainInside, 0, 'f', 2)
            .arg(look.grainAround, 0, 'f', 2);
    if (look.seam > std::max(1.6 * look.sharpestNear, look.sharpestNear + 9) / margin)
        return QStringLiteral("an edge along its border sharper than the photo's own (%1 "
                              "against %2)")
            .arg(look.seam, 0, 'f', 1)
            .arg(look.sharpestNear, 0, 'f', 1);
    if (kind == PhotoChange::Removed && std::abs(look.lightInside - look.lightAround) > 20 / margin)
        return QStringLiteral("a filled place of another light (%1 inside, %2 around)")
            .arg(look.lightInside, 0, 'f', 1)
            .arg(look.lightAround, 0, 'f', 1);
    if (kind == PhotoChange::Recoloured && look.chromaInside <= kGreyChroma &&
        look.chromaAround > kGreyChroma / margin)
        return QStringLiteral("a grey thing turned lighter or darker on coloured ground (chroma "
                              "%1 around), a grey stain")
            .arg(look.chromaAround, 0, 'f', 1);
    // A change of light alone that fades out along part of a grey thing's border: a stain.
    if (kind == PhotoChange::Recoloured && look.chromaInside <= kGreyChroma &&
        look.onColourEdge < 0.8 * margin)
        return QStringLiteral("a grey thing turned lighter or darker whose border lies on a "
                              "light edge for only %1 of it, a stain")
            .arg(look.onColourEdge, 0, 'f', 2);
    if (kind == PhotoChange::Recoloured && look.onColourEdge < 0.5 * margin)
        return QStringLiteral("a recolour whose border lies on a colour edge for only %1 of it")
            .arg(look.onColourEdge, 0, 'f', 2);
    return {};
}

namespace {

// `mask` grown (or shrunk) by the round kernel `side` across, as OpenCV's morphology works
// it out: a view into a larger mask also sees the pixels of the larger mask around it, within
// the kernel's reach. Worked out only around the mask's set pixels: nothing grows farther,
// and nothing else is left by shrinking. Nullopt when what it sees holds other values than 0
// and 255, or the kernel is wider than reachedRound works out.
std::optional<cv::Mat> roundly(const cv::Mat& mask, int side, bool grow) {
    cv::Size whole;
    cv::Point at;
    mask.locateROI(whole, at);
    const int reach = side / 2 + 1;
    cv::Mat seen = mask;
    seen.adjustROI(reach, reach, reach, reach); // within the larger mask only
    cv::Point seenAt;
    seen.locateROI(whole, seenAt);
    if (!binary(seen))
        return std::nullopt;
    cv::Mat out = cv::Mat::zeros(seen.size(), CV_8U);
    if (const cv::Rect set = cv::boundingRect(seen); !set.empty()) {
        const cv::Rect near =
            cv::Rect(set.x - reach, set.y - reach, set.width + 2 * reach, set.height + 2 * reach) &
            cv::Rect(0, 0, seen.cols, seen.rows);
        if (grow) {
            const auto reached = reachedRound(seen(near), side, [](uchar v) { return v != 0; });
            if (!reached)
                return std::nullopt;
            reached->copyTo(out(near));
        } else {
            // Shrunk where the kernel reaches no unset pixel.
            const auto unset = reachedRound(seen(near), side, [](uchar v) { return v == 0; });
            if (!unset)
                return std::nullopt;
            cv::Mat kept = ~(*unset)(set - near.tl());
            kept.copyTo(out(set));
        }
    }
    return out(cv::Rect(at - seenAt, mask.size())).clone();
}

// roundly, or OpenCV's morphology where roundly does not work it out.
cv::Mat roundlyOrByOpenCv(const cv::Mat& mask, int side, bool grow) {
    if (side > 1)
        if (auto done = roundly(mask, side, grow))
            return *done;
    cv::Mat done;
    cv::morphologyEx(mask, done, grow ? cv::MORPH_DILATE : cv::MORPH_ERODE,
                     disc(std::max(1, side)));
    return done;
}

// One rim pixel's part of rimMismatch along a row of places: to each of `cols` costs, the
// squared distance of the search pixels `b`, `g`, `r` (float planes, one per place) from the
// rim pixel's colour `tb`, `tg`, `tr`.
KV_AVX2_AND_BASELINE void addRimPixel(const float* __restrict b, const float* __restrict g,
                                      const float* __restrict r, float tb, float tg, float tr,
                                      float* __restrict cost, int cols) {
#pragma omp simd
    for (int x = 0; x < cols; ++x) {
        const float db = b[x] - tb, dg = g[x] - tg, dr = r[x] - tr;
        cost[x] += db * db + dg * dg + dr * dr;
    }
}

} // namespace

cv::Mat rimMismatch(const cv::Mat& search, const cv::Mat& templ, const cv::Mat& rim) {
    CV_Assert(search.type() == CV_8UC3 && templ.type() == CV_8UC3 && rim.type() == CV_8U &&
              rim.size() == templ.size() && search.cols >= templ.cols && search.rows >= templ.rows);
    const cv::Size places(search.cols - templ.cols + 1, search.rows - templ.rows + 1);
    cv::Mat cost = cv::Mat::zeros(places, CV_32F);
    std::array<cv::Mat, 3> planes;
    {
        cv::Mat wide;
        search.convertTo(wide, CV_32FC3);
        cv::split(wide, planes.data());
    }
    // The rim is a thin ring, a small share of the template: summed pixel by pixel, it costs
    // less than the correlations over the whole template would.
    struct RimPixel {
        int x, y;
        cv::Vec3f colour;
    };
    std::vector<RimPixel> pixels;
    for (int y = 0; y < rim.rows; ++y) {
        const uchar* on = rim.ptr<uchar>(y);
        const cv::Vec3b* colour = templ.ptr<cv::Vec3b>(y);
        for (int x = 0; x < rim.cols; ++x)
            if (on[x])
                pixels.push_back({x, y, cv::Vec3f(colour[x])});
    }
    for (int y = 0; y < places.height; ++y) {
        float* row = cost.ptr<float>(y);
        for (const RimPixel& p : pixels)
            addRimPixel(planes[0].ptr<float>(y + p.y) + p.x, planes[1].ptr<float>(y + p.y) + p.x,
                        planes[2].ptr<float>(y + p.y) + p.x, p.colour[0], p.colour[1], p.colour[2],
                        row, places.width);
    }
    return cost;
}

cv::Mat grownRound(const cv::Mat& mask, int side) {
    return roundlyOrByOpenCv(mask, side, true);
}

cv::Mat shrunkRound(const cv::Mat& mask, int side) {
    return roundlyOrByOpenCv(mask, side, false);
}

bool coversNeighbour(const cv::Mat& grown, const cv::Mat& own, const std::vector<Neighbour>& others,
                     double most) {
    cv::Mat ownGrown;
    cv::dilate(own, ownGrown, disc(3));
    const cv::Mat covered = grown & ~ownGrown;
    if (cv::countNonZero(covered) == 0)
        return false;
    const int ownArea = cv::countNonZero(own);
    for (const Neighbour& other : others) {
        if (other.area == 0)
            continue;
        // Its ground (its card, the panel it sits on) or a part of it, not a neighbour.
        if (cv::countNonZero(other.thing & own) > 0.3 * std::min(ownArea, other.area))
            continue;
        const int under = cv::countNonZero(other.thing & covered);
        if (under > 4 && under > most * other.area)
            return true;
    }
    return false;
}

bool smearedFill(const cv::Mat& before, const cv::Mat& after, double margin) {
    CV_Assert(before.type() == CV_8UC3 && after.type() == CV_8UC3 && before.size() == after.size());
    constexpr int kReach = 4;
    if (before.cols <= 2 * kReach || before.rows <= 2 * kReach)
        return false;
    cv::Mat diff, planes[3];
    cv::absdiff(before, after, diff);
    cv::split(diff, planes);
    const cv::Mat changed = cv::max(cv::max(planes[0], planes[1]), planes[2]) > 24;
    // The 25 points, 2 pixels apart, within kReach of a pixel.
    cv::Mat points = cv::Mat::zeros(2 * kReach + 1, 2 * kReach + 1, CV_8U);
    for (int y = 0; y < points.rows; y += 2)
        for (int x = 0; x < points.cols; x += 2)
            points.at<uchar>(y, x) = 1;
    cv::Mat deep, touched;
    cv::erode(changed, deep, points);
    cv::dilate(changed, touched, points);
    cv::Mat inner = cv::Mat::zeros(changed.size(), CV_8U);
    inner(cv::Rect(kReach, kReach, changed.cols - 2 * kReach, changed.rows - 2 * kReach))
        .setTo(255);
    const cv::Mat inside = deep & inner, around = ~touched & inner;
    if (cv::countNonZero(inside) < 50 || cv::countNonZero(around) < 50)
        return false;
    const double in = medianUnder(fineDetail(greyOf(after)), inside);
    const double out = medianUnder(fineDetail(greyOf(before)), around);
    return out >= 4.0 / 3.0 && in < 0.35 * margin * out;
}

namespace {

// The scale cv::resize works with: the inverse of its factor, not the ratio of the sides,
// which may differ from it in the last bit.
double areaScale(int src, int dst) {
    return 1.0 / (double(dst) / src);
}

// One source pixel's share of one shrunk pixel, in the order cv::resize's area resampling
// adds them up: shrunk pixels in order, each with its source pixels left to right.
struct AreaTap {
    int to;
    int from;
    float share;
};

std::vector<AreaTap> areaTaps(int src, int dst, double scale) {
    std::vector<AreaTap> taps;
    taps.reserve(size_t(src) * 2);
    for (int d = 0; d < dst; ++d) {
        const double first = d * scale, last = first + scale;
        const double cell = std::min(scale, src - first);
        int from = int(std::ceil(first)), to = int(std::floor(last));
        to = std::min(to, src - 1);
        from = std::min(from, to);
        if (from - first > 1e-3)
            taps.push_back({d, from - 1, float((from - first) / cell)});
        for (int s = from; s < to; ++s)
            taps.push_back({d, s, float(1.0 / cell)});
        if (last - to > 1e-3)
            taps.push_back({d, to, float(std::min(std::min(last - to, 1.0), cell) / cell)});
    }
    return taps;
}

// Where each shrunk pixel's taps begin in `taps`, and one past the last.
std::vector<size_t> tapStarts(const std::vector<AreaTap>& taps, int dst) {
    std::vector<size_t> starts(size_t(dst) + 1, taps.size());
    for (size_t k = taps.size(); k-- > 0;)
        starts[size_t(taps[k].to)] = k;
    for (int d = dst; d-- > 0;)
        starts[size_t(d)] = std::min(starts[size_t(d)], starts[size_t(d) + 1]);
    return starts;
}

} // namespace

void shrinkByAreaWithin(const cv::Mat& src, cv::Mat& dst, const cv::Rect& wanted) {
    CV_Assert(src.type() == CV_8UC3 && dst.type() == CV_8UC3 && dst.cols <= src.cols &&
              dst.rows <= src.rows);
    const cv::Rect part = wanted & cv::Rect(0, 0, dst.cols, dst.rows);
    if (part.empty())
        return;
    const double scaleX = areaScale(src.cols, dst.cols), scaleY = areaScale(src.rows, dst.rows);
    const int wholeX = cvRound(scaleX), wholeY = cvRound(scaleY);
    if (std::abs(scaleX - wholeX) < DBL_EPSILON && std::abs(scaleY - wholeY) < DBL_EPSILON) {
        // A whole factor: each shrunk pixel is the mean of its own block alone, which OpenCV
        // works out the same way wherever the block lies.
        cv::Mat out = dst(part);
        cv::resize(src(cv::Rect(part.x * wholeX, part.y * wholeY, part.width * wholeX,
                                part.height * wholeY)),
                   out, part.size(), 0, 0, cv::INTER_AREA);
        return;
    }
    // Otherwise OpenCV's general area resampling, for these pixels only: each source row's
    // shares across in floats, then the rows' shares down, added in the same order, rounded
    // once at the end.
    const std::vector<AreaTap> across = areaTaps(src.cols, dst.cols, scaleX);
    const std::vector<AreaTap> down = areaTaps(src.rows, dst.rows, scaleY);
    const std::vector<size_t> acrossStart = tapStarts(across, dst.cols);
    const std::vector<size_t> downStart = tapStarts(down, dst.rows);
    const size_t width = size_t(part.width) * 3;
    // Bands of shrunk rows, each worked out on its own (on as many threads as OpenCV uses):
    // each pixel's sums are the same whichever band it falls in.
    const auto band = [&](const cv::Range& rows) {
        std::vector<float> row(width), sum(width);
        // A source row that straddles two shrunk rows is shared across once for both.
        int rowFrom = -1;
        for (int y = part.y + rows.start; y < part.y + rows.end; ++y) {
            for (size_t j = downStart[size_t(y)]; j < downStart[size_t(y) + 1]; ++j) {
                if (down[j].from != rowFrom) {
                    rowFrom = down[j].from;
                    const uchar* in = src.ptr<uchar>(rowFrom);
                    // Each shrunk pixel's shares added up in registers, from 0 and in the
                    // order of its taps.
                    float* o = row.data();
                    for (int d = part.x; d < part.br().x; ++d, o += 3) {
                        float c0 = 0, c1 = 0, c2 = 0;
                        for (size_t k = acrossStart[size_t(d)]; k < acrossStart[size_t(d) + 1];
                             ++k) {
                            const float share = across[k].share;
                            const uchar* i = in + size_t(across[k].from) * 3;
                            c0 = c0 + float(i[0]) * share;
                            c1 = c1 + float(i[1]) * share;
                            c2 = c2 + float(i[2]) * share;
                        }
                        o[0] = c0;
                        o[1] = c1;
                        o[2] = c2;
                    }
                }
                const float share = down[j].share;
                float* __restrict total = sum.data();
                const float* __restrict rowShares = row.data();
                if (j == downStart[size_t(y)]) {
#pragma omp simd
                    for (size_t x = 0; x < width; ++x)
                        total[x] = share * rowShares[x];
                } else {
#pragma omp simd
                    for (size_t x = 0; x < width; ++x)
                        total[x] += share * rowShares[x];
                }
            }
            uchar* out = dst.ptr<uchar>(y) + size_t(part.x) * 3;
            for (size_t x = 0; x < width; ++x)
                out[x] = cv::saturate_cast<uchar>(sum[x]);
        }
    };
    // Bands of some 64 000 pixels: small parts stay on the calling thread.
    const double bands = std::max(1.0, double(part.area()) / 64000);
    cv::parallel_for_(cv::Range(0, part.height), band, bands);
}

cv::Rect areaReach(cv::Size src, cv::Size dst, const cv::Rect& srcRect) {
    const double scaleX = areaScale(src.width, dst.width),
                 scaleY = areaScale(src.height, dst.height);
    const int x0 = int(std::floor(srcRect.x / scaleX)) - 1,
              y0 = int(std::floor(srcRect.y / scaleY)) - 1;
    const int x1 = int(std::floor((srcRect.x + srcRect.width) / scaleX)) + 2,
              y1 = int(std::floor((srcRect.y + srcRect.height) / scaleY)) + 2;
    return cv::Rect(x0, y0, x1 - x0, y1 - y0) & cv::Rect(0, 0, dst.width, dst.height);
}

} // namespace kv::photo
