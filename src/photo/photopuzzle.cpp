#include "photo/photopuzzle.h"

#include "base/log.h"
#include "maker/boxdrawing.h"
#include "photo/helperthread.h"
#include "photo/look.h"
#include "pictures/picturefile.h"
#include "plugins/finder/finder.h"
#include "store/canvas.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include <time.h>

namespace kv::photo {

namespace {

// Everything is planned on the canvas grid (449 x 457 pixels, the panel size) and painted
// at the base picture's own detail.
QSize canvasGrid() {
    return canvasSizePx();
}

// What a level asks of its differences. Sides and distances in canvas pixels.
struct LevelRules {
    int fewest;      // boxes at least
    int most;        // boxes at most
    int largestSide; // the windows a change is painted in
    int smallestSide;
    // Windows around smaller things, down to this side, are tried after the level's own
    // ones: a photo whose things are mostly small (bark, leaves, pebbles) still gives the
    // level's number of changes. Their changes must show as many pixels as any other.
    int spareSmallestSide;
    int visiblePixels; // canvas pixels that must change by more than kVisibleChange
    double strength;   // 1 for strong changes; less for subtler ones
};

LevelRules rulesFor(scenes::Level level) {
    switch (level) {
    case scenes::Level::Easy:
        return {10, 12, 84, 60, 46, 150, 1.0};
    case scenes::Level::Normal:
        break;
    case scenes::Level::Hard:
        return {14, 16, 52, 36, 36, 40, 0.65};
    }
    return {12, 14, 68, 46, 36, 80, 0.85};
}

// A change counts as seen where a canvas pixel moves by more than this in some channel.
constexpr int kVisibleChange = 40;
// The fewest such pixels any box holds, whatever the level.
constexpr int kFewestVisiblePixels = 30;
// Canvas pixels that move by more than this belong to the change and lie inside its box.
constexpr int kTouched = 8;
// Room around a change inside its box, and between two boxes, in canvas pixels.
constexpr int kBoxPadding = 2;
constexpr int kWindowGap = 8;
// Windows keep this far from the pressable area's edges (canvas pixels).
constexpr int kEdgeMargin = 4;
// A place stands out from its surroundings by this much (Lab, light or colour).
constexpr float kStandsOut = 24.0f;
// What recompression at the set's JPEG quality may leave outside the boxes (0..255, after
// the check's 3 x 3 blur).
constexpr int kJpegNoise = 14;
// A copied thing's surroundings and those of the place it goes to, as a Lab distance of their
// average colours: a copy farther than this would lie on ground of another kind than its own.
constexpr double kNearBackground = 20;
// A canvas pixel lies on an edge where the 3 x 3 Sobel gradient of its grey is above this
// (a step of about 12 grey levels), and a thing's outline must lie this much on edges.
constexpr float kEdgeGradient = 48.0f;
constexpr double kOutlineOnEdges = 0.55;
// A thing lifted off and laid back (mirrored, turned, resized) carries its outline along: a
// mask that strays off the thing's edges shows as a ragged rim of the old ground, so these
// kinds ask for more of the outline on edges.
constexpr double kLiftedOutlineOnEdges = 0.7;
// A recolour turns a whole thing: its border must lie on a colour edge of the photo for at
// least this share of it (an edge of at least kColourEdge in Lab, light counting half), and
// its inside must be of one colour (the spread of a and b below kOneColour).
constexpr double kRecolourOnColourEdge = 0.7;
// The same share for a grey thing turned lighter or darker: nearly all of it, as a change of
// light alone that fades out somewhere along the thing's outline reads as a stain.
constexpr double kGreyRecolourOnEdge = 0.9;
constexpr double kColourEdge = 14;
constexpr double kOneColour = 9;
// A filled place is refused when the fine detail inside it and that of its surroundings
// differ by more than this factor either way, and a pasted thing when its detail and that
// of the place it goes to do.
constexpr double kGrainFactor = 2.0;
// Ground is plain where this share of a place's rim lies within half of kStandsOut of the rim's
// median colour (paper, a card, a painted wall).
constexpr double kPlainGround = 0.8;
// Ground is smooth enough to be filled without grain of its own (grown in from its rim) where
// its typical fine detail (fineDetail, grey levels) is below this.
constexpr double kSmoothGround = 1.2;
// A grey thing counts as even (a surface that could be painted another shade) when its
// light varies by less than this (standard deviation, L in 0..255).
constexpr double kEvenThing = 10;
// A thing whose colour (a and b) lies this near its ground's is of the ground's stuff.
constexpr double kGroundColour = 8;
// How many other things a copy (a duplicate, an added detail) is taken from at most, the
// first whose surroundings match the place's.
constexpr size_t kCopySources = 6;
// A copy seldom finds ground of its own kind to lie on; a puzzle has at most this many of each
// kind of copy, the rest of its differences are other kinds. A puzzle that would end with
// more (taken to reach its level's fewest) is refused, and the next seed is tried: copies are
// the changes most likely to look pasted (a blob of pith on the lime, a squirrel's eye on the
// bark), and a photo that only reaches its fewest with them has too little else to change.
constexpr int kMostCopies = 1;
// How many windows are tried for a change of another kind in place of a copy the puzzle keeps
// only to reach its level's fewest (each window costs the tries of every kind but copies; on
// the photos tried, a window that takes one was among the first five).
constexpr int kMostTriedElsewhere = 6;
// How many windows ahead of the one being painted the helper thread takes things away in.
// Three: at two, on two cores, the painter came to a window whose cut-out was still being
// worked out some twenty milliseconds of a camera photo's puzzle; the helper is idle enough to
// work out one window more, and one not come to is dropped unstarted.
constexpr size_t kLookAhead = 3;
// The share of its outline along which a thing must stand apart from its ground in colour or
// light to be copied while a puzzle still has other windows to paint: a piece of a trace, a
// strand of fur or a chunk of pith runs on into its surroundings, and a copy of it shows cut.
constexpr double kCopiedApart = 0.8;
// How far (Lab) the mean colour of a duplicate's thing may lie from that of the thing it is
// laid over: a window of a facade over another window, a square of a board over another, not
// a white bar over a dark pane or a pale block over a dark shrub.
constexpr double kDuplicateColour = 20;
// The share of its outline along which the thing a duplicate is laid over must stand apart
// from its ground (Window::apart): a duplicate takes the place of a thing, and one laid over a
// patch that hardly stands out (a highlight on the flesh of a fruit, a blade's lit edge among
// blades, a stretch of wall) is laid on the ground itself.
constexpr double kCoveredApart = 0.75;
// How far (Lab) a recolour moves the mean colour of a pale thing at least, by deepening its
// colour as it turns (a pale orange print turned deep pink), and how many times deeper the
// colour may grow for it. Turned alone, a pale thing's colour hardly moves: a printed motif
// turned from orange to red changes no channel by a visible step. Cyan, blue and purple things
// are only turned: a patch of sky between branches deepened reads as a cyan stain.
constexpr double kRecolourMove = 40;
constexpr double kRecolourDeepest = 1.8;
// A coloured thing is of its ground's stuff, for a recolour, where its mean colour (a and b)
// lies within this share of its colour's depth of its ground's.
constexpr double kSameStuff = 0.2;
// How much of the thing a duplicate is laid over may show round it, and how much of the
// duplicate may lie off that thing (shares of their pixels, beyond a pixel's play): one
// window over another, one square of a board over another. A copy that leaves half of the
// thing standing beside it (a capacitor split in two, a window frame gone jagged) or hangs far
// over its ground (a white blob across a wing, a whisker laid over an eye) looks laid on.
constexpr double kDuplicateFit = 0.4;
// How much of the covered thing a duplicate may leave bare (a share of its pixels, as
// kDuplicateFit) and be laid over it as it stands: a rim's worth of a window frame shows as
// the frame, a loop of an 8 beside a 5 as a ghost. Beyond it, the thing is taken away under
// the copy; where it cannot be, the copy may leave a little more of it bare (a pane's edge by
// the copy of another pane reads as one wider pane), but not on plain ground, where what it
// leaves bare stands out as a ghost (the loops of an 8 behind a 9 on paper).
constexpr double kBareUnderCopy = 0.05;
constexpr double kBareUnfilled = 0.15;
// How much an added detail may stand out from the place it is laid on, against how much it
// stood out from its own ground (meanColoursApart): it goes among things nearer its own colour
// than its ground was, a spot among spots, a stroke among strokes. One that stands out there
// as much as at home or more (a pale block on a blurred town, a wallpaper's motif on a leaf, a
// dark blob over a round cell of a circuit board) looks laid on.
constexpr double kAddedStandsOut = 0.9;
// How much of the plain ground an added detail brings with it may lie over detail where it is
// laid (groundOverDetail).
constexpr double kGroundOverDetail = 0.03;
// A thing grown, or a detail added, may cover this share of a thing beside it
// (coversNeighbour). A square of a chessboard grown as at 简单 or 普通 covers a fifth of each
// square beside it, and as at 困难 about this share.
constexpr double kCoversNeighbour = 0.15;
// The same share for a thing to be moved: a move of a piece of texture shuffles it.
constexpr double kMovedApart = 0.8;
// A thing whose smallest enclosing rectangle is this many times as long as it is wide is long:
// it is turned only end over end.
constexpr float kLongThing = 1.6f;
// A thing whose upper half is lighter or darker than its lower half by more than this (Lab
// light in 8-bit units, as labOf gives), the darker a shade of the lighter, is lit from one
// side, as a ledge over its shadow or a tuft of grass over its own shade is: it is not turned.
constexpr double kLitFromOneSide = 30;
// Two parts of a thing whose mean colours (a and b) lie this near are of the same stuff.
constexpr double kSameColour = 12;
// How much stronger than the lit part's colour a shaded part's may be and still be a shade
// of it (a shaded face of terracotta comes out a little deeper).
constexpr double kDeeperShade = 1.5;
// A grained thing (fur, brush strokes, grass, the lie of a stripe's edge) that a mirror or a
// quarter turn would lay across the grain of its ground by more than this is not mirrored,
// and is turned only end over end: the strands of a tuft of fur laid crosswise in the fur
// read as a smudge. The measure is the turn of the grain away from the ground's, as a share
// of a right angle, times how plainly both are grained (acrossTheGrain).
constexpr double kAcrossTheGrain = 0.25;
// A thing whose own colour runs on past its outline (pixels within kSameColourRun of its
// mean colour, joined to it, covering more than kPieceOfMore times its own pixels) is a
// piece of something larger: a cornice's end, a sill, a stretch of a roof, a leaf of a
// pattern. Mirrored, turned, resized or moved, it comes loose from the rest and floats as a
// blob; copied elsewhere, it shows the edges it was cut along.
constexpr double kSameColourRun = 10;
constexpr double kPieceOfMore = 1.15;
// How much stricter than the measure of finished puzzles the painter judges a change's look
// (paintedOn), as it sees the pictures before JPEG recompression.
constexpr double kLookMargin = 1.1;
// How many windows are looked at, best first.
constexpr size_t kWindowsTried = 300;
// A thing found at two scales or thresholds gives one window; the other masks of it are kept
// as second looks, tried after every other window (a mask from another scale may follow the
// thing where the first did not). A puzzle takes at most this many of them: a photo with too
// few things at a level is refused rather than filled with other looks at the same few.
constexpr int kMostSecondLooks = 1;
// How many finder rounds may replace edits that the finder does not see as planned.
constexpr int kFinderRounds = 4;
// How many kinds of change there are (PhotoChange).
constexpr size_t kKinds = 9;
static_assert(size_t(PhotoChange::Doubled) + 1 == kKinds, "kKinds counts every PhotoChange");
// Ground is even (a place for a fill grown from it, a thing doubled laid on it) where its light,
// and its colour counting 1.3 times, spread by less than this (standard deviation, Lab).
constexpr double kEvenGround = 14;
// A thing doubled lands on bare ground whose mean colour lies this near (Lab) the colour of
// the ground around it.
constexpr double kBareGround = 16;
// A step in grey of this many levels is an edge of the ground a thing doubled is not laid
// across (a fold of cloth, the seam of two slabs), faint as it may be.
constexpr float kFaintEdge = 6;
// How many places a thing is tried doubled on.
constexpr size_t kLandings = 2;
// How far apart (Lab distance) the ground on one side of a moved, mirrored or turned thing
// may be from the ground that lay on that side of it before: a narrow strip of ground varies
// more than the whole rim (kNearBackground), but not as much as the grounds on either side
// of a border.
constexpr double kNearSide = 50;
// How much larger a share of the ground a grown thing covers past its rim may stand out from
// the median colour of the rim's outer half than the share of that half itself does
// (growsPastItsRim).
constexpr double kPastTheRim = 0.15;

// The processor time this thread has spent, for the debug log of where the time goes (a
// busy machine stretches wall-clock times past meaning).
struct CpuTimer {
    qint64 started = now();
    static qint64 now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    void start() { started = now(); }
    qint64 elapsed() const { return now() - started; }
    qint64 restart() {
        const qint64 was = elapsed();
        start();
        return was;
    }
};

struct Rng {
    std::mt19937 engine;
    explicit Rng(quint32 seed) : engine(seed) {}
    // An integer in [low, high].
    int between(int low, int high) { return low + int(engine() % quint32(high - low + 1)); }
    double unit() { return double(engine()) / double(std::mt19937::max()); }
};

// A picture as 8-bit BGR (empty for a null picture). RGB32 pixels lie in memory as B, G, R,
// 255 (the byte order of 0xffRRGGBB on a little-endian machine), so one pass drops the fourth
// byte.
cv::Mat bgrOf(const QImage& image) {
    if (image.isNull())
        return {};
    const QImage rgb32 =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    cv::Mat wrapped(rgb32.height(), rgb32.width(), CV_8UC4, const_cast<uchar*>(rgb32.constBits()),
                    size_t(rgb32.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(wrapped, bgr,
                 Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? cv::COLOR_BGRA2BGR : cv::COLOR_RGBA2BGR);
    return bgr;
}

// The way back, as RGB32.
QImage imageOf(const cv::Mat& bgr) {
    QImage rgb32(bgr.cols, bgr.rows, QImage::Format_RGB32);
    cv::Mat wrapped(rgb32.height(), rgb32.width(), CV_8UC4, rgb32.bits(),
                    size_t(rgb32.bytesPerLine()));
    cv::cvtColor(bgr, wrapped,
                 Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? cv::COLOR_BGR2BGRA : cv::COLOR_BGR2RGBA);
    return rgb32;
}

// The way back: an 8-bit BGR picture from Lab in the units labOf gives.
cv::Mat bgrOfLab(const cv::Mat& lab) {
    const auto finv = [](float t) {
        return t > 0.206893f ? t * t * t : (t - 16.0f / 116.0f) / 7.787f;
    };
    const auto gamma = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return 255.0f * (v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f);
    };
    cv::Mat bgr(lab.size(), CV_8UC3);
    for (int y = 0; y < lab.rows; ++y) {
        const float* in = lab.ptr<float>(y);
        uchar* out = bgr.ptr<uchar>(y);
        for (int x = 0; x < lab.cols; ++x, in += 3, out += 3) {
            const float fy = (in[0] * 100.0f / 255.0f + 16.0f) / 116.0f;
            const float fx = fy + (in[1] - 128.0f) / 500.0f;
            const float fz = fy - (in[2] - 128.0f) / 200.0f;
            const float X = 0.950456f * finv(fx), Y = finv(fy), Z = 1.088754f * finv(fz);
            const float r = 3.240479f * X - 1.537150f * Y - 0.498535f * Z;
            const float g = -0.969256f * X + 1.875992f * Y + 0.041556f * Z;
            const float b = 0.055648f * X - 0.204043f * Y + 1.057311f * Z;
            out[0] = cv::saturate_cast<uchar>(gamma(b));
            out[1] = cv::saturate_cast<uchar>(gamma(g));
            out[2] = cv::saturate_cast<uchar>(gamma(r));
        }
    }
    return bgr;
}

// The largest change of any channel, per pixel.
cv::Mat channelChange(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    std::array<cv::Mat, 3> planes;
    cv::split(diff, planes.data());
    cv::Mat largest;
    cv::max(planes[0], planes[1], largest);
    cv::max(largest, planes[2], largest);
    return largest;
}

// Maps canvas pixels onto the picture's pixels and back.
struct Grid {
    double kx = 1, ky = 1;
    cv::Size picture;
    cv::Rect toPicture(const cv::Rect& canvas) const {
        const int x0 = int(std::floor(canvas.x * kx)), y0 = int(std::floor(canvas.y * ky));
        const int x1 = std::min(picture.width, int(std::ceil((canvas.x + canvas.width) * kx)));
        const int y1 = std::min(picture.height, int(std::ceil((canvas.y + canvas.height) * ky)));
        return cv::Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

struct Window {
    cv::Rect canvas; // canvas pixels
    double score = 0;
    cv::Mat thing;           // the thing in it: a mask of the window's canvas pixels, 255 inside
    double onEdges = 0;      // the share of the thing's outline lying on edges of the picture
    bool flat = false;       // the thing is a flat plane of its ground (planeOfGround)
    bool whole = false;      // the thing is a whole thing of one colour (wholeThing)
    bool spare = false;      // a smaller thing or a strong core: tried after the level's own
    double apart = 0;        // the share of its outline standing apart from its ground in colour
                             // or light (outlineContrast, light counting fully)
    bool secondLook = false; // another mask of a thing that has a window of its own
    bool weighed = false;    // flat, whole and apart are worked out (weigh)
};

// `mask` as one solid thing: holes filled. Empty when it is no compact thing (a sliver of an
// edge, a stripe, a ragged spread of texture).
cv::Mat solidThing(const cv::Mat& mask) {
    std::vector<std::vector<cv::Point>> outline;
    cv::findContours(mask.clone(), outline, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (outline.size() != 1)
        return {};
    cv::Mat solid(mask.size(), CV_8U, cv::Scalar(0));
    cv::drawContours(solid, outline, -1, cv::Scalar(255), cv::FILLED);
    // A stripe is no thing, also when it runs aslant (a shadow across a facade, the sliver of
    // an edge).
    const cv::RotatedRect turned = cv::minAreaRect(outline.front());
    const cv::Rect bounds = cv::boundingRect(solid);
    if (std::min(bounds.width, bounds.height) * 3 < std::max(bounds.width, bounds.height) ||
        std::min(turned.size.width, turned.size.height) * 6 <
            std::max(turned.size.width, turned.size.height))
        return {};
    std::vector<cv::Point> hull;
    cv::convexHull(outline.front(), hull);
    if (cv::countNonZero(solid) < 0.55 * cv::contourArea(hull))
        return {};
    return solid;
}

// How many pieces (8-connected) of at least `fewest` pixels `mask` (CV_8U) holds.
int piecesOf(const cv::Mat& mask, int fewest) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    int pieces = 0;
    for (int i = 1; i < count; ++i)
        pieces += stats.at<int>(i, cv::CC_STAT_AREA) >= fewest;
    return pieces;
}

// The share of `mask`'s pixels lying more than a pixel off `other` (both 8-bit masks of one
// size, 255 inside); 0 for an empty `mask`.
double shareOff(const cv::Mat& mask, const cv::Mat& other) {
    const int all = cv::countNonZero(mask);
    if (all == 0)
        return 0;
    cv::Mat near;
    cv::dilate(other, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    return double(cv::countNonZero(mask & ~near)) / all;
}

// Windows around the things of the picture, best first (the seed shuffles windows of about
// equal worth): at three scales, the places whose colour or light stands out from their
// surroundings (centre against surround, as the eye picks things out) and that are of a size
// the level paints (windows of the level's spare sizes, and the strong cores that the third
// threshold finds, after all the others). Each window leaves room around its thing for a
// change to grow.
// The share of a thing's outline (canvas pixels of `thing`, placed at `at` in `edges`) that
// lies on an edge of the picture. A real thing has an outline the eye can follow; a blob of
// blurred background or a soft patch of light has none, and changing it looks painted on.
double outlineOnEdges(const cv::Mat& thing, const cv::Mat& edges, cv::Point at) {
    cv::Mat inner, outline;
    cv::erode(thing, inner, cv::Mat());
    outline = thing & ~inner;
    const int all = cv::countNonZero(outline);
    if (all == 0)
        return 0;
    const cv::Mat near = edges(cv::Rect(at, thing.size()));
    return double(cv::countNonZero(outline & near)) / all;
}

// Whether the place under `thing` (a mask of `lab`'s pixels, Lab as labOf gives) is a
// shadow rather than a thing a person would change: darker than the lit surface around it by
// more than a thing stands out, hardly coloured (the ground's hue kept, only darkened), with
// little texture of its own.
bool shadow(const cv::Mat& lab, const cv::Mat& thing) {
    cv::Mat wider;
    cv::dilate(thing, wider, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
    const cv::Mat rim = wider & ~thing;
    if (cv::countNonZero(rim) < 8)
        return true;
    cv::Scalar inMean, inSpread, rimMean, rimSpread;
    cv::meanStdDev(lab, inMean, inSpread, thing);
    cv::meanStdDev(lab, rimMean, rimSpread, rim);
    const double chroma = std::hypot(inMean[1] - 128, inMean[2] - 128);
    const double rimChroma = std::hypot(rimMean[1] - 128, rimMean[2] - 128);
    const double darker = rimMean[0] - inMean[0];
    return darker > kStandsOut && chroma < 10 + 0.5 * rimChroma && inSpread[0] < 0.5 * darker;
}

// Whether the thing under `thing` (a mask of `lab`'s pixels) is a flat plane of the ground
// around it: even in light, and of the ground's own colour (a lit or shaded panel of a wall,
// not a thing of its own colour). Taken away, moved or copied, such a plane shows as a slab.
bool planeOfGround(const cv::Mat& lab, const cv::Mat& thing) {
    cv::Mat wider;
    cv::dilate(thing, wider, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
    const cv::Mat rim = wider & ~thing;
    cv::Scalar inMean, inSpread;
    cv::meanStdDev(lab, inMean, inSpread, thing);
    const cv::Scalar rimMean = cv::mean(lab, rim);
    return inSpread[0] < kEvenThing &&
           std::hypot(inMean[1] - rimMean[1], inMean[2] - rimMean[2]) < kGroundColour;
}

// Whether `mask` covers a whole thing of one colour in `lab` (the patch in Lab, as labOf
// gives): inside, a and b vary little; along most of its outline (at least `onEdge` of it)
// the colour just inside differs clearly from the colour just outside (light counting half for
// a coloured thing; for a grey one, whose recolour changes its light, light counts fully). A
// mask that ends inside a thing or spreads onto its ground has no such edge, and a recolour of
// it shows as a blotch. `band`: about two canvas pixels, in `lab`'s pixels.
bool wholeThing(const cv::Mat& lab, const cv::Mat& mask, bool coloured, int band,
                double onEdge = kRecolourOnColourEdge) {
    cv::Scalar mean, spread;
    cv::meanStdDev(lab, mean, spread, mask);
    if (std::hypot(spread[1], spread[2]) > kOneColour)
        return false;
    return outlineContrast(lab, mask, coloured ? 0.5f : 1.0f, band, kColourEdge, 4 * band + 1) >=
           onEdge;
}

// The mean colour of `w`'s thing in `labF`, the canvas grid in Lab (labOf).
cv::Scalar thingColour(const cv::Mat& labF, const Window& w) {
    return cv::mean(labF(w.canvas), w.thing);
}

// Works out what the kinds ask of `w`'s thing (Window::flat, whole, apart) from `labF`, the
// canvas grid in Lab (labOf); once.
void weigh(const cv::Mat& labF, Window& w) {
    if (w.weighed)
        return;
    const cv::Mat lab = labF(w.canvas);
    const cv::Scalar inMean = thingColour(labF, w);
    const bool coloured = std::hypot(inMean[1] - 128, inMean[2] - 128) > 18;
    w.flat = planeOfGround(lab, w.thing);
    w.whole = wholeThing(lab, w.thing, coloured, 2);
    w.apart = outlineContrast(lab, w.thing, 1.0f, 2, kColourEdge, 9);
    w.weighed = true;
}

// A thing found standing out from its surroundings, before it is judged by the photo's focus
// and given its window's score (thingWindows).
struct Candidate {
    cv::Rect window; // canvas pixels
    cv::Mat thing;   // as Window::thing
    double onEdges = 0;
    double area = 0;     // the thing's pixels as found (canvas pixels)
    double strength = 0; // how far it stands out from its surroundings, on average
    bool spare = false;
};

// The things standing out from their surroundings blurred with `sigma` (canvas pixels), in
// the order thingWindows takes them. `labF`: the canvas grid in Lab; `edges`: its edges,
// widened a pixel. Reads only its arguments, so the blurs may be worked out side by side.
std::vector<Candidate> candidatesAt(double sigma, const cv::Mat& labF, const cv::Mat& edges,
                                    const LevelRules& rules) {
    const QSize pressable = pressableSizePx();
    const int largestWindow = rules.largestSide * 3 / 2;
    const int smallestWindow = rules.smallestSide * 2 / 3;
    const int smallestSpare = rules.spareSmallestSide * 2 / 3;
    std::vector<Candidate> found;
    // A wide blur is as good on a smaller copy and costs a fraction of the time.
    const double shrink = sigma / 5.0;
    cv::Mat reduced, surround;
    cv::resize(labF, reduced, cv::Size(), 1.0 / shrink, 1.0 / shrink, cv::INTER_AREA);
    cv::GaussianBlur(reduced, reduced, cv::Size(0, 0), sigma / shrink);
    cv::resize(reduced, surround, labF.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat away = labF - surround;
    std::array<cv::Mat, 3> d;
    cv::split(away, d.data());
    cv::Mat colour = cv::abs(d[1]) + cv::abs(d[2]);
    cv::Mat light = cv::abs(d[0]);
    cv::Mat standsOut;
    cv::max(colour, light, standsOut);
    // Higher thresholds part things that touch and find the strong core of a faint
    // spread (the knots and ridges of bark).
    for (const float level : {kStandsOut, 1.8f * kStandsOut, 2.6f * kStandsOut}) {
        cv::Mat mask = standsOut > level;
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        cv::Mat labels, stats, centroids;
        const int count =
            cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
        for (int i = 1; i < count; ++i) {
            const cv::Rect bounds(
                stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
            const int side = int(std::max(bounds.width, bounds.height) * 1.6) + 6;
            if (side < smallestSpare || side > largestWindow)
                continue;
            if (side > pressable.width() - 2 * kEdgeMargin)
                continue;
            const int cx = bounds.x + bounds.width / 2, cy = bounds.y + bounds.height / 2;
            const int x =
                std::clamp(cx - side / 2, kEdgeMargin, pressable.width() - kEdgeMargin - side);
            const int y =
                std::clamp(cy - side / 2, kEdgeMargin, pressable.height() - kEdgeMargin - side);
            const cv::Rect window(x, y, side, side);
            cv::Mat piece = labels(window) == i;
            cv::morphologyEx(piece, piece, cv::MORPH_CLOSE,
                             cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
            cv::Mat thing = solidThing(piece);
            if (thing.empty())
                continue;
            const double onEdges = outlineOnEdges(thing, edges, window.tl());
            if (onEdges < kOutlineOnEdges || shadow(labF(window), thing))
                continue;
            const double area = stats.at<int>(i, cv::CC_STAT_AREA);
            const double strength = cv::mean(standsOut(bounds), labels(bounds) == i)[0];
            const bool spare = side < smallestWindow || level > 2 * kStandsOut;
            found.push_back({window, thing, onEdges, area, strength, spare});
        }
    }
    return found;
}

// `small`: the picture on the canvas grid (BGR); `labF`: the same in Lab (labOf); `base`: the
// picture at its own detail, whose focus is judged. The widest blur's things and the focus
// are worked out on `helper` meanwhile.
std::vector<Window> thingWindows(const cv::Mat& small, const cv::Mat& labF, const cv::Mat& base,
                                 const LevelRules& rules, Rng& rng, Rng& spareRng,
                                 HelperThread& helper) {
    // The helper's jobs hold what they read and write: should this end early by a throw, a
    // job still running reads nothing of it.
    auto focus = std::make_shared<std::optional<FocusMap>>();
    const auto focusJob = helper.post([focus, base] { focus->emplace(base); });
    // Where the picture has an edge, a little widened (an outline found by contrast lies
    // within a pixel of the edge).
    cv::Mat grey, gx, gy, gradient, edges, widened;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, gradient);
    edges = gradient > kEdgeGradient;
    cv::dilate(edges, widened, cv::Mat());
    auto widest = std::make_shared<std::vector<Candidate>>();
    const auto widestJob = helper.post(
        [widest, labF, widened, rules] { *widest = candidatesAt(20.0, labF, widened, rules); });
    std::vector<Candidate> candidates = candidatesAt(5.0, labF, widened, rules);
    for (Candidate& c : candidatesAt(10.0, labF, widened, rules))
        candidates.push_back(std::move(c));
    helper.finish(focusJob);
    helper.finish(widestJob);
    for (Candidate& c : *widest)
        candidates.push_back(std::move(c));
    // In a photo of things in focus before a blurred background, nothing in the blur is
    // changed: a blurred blob (a face in the crowd, a leaf behind the squirrel) has no shape
    // of its own, and any change to it reads as a smudge. Judged along the thing's outline.
    const double outOfFocus = (*focus)->blurredBelow(edges);
    const cv::Mat round5 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    std::vector<Window> windows;
    for (Candidate& c : candidates) {
        if (outOfFocus > 0) {
            cv::Mat outer, inner;
            cv::dilate(c.thing, outer, round5);
            cv::erode(c.thing, inner, round5);
            if ((*focus)->sharpness(c.window, outer & ~inner) < outOfFocus)
                continue;
        }
        // Spare windows draw from a source of their own, so that the level's windows come in
        // the same order with or without them.
        const double score =
            c.strength * std::sqrt(c.area) * (0.7 + 0.6 * (c.spare ? spareRng : rng).unit());
        windows.push_back({c.window, score, c.thing, c.onEdges, false, false, c.spare});
    }
    std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) {
        return std::pair(!a.spare, a.score) > std::pair(!b.spare, b.score);
    });
    // The same thing seen at two scales gives one window; its other masks come last, as
    // second looks.
    std::vector<Window> distinct, secondLooks;
    for (const Window& w : windows) {
        bool seen = false;
        for (const Window& d : distinct)
            if ((w.canvas & d.canvas).area() > 0.6 * std::min(w.canvas.area(), d.canvas.area()))
                seen = true;
        if (!seen)
            distinct.push_back(w);
        else
            secondLooks.push_back(w);
        if (distinct.size() >= kWindowsTried)
            break;
    }
    const size_t firstLooks = distinct.size();
    for (Window& w : secondLooks) {
        if (distinct.size() >= firstLooks + kWindowsTried)
            break;
        // (One window per place: the painter knows a window by its place.)
        if (std::any_of(distinct.begin(), distinct.end(),
                        [&](const Window& d) { return d.canvas == w.canvas; }))
            continue;
        w.spare = true;
        w.secondLook = true;
        distinct.push_back(std::move(w));
    }
    // What the kinds ask of a thing is worked out when the painter first asks (weigh): of
    // some 300 windows, a few dozen are tried.
    return distinct;
}

cv::Rect inflated(const cv::Rect& r, int by) {
    return cv::Rect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}

// True when `mask` keeps at least `margin` pixels off the patch's sides.
bool awayFromSides(const cv::Mat& mask, int margin) {
    const cv::Rect r = cv::boundingRect(mask);
    return !r.empty() && r.x >= margin && r.y >= margin && r.x + r.width <= mask.cols - margin &&
           r.y + r.height <= mask.rows - margin;
}

// `mask` moved by the affine `move` into a mask of `size`, its edge kept sharp; nullopt when
// it comes within 3 pixels of the sides (a thing moved there would be cut off).
std::optional<cv::Mat> maskMovedInside(const cv::Mat& mask, const cv::Mat& move, cv::Size size) {
    // Only where the mask's bounds land is anything moved: the rest stays empty.
    const cv::Rect bounds = inflated(cv::boundingRect(mask), 1);
    std::vector<cv::Point2f> corners{cv::Point2f(float(bounds.x), float(bounds.y)),
                                     cv::Point2f(float(bounds.br().x), float(bounds.y)),
                                     cv::Point2f(float(bounds.x), float(bounds.br().y)),
                                     cv::Point2f(float(bounds.br().x), float(bounds.br().y))};
    cv::transform(corners, corners, move);
    const cv::Rect lands =
        inflated(cv::boundingRect(corners), 2) & cv::Rect(0, 0, size.width, size.height);
    if (lands.empty())
        return std::nullopt;
    cv::Mat moved = cv::Mat::zeros(size, CV_8U);
    cv::Mat shifted = move.clone();
    shifted.at<double>(0, 2) -= lands.x;
    shifted.at<double>(1, 2) -= lands.y;
    cv::Mat part = moved(lands);
    cv::warpAffine(mask, part, shifted, lands.size(), cv::INTER_LINEAR);
    cv::threshold(moved, moved, 127, 255, cv::THRESH_BINARY);
    if (!awayFromSides(moved, 3))
        return std::nullopt;
    return moved;
}

// A mask softened at its edge, as weights 0..1 (CV_32F).
cv::Mat softened(const cv::Mat& mask, double sigma) {
    cv::Mat weights;
    mask.convertTo(weights, CV_32F, 1.0 / 255);
    cv::GaussianBlur(weights, weights, cv::Size(0, 0), sigma);
    return weights;
}

// out = weights * changed + (1 - weights) * target, in place on target.
void blendInto(const cv::Mat& changed, cv::Mat& target, const cv::Mat& weights) {
    cv::Mat a, b, w3;
    changed.convertTo(a, CV_32FC3);
    target.convertTo(b, CV_32FC3);
    cv::merge(std::vector<cv::Mat>{weights, weights, weights}, w3);
    cv::Mat out = a.mul(w3) + b.mul(cv::Scalar::all(1.0) - w3);
    out.convertTo(target, CV_8UC3);
}

// The fine detail of a picture under `mask`: the mean distance of its grey from a slightly
// blurred copy, in grey levels. Blurred or smeared places have little, sharp texture much.
double detailOf(const cv::Mat& picture, const cv::Mat& mask) {
    cv::Mat grey, smooth, fine;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(grey, CV_32F);
    cv::GaussianBlur(grey, smooth, cv::Size(0, 0), 1.0);
    cv::absdiff(grey, smooth, fine);
    return cv::mean(fine, mask)[0];
}

// The mean gradient of a picture's grey under `mask` (3 x 3 Sobel, grey levels per pixel).
double edgeEnergy(const cv::Mat& picture, const cv::Mat& mask) {
    cv::Mat grey, gx, gy, gradient;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, gradient);
    return cv::mean(gradient, mask)[0] / 4;
}

// Fits pieces of the photo to one place: each `source` gets a smooth correction added that
// makes it agree with `target` on `rim`, the rim's differences spread over the picture by
// normalised convolution, worked out at a quarter of the size. What depends on the place
// alone (the target and the rim's weights at that size) is worked out once for all the
// pieces tried there. All pictures 8-bit BGR of one size; the results too.
class Membrane {
  public:
    Membrane(const cv::Mat& target, const cv::Mat& hole, const cv::Mat& rim)
        : size_(cvRound(target.cols * kShrink), cvRound(target.rows * kShrink)), offRim_(rim == 0) {
        cv::Mat w;
        cv::Mat(rim != 0).convertTo(w, CV_32F, 1.0 / 255);
        cv::resize(w, w, size_, 0, 0, cv::INTER_AREA);
        cv::merge(std::vector<cv::Mat>{w, w, w}, weights_);
        dividers_ = weights_ + cv::Scalar::all(1e-6);
        target_ = onRim(target);
        const cv::Rect box = cv::boundingRect(hole);
        sigma_ = std::max(1.5, std::max(box.width, box.height) * kShrink / 4);
        cv::Mat spread;
        cv::GaussianBlur(weights_, spread, cv::Size(0, 0), sigma_);
        spreadWeights_ = spread + cv::Scalar::all(1e-3);
    }

    cv::Mat fitted(const cv::Mat& source) const {
        cv::Mat diff = (target_ - onRim(source)).mul(weights_);
        cv::GaussianBlur(diff, diff, cv::Size(0, 0), sigma_);
        cv::Mat correction;
        cv::divide(diff, spreadWeights_, correction);
        cv::resize(correction, correction, source.size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat out;
        source.convertTo(out, CV_32FC3);
        out += correction;
        out.convertTo(out, CV_8UC3);
        return out;
    }

  private:
    static constexpr double kShrink = 0.25;

    // `picture` at a quarter of the size, each pixel the mean of the rim's pixels it covers
    // and of those alone (0 where it covers none): a pixel of the small copy that also covers
    // the place would bring the colour of the thing taken away into the correction, which
    // spreads it over the whole place as a haze of that colour.
    cv::Mat onRim(const cv::Mat& picture) const {
        cv::Mat f;
        picture.convertTo(f, CV_32FC3);
        f.setTo(cv::Scalar::all(0), offRim_);
        cv::resize(f, f, size_, 0, 0, cv::INTER_AREA);
        cv::divide(f, dividers_, f);
        return f;
    }

    cv::Size size_;
    cv::Mat offRim_; // CV_8U of the pictures' size, 255 off the rim
    // At a quarter of the size, CV_32FC3: the place, the rim's share of each pixel (and that
    // share kept off 0, to divide by), the shares spread.
    cv::Mat target_, weights_, dividers_, spreadWeights_;
    double sigma_ = 1.5;
};

class Painter {
  public:
    Painter(const cv::Mat& base, const LevelRules& rules, quint32 seed)
        : base_(base), altered_(base.clone()), rules_(rules), rng_(seed ^ 0x9e3779b9u),
          doubleRng_(seed ^ 0x27d4eb2fu), seed_(seed) {
        grid_.picture = base.size();
        grid_.kx = double(base.cols) / canvasGrid().width();
        grid_.ky = double(base.rows) / canvasGrid().height();
        // The canvas grid halves the grid the checks see changes on: shrunk from it by a whole
        // factor, which is quick and gives the same averages as shrinking the picture itself.
        // (By shrinkByAreaWithin: the pixels of cv::resize's area shrink, a fifth quicker for a
        // factor that is not whole, as a 2560 x 1600 photo's.)
        seenBase_.create(canvasGrid().height() * 2, canvasGrid().width() * 2, CV_8UC3);
        if (base_.cols >= seenBase_.cols && base_.rows >= seenBase_.rows)
            shrinkByAreaWithin(base_, seenBase_, cv::Rect(0, 0, seenBase_.cols, seenBase_.rows));
        else
            cv::resize(base_, seenBase_, seenBase_.size(), 0, 0, cv::INTER_AREA);
        cv::resize(seenBase_, small_, cv::Size(canvasGrid().width(), canvasGrid().height()), 0, 0,
                   cv::INTER_AREA);
    }

    struct Done {
        cv::Rect window; // canvas pixels
        cv::Rect box;    // canvas pixels
        PhotoChange kind;
        cv::Rect source; // a copy's thing, in picture pixels; empty for other kinds
    };

    // Paints up to the level's number of differences. False when the picture has too little
    // in it for the fewest the level needs.
    bool paint() {
        CpuTimer timer;
        timer.start();
        Rng spareRng(seed_ ^ 0x85ebca6bu);
        labGrid_ = labOf(small_);
        windows_ = thingWindows(small_, labGrid_, base_, rules_, rng_, spareRng, helper_);
        levelWindows_ = size_t(std::count_if(windows_.begin(), windows_.end(),
                                             [](const Window& w) { return !w.spare; }));
        qCDebug(lcPhoto) << "things found in" << timer.elapsed() << "ms";
        postFinderBase();
        const int wanted = rng_.between(rules_.fewest, rules_.most);
        // The order kinds are tried in, shuffled by the seed; kinds used least go first.
        kindOrder_ = {PhotoChange::Removed,  PhotoChange::Duplicated, PhotoChange::Recoloured,
                      PhotoChange::Mirrored, PhotoChange::Turned,     PhotoChange::Resized,
                      PhotoChange::Added,    PhotoChange::Moved};
        std::shuffle(kindOrder_.begin(), kindOrder_.end(), rng_.engine);
        // Doubling draws from a source of its own: where nothing is doubled, the other kinds
        // make the same choices as they would without it.
        kindOrder_.insert(kindOrder_.begin() + doubleRng_.between(0, int(kindOrder_.size())),
                          PhotoChange::Doubled);
        fill(wanted);
        for (int round = 0; round < kFinderRounds; ++round) {
            if (int(done_.size()) < rules_.fewest)
                return false;
            if (dropUnseen() == 0) {
                qCDebug(lcPhoto) << "kinds" << distinctKinds();
                return (distinctKinds() >= 5 || mixKinds()) && !tooManyCopies();
            }
            fill(wanted);
        }
        return false;
    }

    const cv::Mat& altered() const { return altered_; }
    const std::vector<Done>& done() const { return done_; }

  private:
    // A copy of another thing of the photo laid over the thing of a place (a duplicate, an
    // added detail). A doubled thing is none: it is laid on bare ground like its own.
    static bool isCopy(PhotoChange kind) {
        return kind == PhotoChange::Duplicated || kind == PhotoChange::Added;
    }

    // Whether the puzzle holds more than kMostCopies of a kind of copy.
    bool tooManyCopies() const {
        const KindUses uses = kindUses();
        return uses[size_t(PhotoChange::Duplicated)] > kMostCopies ||
               uses[size_t(PhotoChange::Added)] > kMostCopies;
    }

    using KindUses = std::array<int, kKinds>; // changes of each kind, by PhotoChange

    KindUses kindUses() const {
        KindUses uses{};
        for (const Done& d : done_)
            ++uses[size_t(d.kind)];
        return uses;
    }

    // How many kinds `uses` has at least one change of. A thing doubled and a thing
    // duplicated over another are one kind: both show a thing twice.
    static int kindsIn(KindUses uses) {
        uses[size_t(PhotoChange::Duplicated)] += uses[size_t(PhotoChange::Doubled)];
        uses[size_t(PhotoChange::Doubled)] = 0;
        return int(std::count_if(uses.begin(), uses.end(), [](int n) { return n > 0; }));
    }

    int distinctKinds() const { return kindsIn(kindUses()); }

    // Whether a change of `kind` would add a kind to a puzzle of `uses`.
    static bool addsKind(KindUses uses, PhotoChange kind) {
        const int before = kindsIn(uses);
        ++uses[size_t(kind)];
        return kindsIn(uses) > before;
    }

    // The kinds in the seed's order, those used least in `uses` first.
    std::vector<PhotoChange> leastUsedFirst(const KindUses& uses) const {
        std::vector<PhotoChange> kinds = kindOrder_;
        std::stable_sort(kinds.begin(), kinds.end(), [&](PhotoChange a, PhotoChange b) {
            return uses[size_t(a)] < uses[size_t(b)];
        });
        return kinds;
    }

    // Too few kinds: paints the missing kinds into windows not used yet, then takes back
    // boxes of the commonest kinds down to the level's most; failing that, paints over the
    // boxes of the commonest kinds with others. Returns whether the puzzle came out varied
    // enough (and still seen as planned).
    bool mixKinds() {
        for (const PhotoChange kind : kindOrder_) {
            if (distinctKinds() >= 5)
                break;
            if (!addsKind(kindUses(), kind))
                continue;
            // Any window clear of the boxes, also one refused before: the kinds that paint
            // differently each time (a turn, a source, a size) may take it now. A copy first
            // of things standing apart from their ground, then of any.
            bool painted = false;
            for (const bool apart : {true, false}) {
                if (!apart && !isCopy(kind))
                    break;
                copiesStandApart_ = apart;
                for (Window& w : windows_) {
                    if (painted || !clearOfBoxes(w.canvas) || !mayLook(w))
                        continue;
                    weigh(labGrid_, w);
                    if (auto done = tryKind(kind, w.canvas)) {
                        done_.push_back(*done);
                        painted = true;
                    }
                }
            }
            copiesStandApart_ = false;
        }
        while (int(done_.size()) > rules_.most) {
            const KindUses uses = kindUses();
            const auto commonest =
                size_t(std::max_element(uses.begin(), uses.end()) - uses.begin());
            const auto last = std::find_if(done_.rbegin(), done_.rend(), [&](const Done& d) {
                return size_t(d.kind) == commonest;
            });
            restore(last->box);
            done_.erase(std::next(last).base());
        }
        if (distinctKinds() >= 5)
            return int(done_.size()) >= rules_.fewest && dropUnseen() == 0;
        for (size_t i = 0; i < done_.size() && distinctKinds() < 5; ++i) {
            const KindUses uses = kindUses();
            if (uses[size_t(done_[i].kind)] < 2)
                continue;
            const Done old = done_[i];
            const cv::Rect area = grid_.toPicture(old.box);
            const cv::Mat painted = altered_(area).clone();
            restore(old.box);
            done_.erase(done_.begin() + std::ptrdiff_t(i));
            bool replaced = false;
            for (PhotoChange kind : kindOrder_) {
                if (!addsKind(uses, kind))
                    continue;
                if (auto done = tryKind(kind, old.window)) {
                    done_.insert(done_.begin() + std::ptrdiff_t(i), *done);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                // Painted again, or else put back as it was (a thing doubled is known by the
                // place it landed on, and is not painted there again).
                if (auto done = tryKind(old.kind, old.window)) {
                    done_.insert(done_.begin() + std::ptrdiff_t(i), *done);
                } else {
                    painted.copyTo(altered_(area));
                    alteredChanged(area);
                    done_.insert(done_.begin() + std::ptrdiff_t(i), old);
                }
            }
        }
        return distinctKinds() >= 5 && int(done_.size()) >= rules_.fewest && dropUnseen() == 0;
    }

    // Whether `window` may be painted: a second look only while the puzzle has fewer than
    // kMostSecondLooks of them.
    bool mayLook(const Window& window) const {
        if (!window.secondLook)
            return true;
        const auto looks = std::count_if(done_.begin(), done_.end(), [&](const Done& d) {
            const Window* w = windowAt(d.window);
            return w && w->secondLook;
        });
        return looks < kMostSecondLooks;
    }

    bool clearOfBoxes(const cv::Rect& window) const {
        return std::none_of(done_.begin(), done_.end(), [&](const Done& d) {
            return (inflated(d.box, kWindowGap) & window).area() > 0;
        });
    }

    // Whether the window has not been refused before and keeps clear of the boxes painted so
    // far: the whole window, or with `thingOnly` just its thing (the window may then reach
    // over a box: only the pixels a change alters are laid into the picture, and checkedBox
    // keeps the change's box apart).
    bool isFree(const Window& window, bool thingOnly) const {
        const cv::Rect clear =
            thingOnly ? cv::boundingRect(window.thing) + window.canvas.tl() : window.canvas;
        for (const Done& d : done_)
            if ((inflated(d.box, kWindowGap) & clear).area() > 0)
                return false;
        for (const cv::Rect& r : refused_)
            if (r == window.canvas)
                return false;
        return true;
    }

    // Which kinds a pass of fillFrom tries.
    enum class Pass {
        Some,   // every kind, copies up to kMostCopies of each
        Copies, // only copies, in the windows left for them, without limit
        None,   // every kind but copies
    };

    // One pass over the windows for fill, until `wanted` differences are painted. With
    // Pass::Copies only copy kinds are tried, in the windows of `copiesOnly`; with
    // Pass::Some, a window where a copy was left untried goes to `copiesOnly` instead of
    // being refused.
    void fillFrom(int wanted, Pass pass, std::vector<cv::Rect>& copiesOnly) {
        const bool copies = pass == Pass::Copies;
        copiesStandApart_ = !copies;
        // Windows clear of every box first; then, when they run out, those whose thing alone
        // is clear (in a photo whose things are few and crowded, such as knots in bark).
        for (size_t i = 0; i < 2 * windows_.size() && int(done_.size()) < wanted; ++i) {
            const bool thingOnly = i >= windows_.size();
            Window& candidate = windows_[i % windows_.size()];
            const cv::Rect window = candidate.canvas;
            const auto left = std::find(copiesOnly.begin(), copiesOnly.end(), window);
            if (copies != (left != copiesOnly.end()) || !isFree(candidate, thingOnly) ||
                !mayLook(candidate))
                continue;
            weigh(labGrid_, candidate);
            if (!copies) // (a pass of copies takes nothing away and doubles nothing)
                lookAhead(i % windows_.size(), thingOnly);
            const KindUses uses = kindUses();
            bool painted = false, copyLeft = false;
            for (PhotoChange kind : leastUsedFirst(uses)) {
                if (copies != isCopy(kind) && pass != Pass::Some)
                    continue;
                if (pass == Pass::Some && isCopy(kind) && uses[size_t(kind)] >= kMostCopies) {
                    copyLeft = true;
                    continue;
                }
                if (auto done = tryKind(kind, window)) {
                    done_.push_back(*done);
                    painted = true;
                    break;
                }
            }
            if (copies)
                copiesOnly.erase(left);
            if (painted)
                continue;
            if (copyLeft)
                copiesOnly.push_back(window);
            else
                refused_.push_back(window);
        }
    }

    // Takes further windows until `wanted` differences are painted or the windows run out.
    // Copies (duplicates, added details) seldom find ground of their own kind, so a puzzle
    // takes kMostCopies of each kind at first, and more only while it is short of the level's
    // fewest (fewerCopies then looks for other changes in their place; a puzzle left with
    // them is refused).
    void fill(int wanted) {
        CpuTimer timer;
        timer.start();
        std::vector<cv::Rect> copiesOnly; // windows left for a copy, should one be needed
        fillFrom(wanted, Pass::Some, copiesOnly);
        if (int(done_.size()) < rules_.fewest)
            fillFrom(rules_.fewest, Pass::Copies, copiesOnly);
        copiesStandApart_ = false;
        for (const cv::Rect& window : copiesOnly)
            if (std::find(refused_.begin(), refused_.end(), window) == refused_.end())
                refused_.push_back(window);
        fewerCopies(wanted);
        qCDebug(lcPhoto) << "unpainted" << QList<int>(unpainted_.begin(), unpainted_.end())
                         << "unseen" << QList<int>(unseen_.begin(), unseen_.end());
        qCDebug(lcPhoto) << "filled in" << timer.elapsed() << "ms";
        qCDebug(lcPhoto) << "windows" << windows_.size() << "painted" << done_.size() << "refused"
                         << refused_.size() << "things" << things_.size();
    }

    // Copies look laid on more often than any other kind: each copy the puzzle's five kinds
    // do not need is taken back, and its window painted with another kind; where none fits,
    // the copy stays out while the puzzle keeps the level's fewest, and other windows are
    // painted without copies up to `wanted`; otherwise a change of another kind is looked for
    // in a few windows still free (otherThanCopyElsewhere), and only where there is none
    // does the copy go back as it was.
    void fewerCopies(int wanted) {
        // From the last: a change painted instead lands at the same place in done_, those of
        // other windows after it, so each copy is looked at once.
        for (size_t i = done_.size(); i-- > 0;) {
            if (!isCopy(done_[i].kind))
                continue;
            KindUses uses = kindUses();
            --uses[size_t(done_[i].kind)];
            if (kindsIn(uses) < 5)
                continue;
            const Done old = done_[i];
            const cv::Rect area = grid_.toPicture(old.box);
            const cv::Mat copied = altered_(area).clone();
            restore(old.box);
            done_.erase(done_.begin() + std::ptrdiff_t(i));
            std::optional<Done> instead;
            for (PhotoChange kind : leastUsedFirst(uses))
                if (!isCopy(kind) && (instead = tryKind(kind, old.window)))
                    break;
            if (instead) {
                done_.insert(done_.begin() + std::ptrdiff_t(i), *instead);
            } else if (int(done_.size()) >= rules_.fewest) {
                std::vector<cv::Rect> none;
                fillFrom(wanted, Pass::None, none);
                copiesStandApart_ = false;
            } else if ((instead = otherThanCopyElsewhere(uses))) {
                // At the end of done_, past the place the loop has reached: it is no copy, so
                // there is nothing to look at again.
                done_.push_back(*instead);
            } else {
                copied.copyTo(altered_(area));
                alteredChanged(area);
                done_.insert(done_.begin() + std::ptrdiff_t(i), old);
            }
        }
    }

    // A change of a kind other than a copy, the kinds least used in `uses` first, in one of
    // the first kMostTriedElsewhere windows free for it (isFree: clear of the boxes and not
    // refused before; a window refused once seldom takes a change when tried again). Nullopt
    // when none can be painted.
    std::optional<Done> otherThanCopyElsewhere(const KindUses& uses) {
        int tried = 0;
        for (Window& w : windows_) {
            if (!isFree(w, false) || !mayLook(w))
                continue;
            if (++tried > kMostTriedElsewhere)
                break;
            weigh(labGrid_, w);
            for (PhotoChange kind : leastUsedFirst(uses))
                if (!isCopy(kind))
                    if (auto done = tryKind(kind, w.canvas))
                        return done;
        }
        return std::nullopt;
    }

    // Runs the difference finder over the pictures as the game compares them and takes
    // back every change it does not see as exactly one box of its own. Returns how many
    // were taken back.
    int dropUnseen() {
        const cv::Size working(workingSize().width(), workingSize().height());
        CpuTimer timer;
        timer.start();
        // The base picture as the finder compares it is made once, on the helper thread while
        // it has nothing else to do (finderBase). So is the altered one's copy at the working
        // size, which after that is shrunk again only where the altered picture was written
        // since.
        if (!finderBase_) {
            if (!finderBaseAhead_.job)
                postFinderBase();
            helper_.finish(finderBaseAhead_.job);
            finderBase_ = std::move(*finderBaseAhead_.result);
            finderBaseAhead_ = {};
            // The altered picture began as the base; alteredSince_ holds every write since.
            alteredWork_ = finderBase_->work.clone();
        }
        if (working.width > altered_.cols || working.height > altered_.rows) {
            // A photo smaller than the working size is enlarged, all of it each time.
            cv::resize(altered_, alteredWork_, working, 0, 0, cv::INTER_AREA);
        } else {
            // A window written several times (painted, taken back, painted again) is shrunk
            // once: reaches that overlap are joined into the rectangle round them.
            std::vector<cv::Rect> reaches;
            for (const cv::Rect& r : alteredSince_) {
                cv::Rect reach = areaReach(altered_.size(), working, r);
                for (bool joined = true; joined;) {
                    joined = false;
                    for (auto it = reaches.begin(); it != reaches.end(); ++it)
                        if ((*it & reach).area() > 0) {
                            reach |= *it;
                            reaches.erase(it);
                            joined = true;
                            break;
                        }
                }
                reaches.push_back(reach);
            }
            for (const cv::Rect& reach : reaches)
                shrinkByAreaWithin(altered_, alteredWork_, reach);
        }
        alteredSince_.clear();
        const std::vector<RegionTwips> found =
            findDifferences(finderBase_->softened, imageOf(alteredWork_));
        qCDebug(lcPhoto) << "finder" << timer.elapsed() << "ms";
        std::vector<int> hits(done_.size(), 0);
        std::vector<bool> bad(done_.size(), false);
        for (const RegionTwips& f : found) {
            const cv::Rect r(int(f.left / kTwipsPerPixel), int(f.top / kTwipsPerPixel),
                             int(f.width / kTwipsPerPixel), int(f.height / kTwipsPerPixel));
            std::vector<size_t> over;
            for (size_t i = 0; i < done_.size(); ++i)
                if ((r & done_[i].box).area() > 0)
                    over.push_back(i);
            if (over.empty()) {
                // A change nobody planned: the window it came from is taken back.
                for (size_t i = 0; i < done_.size(); ++i)
                    if ((r & inflated(done_[i].window, kWindowGap)).area() > 0)
                        bad[i] = true;
            }
            for (size_t i : over) {
                ++hits[i];
                if (over.size() > 1)
                    bad[i] = true;
            }
        }
        int dropped = 0;
        qCDebug(lcPhoto) << "finder found" << found.size() << "for" << done_.size();
        for (size_t i = done_.size(); i-- > 0;) {
            if (hits[i] == 1 && !bad[i])
                continue;
            restore(done_[i].box);
            refused_.push_back(done_[i].window);
            done_.erase(done_.begin() + std::ptrdiff_t(i));
            ++dropped;
        }
        return dropped;
    }

    // The base picture at the finder's working size, and made ready for the finder.
    struct FinderBase {
        cv::Mat work;
        SoftenedBase softened;
    };

    // Hands the helper thread the base picture's finderBase, for when it has nothing else to
    // do: it reads only the base picture, which nothing writes.
    void postFinderBase() {
        auto result = std::make_shared<FinderBase>();
        auto job = helper_.postWhenIdle([this, result] {
            const cv::Size working(workingSize().width(), workingSize().height());
            if (working == seenBase_.size())
                result->work = seenBase_;
            else
                cv::resize(base_, result->work, working, 0, 0, cv::INTER_AREA);
            result->softened = SoftenedBase(imageOf(result->work));
        });
        finderBaseAhead_ = Ahead<FinderBase>{std::move(job), std::move(result)};
    }

    // Takes a change back: its box (canvas pixels) gets the base picture's pixels again.
    void restore(const cv::Rect& box) {
        const cv::Rect r = grid_.toPicture(box);
        base_(r).copyTo(altered_(r));
        alteredChanged(r);
    }

    // Every write to altered_ tells which of its pixels (a rectangle in picture pixels) it
    // may have changed, for the finder's shrunk copy.
    void alteredChanged(const cv::Rect& r) { alteredSince_.push_back(r); }

    // A window's thing, found in the base picture on the canvas grid and scaled to the
    // window's picture pixels with a smooth outline; remembered by window.
    std::optional<cv::Mat> thingIn(const cv::Rect& window) {
        const WindowKey key = keyOf(window);
        if (const auto known = things_.find(key); known != things_.end())
            return known->second;
        std::optional<cv::Mat> thing = thingMaskOf(window);
        things_.emplace(key, thing);
        return thing;
    }

    // thingIn's work, remembering nothing (the helper thread works it out too).
    std::optional<cv::Mat> thingMaskOf(const cv::Rect& window) const {
        std::optional<cv::Mat> thing;
        if (const Window* w = windowAt(window))
            thing = w->thing;
        if (thing) {
            cv::Mat large;
            cv::resize(*thing, large, grid_.toPicture(window).size(), 0, 0, cv::INTER_LINEAR);
            // Blurred only near the thing: farther away the blur of an empty mask is empty.
            const double sigma = std::max(0.5, grid_.kx * 0.5);
            const cv::Rect near = inflated(cv::boundingRect(large), int(std::ceil(4 * sigma)) + 2) &
                                  cv::Rect(0, 0, large.cols, large.rows);
            cv::Mat blurred = cv::Mat::zeros(large.size(), CV_8U), part = blurred(near);
            cv::GaussianBlur(large(near), part, cv::Size(0, 0), sigma);
            cv::threshold(blurred, large, 127, 255, cv::THRESH_BINARY);
            thing = large;
        }
        return thing;
    }

    // What the caches kept per window know a window by: its place and size.
    using WindowKey = std::array<int, 4>;
    static WindowKey keyOf(const cv::Rect& window) {
        return {window.x, window.y, window.width, window.height};
    }

    // The window found at `window` (canvas pixels), or null for a place that is none.
    const Window* windowAt(const cv::Rect& window) const {
        for (const Window& w : windows_)
            if (w.canvas == window)
                return &w;
        return nullptr;
    }

    // The share of the outline of `window`'s thing that lies on the picture's edges (0 for a
    // window that is not one of the things found).
    double outlineShare(const cv::Rect& window) const {
        const Window* w = windowAt(window);
        return w ? w->onEdges : 0;
    }

    // The share of `window`'s thing's outline standing apart from its ground (Window::apart);
    // 0 for a window that is not one of the things found.
    double apartShare(const cv::Rect& window) {
        const Window* w = weighedAt(window);
        return w ? w->apart : 0;
    }

    // Whether `window`'s thing is a whole thing of one colour (Window::whole).
    bool wholeThingIn(const cv::Rect& window) {
        const Window* w = weighedAt(window);
        return w && w->whole;
    }

    // Whether `window`'s thing is a piece of something larger (kPieceOfMore): its colour runs
    // on past its outline, over the canvas grid around its window (a window's side each way).
    // Worked out once per window; false for a place that is no window.
    bool pieceOfMore(const cv::Rect& window) {
        const WindowKey key = keyOf(window);
        if (const auto known = piecesOfMore_.find(key); known != piecesOfMore_.end())
            return known->second;
        const Window* w = windowAt(window);
        bool piece = false;
        if (w) {
            const cv::Rect around =
                inflated(w->canvas, w->canvas.width) & cv::Rect(0, 0, labGrid_.cols, labGrid_.rows);
            cv::Mat thing = cv::Mat::zeros(around.size(), CV_8U);
            w->thing.copyTo(thing(w->canvas - around.tl()));
            const cv::Mat lab = labGrid_(around);
            cv::Mat away, distance;
            cv::absdiff(lab, thingColour(labGrid_, *w), away);
            cv::transform(away.mul(away), distance, cv::Matx13f(1, 1, 1));
            const cv::Mat same = (distance <= kSameColourRun * kSameColourRun) | thing;
            cv::Mat labels, stats, centroids;
            cv::connectedComponentsWithStats(same, labels, stats, centroids, 4, CV_32S);
            // The runs of the thing's colour that reach into it, and how far they spread.
            std::set<int> joined;
            for (int y = 0; y < thing.rows; ++y)
                for (int x = 0; x < thing.cols; ++x)
                    if (thing.at<uchar>(y, x))
                        joined.insert(labels.at<int>(y, x));
            double run = 0;
            for (const int label : joined)
                run += stats.at<int>(label, cv::CC_STAT_AREA);
            piece = run > kPieceOfMore * cv::countNonZero(thing);
        }
        piecesOfMore_.emplace(key, piece);
        return piece;
    }

    // Whether `window`'s thing is a flat plane: taken away, moved or copied it leaves or
    // makes a slab (a pale piece of wall grown, a featureless patch laid elsewhere).
    bool flatThing(const cv::Rect& window) {
        const Window* w = weighedAt(window);
        return w && w->flat;
    }

    // The window found at `window`, as windowAt, weighed first unless it is a second look
    // (which is weighed only when it is tried itself); null for a place that is none.
    const Window* weighedAt(const cv::Rect& window) {
        for (Window& w : windows_)
            if (w.canvas == window) {
                if (!w.secondLook)
                    weigh(labGrid_, w);
                return &w;
            }
        return nullptr;
    }

    // Up to kCopySources other windows of about the side `window` times `shrink` whose things
    // can be copied, away from `window`, the nearest first. Taken from the level's own windows
    // (the spare ones come after them); never a piece of something larger (pieceOfMore), and
    // only things standing apart from their ground while copiesStandApart_ holds. `over`: the copy
    // covers `window`'s thing, so only things of about its colour (kDuplicateColour).
    std::vector<std::pair<cv::Rect, cv::Mat>> sourcesFor(const cv::Rect& window, double shrink,
                                                         bool over) {
        std::vector<std::pair<cv::Rect, cv::Mat>> sources;
        // Nearest first: a thing near the place shares its light, its scale and its stuff (a
        // stone among the stones of a stream bed, not a piece of the waterfall on a rock).
        // Among things as near, in an order the seed picks.
        const size_t start = size_t(rng_.between(0, std::max(0, int(levelWindows_) - 1)));
        std::vector<size_t> nearest(levelWindows_);
        for (size_t i = 0; i < levelWindows_; ++i)
            nearest[i] = (start + i) % levelWindows_;
        const auto apart = [&](size_t i) {
            const cv::Rect& r = windows_[i].canvas;
            return std::hypot(r.x + r.width / 2.0 - (window.x + window.width / 2.0),
                              r.y + r.height / 2.0 - (window.y + window.height / 2.0));
        };
        std::stable_sort(nearest.begin(), nearest.end(),
                         [&](size_t a, size_t b) { return apart(a) < apart(b); });
        for (size_t t = 0; t < nearest.size() && sources.size() < kCopySources; ++t) {
            const cv::Rect other = windows_[nearest[t]].canvas;
            if (std::abs(other.width - int(window.width * shrink)) > window.width / 3)
                continue;
            if ((inflated(other, kWindowGap) & window).area() > 0 || flatThing(other))
                continue;
            if (copiesStandApart_ && apartShare(other) < kCopiedApart)
                continue;
            if (pieceOfMore(other))
                continue;
            if (over && colourApart(window, other) > kDuplicateColour)
                continue;
            if (copiedAlready(grid_.toPicture(other)))
                continue;
            if (auto mask = thingIn(other))
                sources.emplace_back(grid_.toPicture(other), *mask);
        }
        return sources;
    }

    // How far apart (Lab) the mean colours of the things of windows `a` and `b` lie; 0 when
    // either is no window.
    double colourApart(const cv::Rect& a, const cv::Rect& b) const {
        const Window* wa = windowAt(a);
        const Window* wb = windowAt(b);
        if (!wa || !wb)
            return 0;
        const cv::Scalar apart = thingColour(labGrid_, *wa) - thingColour(labGrid_, *wb);
        return std::sqrt(apart.dot(apart));
    }

    // Whether a difference of the puzzle as it stands is a copy of the thing at `source`
    // (picture pixels): one thing copied twice would show as the same blob in two places.
    bool copiedAlready(const cv::Rect& source) const {
        return std::any_of(done_.begin(), done_.end(),
                           [&](const Done& d) { return !d.source.empty() && d.source == source; });
    }

    // Where a copy of a thing would lie in the current window's patch (copyPlace).
    struct CopyPlace {
        cv::Mat from;         // the source's picture pixels, at the patch's size
        cv::Mat move;         // from `from` onto the patch (cv::warpAffine)
        cv::Mat mask;         // the copy's place in the patch, 255 inside
        double standsOut = 0; // how much it stands out there over how much at home
        cv::Rect source;      // the source, in picture pixels
    };

    // Where a copy of the thing of `source` (its picture pixels and mask) would lie in the
    // current window's patch (`original`, unchanged): a duplicate about the middle, an added
    // detail smaller and off the middle. Nullopt when the copy would reach the patch's sides
    // or would look cut out (its old surroundings or grain far from this place's; an added
    // detail standing out there more than kAddedStandsOut of how much it stood out at home)
    // or laid on (a duplicate that does not fit over the window's thing, kDuplicateFit; an
    // added detail over a thing beside the window's, overNeighbour).
    std::optional<CopyPlace> copyPlace(const std::pair<cv::Rect, cv::Mat>& source, bool added,
                                       const cv::Mat& original) {
        CopyPlace place;
        place.source = source.first;
        cv::Mat mask;
        cv::resize(source.second, mask, original.size(), 0, 0, cv::INTER_LINEAR);
        cv::threshold(mask, mask, 127, 255, cv::THRESH_BINARY);
        const std::optional<cv::Point2d> middle = middleOf(mask);
        if (!middle)
            return std::nullopt;
        const cv::Point2f c(float(middle->x), float(middle->y));
        place.move = cv::getRotationMatrix2D(c, 0, added ? 0.7 : 1.0);
        const double spread = added ? 0.12 : 0.06;
        place.move.at<double>(0, 2) +=
            original.cols / 2.0 - c.x + (rng_.unit() - 0.5) * original.cols * spread;
        place.move.at<double>(1, 2) +=
            original.rows / 2.0 - c.y + (rng_.unit() - 0.5) * original.rows * spread;
        auto moved = maskMovedInside(mask, place.move, original.size());
        if (!moved)
            return std::nullopt;
        place.mask = std::move(*moved);
        // A duplicate takes the place of the thing it covers (kDuplicateFit); judged first, as
        // it costs least.
        if (!added) {
            const auto covered = thingIn(currentWindow_);
            if (!covered || shareOff(*covered, place.mask) > kDuplicateFit ||
                shareOff(place.mask, *covered) > kDuplicateFit)
                return std::nullopt;
        }
        // The source's pixels only for the copy the masks allow.
        cv::resize(base_(source.first), place.from, original.size(), 0, 0, cv::INTER_AREA);
        // A thing from a wholly different background would look cut out: not taken. An added
        // detail lies on bare ground, so it keeps the ground it had on each side, as a thing
        // moved or mirrored does: a piece of a wall's edge laid on with its bricks over the
        // sky, a label's corner on the face of another box, read as pasted on.
        const int rimWidth = std::max(2, place.from.cols / 30);
        const cv::Mat fromRim = rimOf(mask, rimWidth), toRim = rimOf(place.mask, rimWidth);
        if (!sameGround(place.from, fromRim, original, toRim, added))
            return std::nullopt;
        const double atHome = meanColoursApart(place.from, mask, place.from, fromRim);
        const double there = meanColoursApart(place.from, mask, original, toRim);
        if (added && there > kAddedStandsOut * atHome)
            return std::nullopt;
        if (added && groundOverDetail(place, mask, original))
            return std::nullopt;
        // Like a thing grown, it lies on its ground, not over the things beside (a block of
        // houses from the town laid over the edge of a cloud, a streak across the next spot).
        if (added && overNeighbour(place.mask))
            return std::nullopt;
        place.standsOut = there / std::max(atHome, 1e-6);
        return place;
    }

    // Whether the copy `place` of a thing on plain ground (`mask`, the thing in place.from)
    // would lay a patch of that ground over detail of `original`: the ground its mask takes in
    // (inside the loops of a digit, round its strokes) over print or the edge of a label, as
    // a piece of paper would. More than kGroundOverDetail of that ground's pixels, and more
    // than 4, over pixels standing out from it.
    bool groundOverDetail(const CopyPlace& place, const cv::Mat& mask, const cv::Mat& original) {
        const std::optional<cv::Vec3f> ground = plainGroundAroundThing(place.from, mask);
        if (!ground || cv::countNonZero(place.mask) == 0)
            return false;
        cv::Mat movedFrom;
        cv::warpAffine(place.from, movedFrom, place.move, original.size(), cv::INTER_LINEAR,
                       cv::BORDER_REFLECT);
        // Only the pixels under the copy, worked out in Lab: the two columns hold them in the
        // same order.
        const cv::Mat copied = labOf(pixelsUnder(movedFrom, place.mask));
        const cv::Mat under = labOf(pixelsUnder(original, place.mask));
        const cv::Mat ofGround = ~standingOut(copied, *ground);
        const int groundPixels = cv::countNonZero(ofGround);
        const int overDetail = cv::countNonZero(ofGround & standingOut(under, *ground));
        return overDetail > std::max(4, int(kGroundOverDetail * groundPixels));
    }

    // Lays the copy `place` (copyPlace) into `patch`, and remembers its source.
    void layCopy(const CopyPlace& place, cv::Mat& patch) {
        // Laid on with a soft edge and its own detail (cloning it in would blur a thing whose
        // surroundings differ a little into a smudge).
        cv::Mat movedFrom;
        cv::warpAffine(place.from, movedFrom, place.move, patch.size(), cv::INTER_LINEAR,
                       cv::BORDER_REFLECT);
        paste(movedFrom, place.mask, patch);
        lastSource_ = place.source;
    }

    // Paints one change of `kind` to the thing of `window`, then checks it on the canvas grid.
    // Returns the change (its box in canvas pixels, a copy's source), or nullopt with the
    // picture as it was. A thing doubled is laid on bare ground elsewhere: its change is the
    // window of the place it lands on.
    std::optional<Done> tryKind(PhotoChange kind, const cv::Rect& window) {
        if (kind != PhotoChange::Doubled) {
            // A thing doubled stays as it is: changed, its second one would show another thing.
            if (std::any_of(done_.begin(), done_.end(), [&](const Done& d) {
                    return d.kind == PhotoChange::Doubled && d.source == grid_.toPicture(window);
                })) {
                ++unpainted_[size_t(kind)];
                return std::nullopt;
            }
            return tryKindIn(kind, window, window);
        }
        const std::vector<Landing> landings = landingsFor(window);
        if (landings.empty())
            ++unpainted_[size_t(kind)];
        for (const Landing& landing : landings) {
            landing_ = landing;
            if (auto done = tryKindIn(kind, window, landing.window))
                return done;
        }
        return std::nullopt;
    }

    // tryKind's work: the change to `window`'s thing painted in `paintedIn` (canvas pixels;
    // the window itself but for a thing doubled).
    std::optional<Done> tryKindIn(PhotoChange kind, const cv::Rect& window,
                                  const cv::Rect& paintedIn) {
        const cv::Rect area = grid_.toPicture(paintedIn);
        const cv::Mat original = base_(area);
        // Painted on a copy of the base picture: only the pixels this change alters go into
        // the altered picture, so that windows may overlap where no change lies.
        cv::Mat changed = original.clone();
        currentWindow_ = paintedIn;
        thingWindow_ = window;
        bool painted = false;
        try {
            painted = paintKind(kind, original, changed);
        } catch (const cv::Exception& e) {
            qCDebug(lcPhoto) << "a change could not be painted:" << e.what();
            painted = false;
        }
        if (!painted) {
            ++unpainted_[size_t(kind)];
            return std::nullopt;
        }
        // The patch as the checks see it, at twice the canvas grid, shrunk once for all of them.
        cv::Mat changedSeen;
        cv::resize(changed, changedSeen, currentWindow_.size() * 2, 0, 0, cv::INTER_AREA);
        const auto box = checkedBox(changedSeen);
        if (!box) {
            ++unseen_[size_t(kind)];
            return std::nullopt;
        }
        // Nothing the measure of finished puzzles finds painted-on in the box. Judged before
        // the checks below, which cost more: it refuses most of the changes that fail (a thing
        // doubled on bare ground with an outline sharper than anything around it).
        if (const QString why = lookFaults(kind, *box, changed); !why.isEmpty()) {
            qCDebug(lcPhoto) << "looks painted-on:" << int(kind) << why;
            ++unseen_[size_t(kind)];
            return std::nullopt;
        }
        const auto [before, after] = asSeen(changedSeen);
        if (smeared(before, after) || seamShows(before, after)) {
            ++unseen_[size_t(kind)];
            return std::nullopt;
        }
        if (kind == PhotoChange::Removed && fillSmearedIn(*box, original, changed)) {
            ++unseen_[size_t(kind)];
            return std::nullopt;
        }
        // Only this change's pixels: where the window overlaps the box of another change, the
        // faint rim of this one's soft edge must not overwrite it.
        cv::Mat mine = channelChange(original, changed) > 0;
        for (const Done& d : done_) {
            const cv::Rect other = (grid_.toPicture(inflated(d.box, 1)) & area) - area.tl();
            if (!other.empty())
                mine(other).setTo(0);
        }
        changed.copyTo(altered_(area), mine);
        alteredChanged(area);
        const cv::Rect source = kind == PhotoChange::Doubled ? grid_.toPicture(window)
                                : isCopy(kind)               ? lastSource_
                                                             : cv::Rect();
        return Done{paintedIn, *box, kind, source};
    }

    // Whether the fill of a thing taken away, in `box` (canvas pixels) of the current window's
    // patch (`original` before, `changed` after, at the picture's detail), shows smeared
    // there (smearedFill, with the margin of the look measure). The checks on the canvas grid
    // compare a fill with a ring round it; a fill streaked from a few columns of a soft photo can
    // pass them and still show smooth at full detail against the grain beside it in its box.
    bool fillSmearedIn(const cv::Rect& box, const cv::Mat& original, const cv::Mat& changed) const {
        const cv::Rect area = grid_.toPicture(currentWindow_);
        const cv::Rect inPatch = inflated(grid_.toPicture(box) - area.tl(), -1) &
                                 cv::Rect(0, 0, original.cols, original.rows);
        return !inPatch.empty() && smearedFill(original(inPatch), changed(inPatch), kLookMargin);
    }

    // How wide, in pixels, the picture's edges are along `mask`'s outline: the step in
    // grey across the outline over the steepest gradient on it. Sharp photos give a pixel or
    // two, blurred backgrounds many. At most a tenth of the patch.
    static double outlineWidth(const cv::Mat& picture, const cv::Mat& mask) {
        cv::Mat grey;
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        cv::Mat inner, outer, band;
        cv::erode(mask, inner, round(5));
        cv::dilate(mask, outer, round(5));
        const cv::Mat ring = outer & ~mask;
        band = outer & ~inner;
        if (cv::countNonZero(inner) == 0 || cv::countNonZero(ring) == 0)
            return 1;
        const double step = std::abs(cv::mean(grey, inner)[0] - cv::mean(grey, ring)[0]);
        cv::Mat gx, gy, gradient;
        cv::Sobel(grey, gx, CV_32F, 1, 0);
        cv::Sobel(grey, gy, CV_32F, 0, 1);
        cv::magnitude(gx, gy, gradient);
        const double steepest = cv::mean(gradient, band)[0] / 4 * 1.5;
        if (step < 4 || steepest < 0.5)
            return 1;
        return std::clamp(step / steepest, 1.0, picture.cols / 10.0);
    }

    // What the measure of finished puzzles (lookOf, paintedOn with kLookMargin) finds
    // painted-on about the change of `kind` that `changed` (the current window's patch, as
    // changed) makes, whose box is `box` (canvas pixels); empty when nothing. Judged on the
    // judged pixels, box and neighbourhood that the measure takes in the finished picture;
    // only the pictures are not yet recompressed, and the other changes are not in them.
    QString lookFaults(PhotoChange kind, const cv::Rect& box, const cv::Mat& changed) const {
        const int shrink = judgingShrink(base_.size());
        const cv::Rect judgedWhole(0, 0, base_.cols / shrink, base_.rows / shrink);
        const cv::Rect boxJudged = judgedBox(box, base_.size(), shrink);
        // Just the part of the picture lookOf looks at, cut at the judging grid.
        const cv::Rect near = lookedAround(boxJudged) & judgedWhole;
        const cv::Rect around(near.x * shrink, near.y * shrink, near.width * shrink,
                              near.height * shrink);
        const cv::Rect area = grid_.toPicture(currentWindow_);
        cv::Mat whole = base_(around).clone();
        const cv::Rect inside = area & around;
        if (!inside.empty())
            changed(inside - area.tl()).copyTo(whole(inside - around.tl()));
        const auto look = lookOf(judged(base_(around), shrink), judged(whole, shrink),
                                 boxJudged - near.tl(), kind);
        // A change too faint to be measured is not offered either: the tests could not tell
        // whether it looks photographed. (With the margin squared, as it counts pixels of an
        // area: recompression and the changes around soften what a change plainly alters.)
        if (!look || look->changedPixels < kLookMargin * kLookMargin * kFewestJudgedPixels)
            return QStringLiteral("too little changed to judge");
        return paintedOn(*look, kind, kLookMargin);
    }

    // The window with half its side of the base picture around it, before and after the
    // change `changedSeen` makes to the window's patch (the patch as changed, shrunk to twice
    // the window's canvas size), as the player sees them: at twice the canvas grid, so that
    // grain and seams are judged alike in small and large photos.
    // Only the window's patch is shrunk anew: what the change does to it, shrunk, is added to
    // the base picture as seen (the shrink is linear, and the change dies away inside the
    // patch, so that this is the whole picture shrunk with the change in it).
    std::pair<cv::Mat, cv::Mat> asSeen(const cv::Mat& changedSeen) {
        const Unchanged& before = unchanged();
        const cv::Rect inSeen((currentWindow_.x - seenAround().x) * 2,
                              (currentWindow_.y - seenAround().y) * 2, currentWindow_.width * 2,
                              currentWindow_.height * 2);
        cv::Mat change;
        cv::subtract(changedSeen, before.patchSeen, change, cv::noArray(), CV_16S);
        cv::Mat after = before.seen.clone(), laid;
        cv::add(before.seen(inSeen), change, laid, cv::noArray(), CV_16S);
        laid.convertTo(after(inSeen), CV_8U);
        return {before.seen, after};
    }

    // The current window with half its side around it (canvas pixels), within the canvas:
    // the part of the picture asSeen judges.
    cv::Rect seenAround() const {
        return inflated(currentWindow_, currentWindow_.width / 2) &
               cv::Rect(0, 0, canvasGrid().width(), canvasGrid().height());
    }

    // The current window's base pixels as the checks compare them, shrunk once per window
    // (every kind tried there compares against the same): `onGrid` at the window's canvas
    // size; `seen` as asSeen gives the picture before the change (a part of seenBase_), and
    // `patchSeen` the window's patch alone shrunk to its place in `seen`.
    struct Unchanged {
        cv::Mat onGrid, seen, patchSeen;
    };
    const Unchanged& unchanged() {
        const WindowKey key = keyOf(currentWindow_);
        if (unchangedFor_ != key) {
            const cv::Rect canvasAround = seenAround();
            unchanged_.seen = seenBase_(cv::Rect(canvasAround.x * 2, canvasAround.y * 2,
                                                 canvasAround.width * 2, canvasAround.height * 2));
            cv::resize(base_(grid_.toPicture(currentWindow_)), unchanged_.patchSeen,
                       currentWindow_.size() * 2, 0, 0, cv::INTER_AREA);
            cv::resize(unchanged_.patchSeen, unchanged_.onGrid, currentWindow_.size(), 0, 0,
                       cv::INTER_AREA);
            unchangedFor_ = key;
        }
        return unchanged_;
    }

    // The part `part` of the base picture (picture pixels) shrunk to `size`: from seenBase_
    // when that has detail enough (a shrink to at most twice the canvas grid), which costs a
    // fraction of shrinking the picture's own pixels.
    cv::Mat shrunkPart(const cv::Rect& part, cv::Size size) const {
        const double sx = 2.0 / grid_.kx, sy = 2.0 / grid_.ky; // seenBase_ per picture pixel
        cv::Mat out;
        if (size.width > part.width * sx || size.height > part.height * sy) {
            cv::resize(base_(part), out, size, 0, 0, cv::INTER_AREA);
            return out;
        }
        const cv::Mat& seen = seenBase_;
        const int x0 = int(std::lround(part.x * sx)), y0 = int(std::lround(part.y * sy));
        const int x1 = std::min(seen.cols, int(std::lround((part.x + part.width) * sx)));
        const int y1 = std::min(seen.rows, int(std::lround((part.y + part.height) * sy)));
        cv::resize(seen(cv::Rect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0))), out, size, 0,
                   0, cv::INTER_AREA);
        return out;
    }

    // Whether a change looks smeared: where it changed (its outline left out) its fine detail
    // is far below that of the unchanged picture around it, as a smudge or a flat blob on
    // grainy ground (a fill, a pasted or recoloured thing alike). Typical (median) values, so
    // that outlines do not count as grain.
    // Both pictures as asSeen gives them.
    static bool smeared(const cv::Mat& original, const cv::Mat& changed) {
        cv::Mat mask = channelChange(original, changed) > 24;
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, round(3));
        cv::Mat inner, near, around;
        cv::erode(mask, inner, round(5));
        cv::dilate(mask, near, round(5));
        cv::dilate(mask, around, round(17));
        around &= ~near;
        if (cv::countNonZero(inner) < 30 || cv::countNonZero(around) < 30)
            return false;
        const double inside = medianUnder(fineDetail(greyOf(changed)), inner);
        const double outside = medianUnder(fineDetail(greyOf(original)), around);
        return outside >= 1.0 && inside < 0.5 * outside;
    }

    // Whether a change draws an edge along its border sharper than the photo's own edges
    // there (the strongest fiftieth of the gradients around): a thing laid on with a hard
    // rim in a soft part of the photo, a recolour or fill ending in a step no content explains.
    // Both pictures as asSeen gives them.
    static bool seamShows(const cv::Mat& original, const cv::Mat& changed) {
        cv::Mat mask = channelChange(original, changed) > 24;
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, round(3));
        if (cv::countNonZero(mask) < 40)
            return false;
        cv::Mat outer, inner;
        cv::dilate(mask, outer, round(3));
        cv::erode(mask, inner, round(3));
        const cv::Mat border = outer & ~inner;
        const double seam = cv::mean(edgeStrength(greyOf(changed)), border)[0];
        const cv::Mat all(original.size(), CV_8U, cv::Scalar(255));
        const double sharpest = percentileUnder(edgeStrength(greyOf(original)), all, 0.98);
        return seam > std::max(1.5 * sharpest, sharpest + 8);
    }

    // The feather of a pasted thing's edge, in picture pixels: about half a canvas pixel.
    double feather() const { return std::max(0.7, grid_.kx * 0.45); }

    bool paintKind(PhotoChange kind, const cv::Mat& original, cv::Mat& patch) {
        const double s = rules_.strength;
        switch (kind) {
        case PhotoChange::Removed: {
            // Also on uneven ground: the fill is a matching piece of the photo nearby, and a
            // fill that shows is refused by its own checks and by the look measure.
            const auto thing = thingIn(currentWindow_);
            if (!thing || flatThing(currentWindow_))
                return false;
            const cv::Mat* filled = thingTakenAway();
            if (!filled)
                return false;
            filled->copyTo(patch);
            return true;
        }
        case PhotoChange::Doubled:
            return doubleOnto(original, patch);
        case PhotoChange::Duplicated:
        case PhotoChange::Added: {
            const bool added = kind == PhotoChange::Added;
            if (!added && apartShare(currentWindow_) < kCoveredApart)
                return false;
            // Of a few things of about the size wanted whose surroundings match this place's,
            // the one whose copy stands out least here against how much it stood out at
            // home, as the copy that looks least laid on. The first of them on a tie.
            std::optional<CopyPlace> best;
            for (const auto& source : sourcesFor(currentWindow_, added ? 0.7 : 1.0, !added))
                if (auto place = copyPlace(source, added, original);
                    place && (!best || place->standsOut < best->standsOut))
                    best = std::move(place);
            if (!best)
                return false;
            // A duplicate takes the covered thing's place: a copy that leaves more than a
            // little of that thing bare (the loops of an 8 round a 5) is laid where the thing
            // was taken away, as a lifted thing is (kBareUnderCopy), or, where it cannot be
            // taken away, laid over it only if it leaves not much more bare (kBareUnfilled),
            // and never on plain ground.
            if (!added) {
                const auto covered = thingIn(currentWindow_);
                if (!covered)
                    return false;
                if (const double bare = shareOff(*covered, best->mask); bare > kBareUnderCopy) {
                    if (const cv::Mat* filled = thingTakenAway())
                        filled->copyTo(patch);
                    else if (bare > kBareUnfilled || plainThingOf(original, *covered).ground)
                        return false;
                }
            }
            layCopy(*best, patch);
            return true;
        }
        case PhotoChange::Recoloured: {
            // Only a whole thing of one colour (judged on the canvas grid first, where it is
            // cheap, then again on what the recolour plainly changed).
            if (!wholeThingIn(currentWindow_))
                return false;
            const auto thing = thingIn(currentWindow_);
            return thing && recolour(original, patch, *thing, s);
        }
        case PhotoChange::Mirrored:
        case PhotoChange::Turned:
        case PhotoChange::Resized:
        case PhotoChange::Moved: {
            // Lifted, a piece of something larger comes loose from the rest (pieceOfMore).
            const auto thing = thingIn(currentWindow_);
            if (!thing || flatThing(currentWindow_) ||
                outlineShare(currentWindow_) < kLiftedOutlineOnEdges || pieceOfMore(currentWindow_))
                return false;
            // Only a whole thing standing on even ground is moved: a piece of texture or
            // pattern that runs on into its ground (fur, bark, a trace) shuffles it, and
            // leaves a break where it was and where it lands.
            if (kind == PhotoChange::Moved &&
                (apartShare(currentWindow_) < kMovedApart || !evenRim(original, *thing)))
                return false;
            const std::optional<cv::Point2d> middle = middleOf(*thing);
            if (!middle)
                return false;
            const cv::Point2f c(float(middle->x), float(middle->y));
            cv::Mat move;
            bool covers = false; // the moved thing covers the place of the original
            if (kind == PhotoChange::Mirrored) {
                if (acrossTheGrain(original, *thing, 0, true) > kAcrossTheGrain)
                    return false;
                const cv::Rect r = cv::boundingRect(*thing);
                move = (cv::Mat_<double>(2, 3) << -1, 0, 2 * r.x + r.width - 1, 0, 1, 0);
            } else if (kind == PhotoChange::Turned) {
                // Turned, the light of a thing lit from above or below (a sill over its shadow,
                // a cornice's lit top) falls from the wrong side.
                if (litFromOneSide(original, *thing, c.y))
                    return false;
                const double angles[] = {180, 90, -90};
                double angle = angles[rng_.between(0, 2)];
                // A long thing turned across its line (a streak of snow across the slope, a
                // bristle across the brush, a shard of a rim) breaks the lie of everything
                // around it; turned end over end it keeps its line.
                if (angle != 180 && longThing(*thing))
                    angle = 180;
                // So is a grained thing (a tuft of fur) whose grain a quarter turn would lay
                // across its ground's: end over end, its strands keep their lie.
                if (angle != 180 &&
                    acrossTheGrain(original, *thing, angle, false) > kAcrossTheGrain)
                    angle = 180;
                move = cv::getRotationMatrix2D(c, angle, 1.0);
            } else if (kind == PhotoChange::Moved) {
                const auto shift = shiftFor(*thing);
                if (!shift)
                    return false;
                move = (cv::Mat_<double>(2, 3) << 1, 0, shift->x, 0, 1, shift->y);
            } else {
                const bool shrink = evenRim(original, *thing) && rng_.unit() < 0.5;
                move = cv::getRotationMatrix2D(c, 0, shrink ? 1.0 - 0.3 * s : 1.0 + 0.45 * s);
                covers = !shrink;
            }
            // A thing on the border of two grounds (the edge of a cheek against the fur, a clump
            // between the turf and the bare soil, a rind against the cloth), mirrored or turned,
            // comes to face a ground with a side that lay against another: such a thing, whose
            // grounds on opposite sides differ as the grounds of a border do, is not. Judged on
            // the ground across the thing from each side, turned end over end about its middle.
            if (kind == PhotoChange::Mirrored || kind == PhotoChange::Turned) {
                const int rimWidth = std::max(2, original.cols / 30);
                const cv::Mat half = cv::getRotationMatrix2D(c, 180, 1.0);
                cv::Mat opposite, oppositeThing;
                cv::warpAffine(original, opposite, half, patch.size(), cv::INTER_NEAREST,
                               cv::BORDER_REFLECT);
                cv::warpAffine(*thing, oppositeThing, half, patch.size(), cv::INTER_NEAREST);
                if (sidesApart(original, rimOf(*thing, rimWidth), opposite,
                               rimOf(oppositeThing, rimWidth)) > kNearSide)
                    return false;
            }
            const auto movedThing = maskMovedInside(*thing, move, patch.size());
            if (!movedThing)
                return false;
            const cv::Mat& movedMask = *movedThing;
            cv::Mat moved;
            cv::warpAffine(original, moved, move, patch.size(), cv::INTER_LINEAR,
                           cv::BORDER_REFLECT);
            // A moved thing lands on the ground beside it, which must be ground like its own,
            // side by side. Judged before its old place is filled (the costly part), on the
            // ground the moved thing's rim reaches outside that place.
            if (kind == PhotoChange::Moved) {
                const int rimWidth = std::max(2, original.cols / 30);
                const cv::Mat toRim = rimOf(movedMask, rimWidth) & ~*thing;
                if (!sameGround(original, rimOf(*thing, rimWidth), original, toRim, true))
                    return false;
            }
            // On plain ground only a whole thing is lifted: one found in part (the loop of a 9,
            // half a 4) comes out broken, its rest left standing by it.
            const PlainThing& plainThing = plainThingOf(original, *thing);
            if (plainThing.inPart)
                return false;
            const std::optional<cv::Vec3f>& ground = plainThing.ground;
            // Grown on plain ground, it covers only ground: grown over a line or another thing
            // (the rule of a grid, the next digit), it lays a patch of its own ground over them.
            if (covers && ground) {
                cv::Mat around;
                cv::dilate(*thing, around, round(3));
                const cv::Mat covered = movedMask & ~around;
                // (Only the covered pixels are worked out in Lab.)
                if (cv::countNonZero(standingOut(labOf(pixelsUnder(original, covered)), *ground)) >
                    std::max(4, cv::countNonZero(covered) / 100))
                    return false;
            }
            // Grown on other ground, it covers ground like its rim, not what lies beyond it
            // (the next squares of a chessboard, the next line of print, a panel's frame).
            if (covers && !ground && growsPastItsRim(original, *thing, movedMask))
                return false;
            // Grown, it covers its ground, not the things beside it (the next square of a
            // chessboard, the next letter of a word, the next panel of a facade).
            if (covers && overNeighbour(movedMask))
                return false;
            // The thing is lifted off (its place filled from its surroundings) and laid back
            // mirrored, turned, resized or moved.
            cv::Mat result = original.clone();
            if (!covers) {
                cv::Mat uncovered = *thing & ~movedMask;
                if (cv::countNonZero(uncovered) > 0) {
                    const cv::Mat* filled = thingTakenAway();
                    if (!filled)
                        return false;
                    filled->copyTo(result);
                }
            }
            paste(moved, movedMask, result, moved);
            result.copyTo(patch);
            return true;
        }
        }
        return false;
    }

    // Whether `thing` (a mask of the patch `original`, 8-bit BGR), grown to `grown`, would
    // cover more than its ground: of the ground it covers past its rim, a share larger by
    // more than kPastTheRim than the share of the rim's outer half stands out (standingOut)
    // from that half's median colour. (The inner half may hold the thing's own outline, a
    // line drawn round it or its soft edge.) On a chessboard the grown square takes in the
    // corners of the squares beside, in print the next line, on a facade a panel's frame; on
    // grass, fur or a painted texture what it covers is as varied as its rim and it may grow.
    static bool growsPastItsRim(const cv::Mat& original, const cv::Mat& thing,
                                const cv::Mat& grown) {
        const int rimWidth = std::max(2, original.cols / 30);
        const cv::Mat rim = rimOf(thing, rimWidth);
        cv::Mat around;
        cv::dilate(thing, around, round(3));
        const cv::Mat covered = grown & ~around & ~rim;
        const cv::Mat outerRim = rim & ~rimOf(thing, std::max(1, rimWidth / 2));
        const cv::Mat rimLab = labOf(pixelsUnder(original, outerRim));
        if (cv::countNonZero(covered) <= 20 || rimLab.rows <= 20)
            return false;
        const cv::Vec3f median = medianColour(rimLab);
        const auto share = [&](const cv::Mat& lab) {
            return cv::countNonZero(standingOut(lab, median)) / double(lab.rows);
        };
        return share(labOf(pixelsUnder(original, covered))) > share(rimLab) + kPastTheRim;
    }

    // Whether `grown` (a mask of the current window's patch, in its pixels: the window's
    // thing grown, or a copy laid over it) would cover much of a thing found beside it
    // (coversNeighbour, judged on the canvas grid against the things of the windows that
    // overlap this one).
    bool overNeighbour(const cv::Mat& grown) const {
        const Window* own = windowAt(currentWindow_);
        if (!own)
            return false;
        const cv::Rect window = currentWindow_;
        cv::Mat onGrid;
        cv::resize(grown, onGrid, window.size(), 0, 0, cv::INTER_AREA);
        std::vector<Neighbour> near;
        for (const Window& w : windows_) {
            const cv::Rect both = w.canvas & window;
            // (The window's own thing, and any other found at the same place, are no neighbours.)
            if (both.empty() || w.canvas == window || w.thing.empty())
                continue;
            Neighbour n{cv::Mat::zeros(window.size(), CV_8U), cv::countNonZero(w.thing)};
            w.thing(both - w.canvas.tl()).copyTo(n.thing(both - window.tl()));
            near.push_back(std::move(n));
        }
        return coversNeighbour(onGrid > 127, own->thing, near, kCoversNeighbour);
    }

    // A place a thing doubled may land on: the window it is painted in, and the middle of
    // the bare ground found there (canvas pixels).
    struct Landing {
        cv::Rect window;
        cv::Point middle;
    };

    // Up to kLandings places, in an order the seed picks, where a second one of `window`'s
    // thing could stand: bare ground of the colour of the ground around the thing, as even
    // as it (a second bird in the sky, one more window on the wall, another pebble on the
    // path), clear of the boxes and of the thing itself. Only a whole thing standing apart
    // from even ground is doubled: a piece of texture or pattern doubled shows cut, and a copy
    // over another thing (a duplicate) shows pasted more often. Judged on the canvas grid; the
    // painting judges the ground again at the picture's detail.
    std::vector<Landing> landingsFor(const cv::Rect& window) {
        if (copiedAlready(grid_.toPicture(window)))
            return {};
        const Window* w = weighedAt(window);
        if (!w)
            return {};
        const std::vector<Landing>& bare = bareLandings(*w);
        const cv::Rect keepOff = inflated(window, kWindowGap);
        std::vector<Landing> found;
        for (const Landing& l : bare)
            if ((l.window & keepOff).area() == 0 && clearOfBoxes(l.window))
                found.push_back(l);
        const int side = groundSide(*w);
        std::shuffle(found.begin(), found.end(), doubleRng_.engine);
        // A few places well apart: neighbours of a place that fails fail alike.
        std::vector<Landing> chosen;
        for (const Landing& l : found) {
            if (chosen.size() >= kLandings)
                break;
            if (std::none_of(chosen.begin(), chosen.end(), [&](const Landing& c) {
                    return std::abs(c.middle.x - l.middle.x) < side &&
                           std::abs(c.middle.y - l.middle.y) < side;
                }))
                chosen.push_back(l);
        }
        return chosen;
    }

    // The sum over `r` of the picture whose integral (cv::integral, CV_32S) is `sums`.
    static int countIn(const cv::Mat& sums, const cv::Rect& r) {
        return sums.at<int>(r.y + r.height, r.x + r.width) - sums.at<int>(r.y, r.x + r.width) -
               sums.at<int>(r.y + r.height, r.x) + sums.at<int>(r.y, r.x);
    }

    // The side of the square of ground a thing doubled needs (canvas pixels): the thing's,
    // with a little ground round it.
    static int groundSide(const Window& w) {
        const cv::Rect r = cv::boundingRect(w.thing);
        return std::max(r.width, r.height) + 4;
    }

    // The places of landingsFor before the boxes and the thing's own window are kept clear
    // of, every second canvas pixel in reading order (none for a thing that is not doubled);
    // worked out once per window (`w` weighed), or taken from the helper thread when it has
    // worked them out ahead (lookAhead).
    const std::vector<Landing>& bareLandings(const Window& w) {
        const WindowKey key = keyOf(w.canvas);
        if (const auto known = bareLandings_.find(key); known != bareLandings_.end())
            return known->second;
        if (const auto ahead = landingsAhead_.find(key); ahead != landingsAhead_.end()) {
            const Ahead<std::vector<Landing>> done = ahead->second;
            landingsAhead_.erase(ahead);
            helper_.finish(done.job);
            return bareLandings_[key] = std::move(*done.result);
        }
        return bareLandings_[key] = bareLandingsOf(w);
    }

    // bareLandings' work, remembering nothing but the ground of each side (bareGround). The
    // helper thread works it out too, for a window it weighs itself.
    std::vector<Landing> bareLandingsOf(const Window& w) const {
        std::vector<Landing> found;
        if (w.flat || w.onEdges < kLiftedOutlineOnEdges || w.apart < kMovedApart)
            return found;
        const cv::Mat rim = rimOf(w.thing, 2);
        if (!evenUnder(small_(w.canvas), rim))
            return found;
        // Seen at the panel size: laid on ground of its ground's colour, enough of the thing's
        // pixels stand out from it by more than a visible change (a faint thing doubled is
        // painted and checked in vain). With a little room for the landing's own colour.
        {
            const cv::Scalar groundColour = cv::mean(small_(w.canvas), rim);
            cv::Mat ground(w.canvas.size(), CV_8UC3, groundColour);
            const cv::Mat standsOut = channelChange(small_(w.canvas), ground) > kVisibleChange - 4;
            if (cv::countNonZero(standsOut & w.thing) < rules_.visiblePixels)
                return found;
        }
        const cv::Scalar colour = cv::mean(labGrid_(w.canvas), rim);
        const int side = groundSide(w);
        const std::shared_ptr<const BareGround> ground = bareGround(side);
        const BareGround& bare = *ground;
        const cv::Mat& edges = groundEdges();
        // The other things found of a size that could stand on this ground (a larger one may
        // be the ground itself), by their bounds.
        // Counted over a square by their integral, as a place is judged in a few steps however
        // many things there are.
        cv::Mat covered = cv::Mat::zeros(labGrid_.size(), CV_8U), others;
        for (const Window& o : windows_)
            if (o.canvas != w.canvas && o.canvas.width <= 2 * w.canvas.width)
                covered(cv::boundingRect(o.thing) + o.canvas.tl()).setTo(1);
        cv::integral(covered, others, CV_32S);
        const QSize pressable = pressableSizePx();
        const int half = w.canvas.width / 2;
        for (int y = kEdgeMargin + side / 2; y < pressable.height() - kEdgeMargin - side / 2;
             y += 2) {
            const float* spread = bare.spread.ptr<float>(y);
            const cv::Vec3f* mean = bare.mean.ptr<cv::Vec3f>(y);
            for (int x = kEdgeMargin + side / 2; x < pressable.width() - kEdgeMargin - side / 2;
                 x += 2) {
                if (spread[x] >= kEvenGround * kEvenGround)
                    continue;
                const cv::Vec3f m = mean[x];
                if (std::hypot(m[0] - colour[0], m[1] - colour[1], m[2] - colour[2]) > kBareGround)
                    continue;
                // No other thing found there, faint as it may be against the ground, and no
                // edge (a fold, a seam of the ground) the thing would be laid across.
                const cv::Rect under(x - side / 2, y - side / 2, side, side);
                if (countIn(edges, under) > 0 || countIn(others, under) > 0)
                    continue;
                const int wx = std::clamp(x - half, kEdgeMargin,
                                          pressable.width() - kEdgeMargin - w.canvas.width);
                const int wy = std::clamp(y - half, kEdgeMargin,
                                          pressable.height() - kEdgeMargin - w.canvas.height);
                found.push_back(
                    {cv::Rect(wx, wy, w.canvas.width, w.canvas.height), cv::Point(x, y)});
            }
        }
        return found;
    }

    // The integral (cv::integral, CV_32S) of the canvas pixels on an edge of the ground, even
    // a faint one (a grey step of about kFaintEdge levels); worked out once, by whichever
    // thread asks first.
    const cv::Mat& groundEdges() const {
        std::call_once(groundEdgesOnce_, [this] {
            cv::Mat grey, gx, gy, gradient;
            cv::cvtColor(small_, grey, cv::COLOR_BGR2GRAY);
            cv::Sobel(grey, gx, CV_32F, 1, 0);
            cv::Sobel(grey, gy, CV_32F, 0, 1);
            cv::magnitude(gx, gy, gradient);
            const cv::Mat edges = gradient > 4 * kFaintEdge;
            cv::integral(edges / 255, groundEdges_, CV_32S);
        });
        return groundEdges_;
    }

    // How even the canvas grid is around each pixel, over a square of `side`: the mean Lab
    // (CV_32FC3) and the largest spread of light and colour (colour counting 1.3 times, as
    // evenUnder), squared (CV_32F). Worked out once per side, by either thread (both may work
    // out the same side at once; the first kept is used).
    struct BareGround {
        cv::Mat mean, spread;
    };
    std::shared_ptr<const BareGround> bareGround(int side) const {
        {
            std::lock_guard lock(bareGroundMutex_);
            if (const auto known = bareGround_.find(side); known != bareGround_.end())
                return known->second;
        }
        auto made = std::make_shared<BareGround>();
        BareGround& bare = *made;
        const cv::Size box(side, side);
        cv::boxFilter(labGrid_, bare.mean, CV_32F, box);
        cv::Mat squares;
        cv::boxFilter(labGrid_.mul(labGrid_), squares, CV_32F, box);
        std::array<cv::Mat, 3> v;
        cv::Mat variance = squares - bare.mean.mul(bare.mean);
        cv::split(variance, v.data());
        cv::max(v[0], 1.69 * v[1], bare.spread);
        cv::max(bare.spread, 1.69 * v[2], bare.spread);
        std::lock_guard lock(bareGroundMutex_);
        return bareGround_.emplace(side, std::move(made)).first->second;
    }

    // Lays a second one of thingWindow_'s thing into `patch` (the patch of landing_'s window;
    // `original` the same unchanged), its middle on the landing's. False, with `patch`
    // untouched, when it would reach the patch's sides or when the ground there, at the
    // picture's detail, is not bare ground like the thing's own on every side.
    bool doubleOnto(const cv::Mat& original, cv::Mat& patch) {
        const auto found = thingIn(thingWindow_);
        if (!found)
            return false;
        cv::Mat from, mask;
        cv::resize(base_(grid_.toPicture(thingWindow_)), from, patch.size(), 0, 0,
                   cv::INTER_LINEAR);
        cv::resize(*found, mask, patch.size(), 0, 0, cv::INTER_LINEAR);
        cv::threshold(mask, mask, 127, 255, cv::THRESH_BINARY);
        const cv::Rect r = cv::boundingRect(mask);
        if (r.empty())
            return false;
        const cv::Point2d middle((landing_.middle.x - currentWindow_.x) * grid_.kx,
                                 (landing_.middle.y - currentWindow_.y) * grid_.ky);
        const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, middle.x - (r.x + r.width / 2.0), 0,
                              1, middle.y - (r.y + r.height / 2.0));
        const auto movedThing = maskMovedInside(mask, move, patch.size());
        if (!movedThing)
            return false;
        const cv::Mat& movedMask = *movedThing;
        cv::Mat moved;
        // Bare where it lands and all round it, as the thing's own ground is.
        const int rimWidth = std::max(2, patch.cols / 30);
        const cv::Mat toRim = rimOf(movedMask, rimWidth);
        if (!evenUnder(original, movedMask | toRim) ||
            !sameGround(from, rimOf(mask, rimWidth), original, toRim, true))
            return false;
        cv::warpAffine(from, moved, move, patch.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        paste(moved, movedMask, patch);
        return true;
    }

    // How far to shift `thing` (a mask of the current window's patch, in its pixels) for a
    // move: along one of eight directions (the seed picks which is tried first), as far as
    // the patch allows up to half the thing's side, and at least a quarter of it so the move
    // shows. nullopt when no direction leaves room.
    std::optional<cv::Point> shiftFor(const cv::Mat& thing) {
        static const std::array<cv::Point, 8> directions{
            cv::Point(1, 0),  cv::Point(1, 1),   cv::Point(0, 1),  cv::Point(-1, 1),
            cv::Point(-1, 0), cv::Point(-1, -1), cv::Point(0, -1), cv::Point(1, -1)};
        const cv::Rect r = cv::boundingRect(thing);
        const int margin = 4;
        const int side = std::max(r.width, r.height);
        const int first = rng_.between(0, 7);
        for (int i = 0; i < 8; ++i) {
            const cv::Point d = directions[size_t((first + i) % 8)];
            const int roomX = d.x > 0   ? thing.cols - margin - (r.x + r.width)
                              : d.x < 0 ? r.x - margin
                                        : side;
            const int roomY = d.y > 0   ? thing.rows - margin - (r.y + r.height)
                              : d.y < 0 ? r.y - margin
                                        : side;
            const int by = std::min({roomX, roomY, side / 2});
            if (by >= std::max(2, side / 4))
                return cv::Point(d.x * by, d.y * by);
        }
        return std::nullopt;
    }

    // Whether the ground under `toRim` (a ring around a place in `after`) is of the colour and
    // grain of the ground under `fromRim` (the ring around a thing in `before`, a patch of the
    // same size): a thing laid on ground of another colour, or on ground sharper or more
    // blurred than its own (another depth of the photo, another grain), would look cut out.
    // With `sideBySide`, also the ground on each side (sidesApart): a thing on the border of
    // two grounds (a slice's rind against the cloth) carries its side of the border with it
    // when moved across, which the rims' mean colours alone do not show.
    static bool sameGround(const cv::Mat& before, const cv::Mat& fromRim, const cv::Mat& after,
                           const cv::Mat& toRim, bool sideBySide = false) {
        if (meanColoursApart(before, fromRim, after, toRim) > kNearBackground)
            return false;
        const double there = detailOf(before, fromRim), here = detailOf(after, toRim);
        if (there + 0.5 > kGrainFactor * (here + 0.5) || here + 0.5 > kGrainFactor * (there + 0.5))
            return false;
        return !sideBySide || sidesApart(before, fromRim, after, toRim) <= kNearSide;
    }

    static cv::Mat round(int side) {
        return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
    }

    // Lays `from` over `target` under `mask`, with a soft edge: as soft as the outline under
    // `mask` in `outlines` (the target, when empty). A copy goes as soft as the outlines of
    // the place it goes to, since a sharp edge in a blurred part of the photo shows as cut out;
    // a thing lifted and laid back keeps its own outline, since the place it goes to holds
    // the thing only in part or not at all (a thing grown lies mostly over bare ground there,
    // whose soft step to the thing inside would blur the grown thing's edge into a haze).
    void paste(const cv::Mat& from, const cv::Mat& mask, cv::Mat& target,
               const cv::Mat& outlines = {}) const {
        const double width = outlineWidth(outlines.empty() ? target : outlines, mask);
        blendInto(from, target, softened(mask, std::max(feather(), width / 2)));
    }

    // The ring just outside a thing.
    static cv::Mat rimOf(const cv::Mat& mask, int width) {
        // Grown only around the thing's bounds: the rest of the patch stays empty anyway.
        cv::Mat rim = cv::Mat::zeros(mask.size(), CV_8U);
        const cv::Rect bounds = cv::boundingRect(mask);
        if (bounds.empty())
            return rim;
        const cv::Rect near = inflated(bounds, width + 1) & cv::Rect(0, 0, mask.cols, mask.rows);
        rim(near) = grownRound(mask(near), 2 * width + 1) & ~mask(near);
        return rim;
    }

    // Whether `thing` (a mask, 255 inside) is long: the sides of the smallest rectangle
    // around it, at any angle, at least kLongThing to one.
    static bool longThing(const cv::Mat& thing) {
        std::vector<cv::Point> inside;
        cv::findNonZero(thing, inside);
        if (inside.empty())
            return false;
        const cv::Size2f sides = cv::minAreaRect(inside).size;
        return std::max(sides.width, sides.height) >=
               kLongThing * std::max(1.0f, std::min(sides.width, sides.height));
    }

    // How far turning `thing` (a mask of `patch`, BGR) by `degrees`, or mirroring it left to
    // right, would turn its grain away from the grain of the ground around it: the growth of
    // the angle between the two (the main direction of the picture's gradients inside the
    // thing and in a ring around it, from their structure tensors), as a share of a right
    // angle, times the smaller of the two coherences (0 for no grain, 1 for parallel lines).
    // Negative when the change lays the grain more along the ground's.
    static double acrossTheGrain(const cv::Mat& patch, const cv::Mat& thing, double degrees,
                                 bool mirrored) {
        const cv::Mat grey = greyOf(patch);
        cv::Mat gx, gy;
        cv::Sobel(grey, gx, CV_32F, 1, 0);
        cv::Sobel(grey, gy, CV_32F, 0, 1);
        const cv::Mat xx = gx.mul(gx), yy = gy.mul(gy), xy = gx.mul(gy);
        // The main direction of the gradients under `where` (degrees, modulo 180) and how
        // plainly they share it.
        const auto grain = [&](const cv::Mat& where) {
            const double a = cv::mean(xx, where)[0], b = cv::mean(yy, where)[0];
            const double c = cv::mean(xy, where)[0];
            const double direction = 0.5 * std::atan2(2 * c, a - b) * 180 / CV_PI;
            const double coherence = a + b > 1e-6 ? std::hypot(a - b, 2 * c) / (a + b) : 0;
            return std::pair(direction, coherence);
        };
        // The inside away from the outline, whose own edges are no grain; all of a thing too
        // small for that.
        cv::Mat inside;
        cv::erode(thing, inside, round(5));
        const auto [within, withinCoherence] =
            grain(cv::countNonZero(inside) > 20 ? inside : thing);
        const auto [ground, groundCoherence] = grain(rimOf(thing, std::max(3, patch.cols / 12)));
        const double after = mirrored ? -within : within + degrees;
        const auto apart = [](double u, double v) {
            const double d = std::fmod(std::abs(u - v), 180.0);
            return std::min(d, 180 - d);
        };
        return std::min(withinCoherence, groundCoherence) *
               (apart(after, ground) - apart(within, ground)) / 90;
    }

    // Whether `thing` (a mask of `patch`, BGR) is lit from above or below: the parts above
    // and below `middle` (a row of the patch) differ in light by more than kLitFromOneSide,
    // and the darker part's colour is a shade of the lighter's (shadeOf). Things of two
    // colours (a stick painted half red, half yellow) are not.
    static bool litFromOneSide(const cv::Mat& patch, const cv::Mat& thing, float middle) {
        const int row = std::clamp(int(middle), 1, thing.rows - 1);
        const cv::Rect upper(0, 0, thing.cols, row), lower(0, row, thing.cols, thing.rows - row);
        if (cv::countNonZero(thing(upper)) == 0 || cv::countNonZero(thing(lower)) == 0)
            return false;
        // Each half's mean colour, with the light of most of it: a few pixels of ground its
        // mask takes in over the outline would dilute a mean light (a softly lit ledge, its top
        // over its face, then measures as evenly lit).
        const auto colourOf = [&](const cv::Rect& half) {
            const cv::Mat lab = labOf(patch(half));
            cv::Scalar colour = cv::mean(lab, thing(half));
            std::array<cv::Mat, 3> planes;
            cv::split(lab, planes.data());
            colour[0] = medianUnder(planes[0], thing(half));
            return colour;
        };
        const cv::Scalar above = colourOf(upper), below = colourOf(lower);
        if (std::abs(above[0] - below[0]) <= kLitFromOneSide)
            return false;
        return above[0] > below[0] ? shadeOf(above, below) : shadeOf(below, above);
    }

    // Whether `dark` (a mean colour in Lab, as labOf gives) is a shade of the lighter `lit`,
    // the same stuff in less light: of about its colour (a and b within kSameColour), both
    // about grey, or its colour weakened along the same hue (a shadow keeps the hue of the
    // grass or the ochre it falls on and loses some of its strength; a shaded face may come
    // out a little deeper). Light is not compared.
    static bool shadeOf(const cv::Scalar& lit, const cv::Scalar& dark) {
        const double la = lit[1] - 128, lb = lit[2] - 128;
        const double da = dark[1] - 128, db = dark[2] - 128;
        if (std::hypot(la - da, lb - db) < kSameColour)
            return true;
        const double litChroma = std::hypot(la, lb);
        if (litChroma < kSameColour)
            return std::hypot(da, db) < kSameColour;
        // Where the darker colour lies along the lighter's hue (1: as strong), and how far
        // off that line.
        const double along = (da * la + db * lb) / (litChroma * litChroma);
        const double off = std::abs(da * lb - db * la) / litChroma;
        return along >= 0 && along <= kDeeperShade && off < kSameColour;
    }

    // A mask (255) of where `lab` (labOf's units) lies farther than kStandsOut from `ground`.
    static cv::Mat standingOut(const cv::Mat& lab, const cv::Vec3f& ground) {
        cv::Mat standing(lab.size(), CV_8U);
        const float limit = kStandsOut * kStandsOut;
        for (int y = 0; y < lab.rows; ++y) {
            const float* in = lab.ptr<float>(y);
            uchar* out = standing.ptr<uchar>(y);
            for (int x = 0; x < lab.cols; ++x, in += 3) {
                const float l = in[0] - ground[0], a = in[1] - ground[1], b = in[2] - ground[2];
                out[x] = l * l + a * a + b * b > limit ? 255 : 0;
            }
        }
        return standing;
    }

    // The colour of plain ground around the thing under `thing` in `original`
    // (plainGroundAround), judged past its soft outline: on the ring around the place a
    // removal would take it from.
    static std::optional<cv::Vec3f> plainGroundAroundThing(const cv::Mat& original,
                                                           const cv::Mat& thing) {
        return plainGroundAround(original, grownRound(thing, std::max(3, original.cols / 28) | 1));
    }

    // The plain ground around the current window's thing (plainGroundAroundThing), and
    // whether the thing was found there only in part: more of it lies outside its mask
    // (restOfThing) than a fiftieth of its ink, and more than 4 pixels.
    struct PlainThing {
        std::optional<cv::Vec3f> ground;
        bool inPart = false;
    };

    // PlainThing of the current window's thing `thing` in its patch `original` (the base
    // picture's), worked out once per window: the kinds that lift a thing each ask.
    const PlainThing& plainThingOf(const cv::Mat& original, const cv::Mat& thing) {
        const WindowKey key = keyOf(currentWindow_);
        if (const auto known = plainThings_.find(key); known != plainThings_.end())
            return known->second;
        PlainThing plainThing;
        plainThing.ground = plainGroundAroundThing(original, thing);
        if (plainThing.ground) {
            int ink = 0;
            const cv::Mat rest = restOfThing(original, thing, *plainThing.ground, &ink);
            plainThing.inPart = cv::countNonZero(rest) > std::max(4, ink / 50);
        }
        return plainThings_[key] = plainThing;
    }

    // What of a thing on plain ground of colour `ground` lies outside `thing` (its mask in
    // `original`, the patch, BGR) where the painter found it only in part: what stands out
    // from the ground in the thing's own colour, joins it and lies beyond its outline (the
    // tail of a 9 whose loop was found, the stroke of a 4). A neighbour of another colour
    // touching it (the other half of a stick painted in two colours) is not of it. `ink`,
    // when given, receives the count of the thing's own pixels standing out.
    static cv::Mat restOfThing(const cv::Mat& original, const cv::Mat& thing,
                               const cv::Vec3f& ground, int* ink = nullptr) {
        const cv::Mat lab = labOf(original);
        const cv::Mat standing = standingOut(lab, ground);
        const cv::Mat own = standing & thing;
        const int inkPixels = cv::countNonZero(own);
        if (ink)
            *ink = inkPixels;
        cv::Mat rest = cv::Mat::zeros(thing.size(), CV_8U);
        if (inkPixels == 0)
            return rest;
        const cv::Scalar mean = cv::mean(lab, own);
        const cv::Vec3f colour{float(mean[0]), float(mean[1]), float(mean[2])};
        // Of the thing's colour: standing out from the ground, not from the thing.
        const cv::Mat ofIt = standing & ~standingOut(lab, colour);
        cv::Mat labels;
        const int count = cv::connectedComponents(ofIt | own, labels, 8, CV_32S);
        std::vector<char> reached(size_t(count), 0);
        for (int y = 0; y < labels.rows; ++y) {
            const int* label = labels.ptr<int>(y);
            const uchar* in = own.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (in[x])
                    reached[size_t(label[x])] = 1;
        }
        const cv::Mat outline = grownRound(thing, 5);
        for (int y = 0; y < labels.rows; ++y) {
            const int* label = labels.ptr<int>(y);
            const uchar *of = ofIt.ptr<uchar>(y), *near = outline.ptr<uchar>(y);
            uchar* out = rest.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (of[x] && !near[x] && label[x] > 0 && reached[size_t(label[x])])
                    out[x] = 255;
        }
        return rest;
    }

    // The ring of ground a filled place is judged by on plain ground.
    static cv::Mat plainRim(const cv::Mat& hole) {
        return rimOf(hole, std::max(2, hole.cols / 30));
    }

    // The colour of the ground around `mask` in `original` (Lab, the median of each channel
    // along its rim) where the ground is plain: at least kPlainGround of the rim lies within
    // half of kStandsOut of it (paper, a card, a painted wall). Nullopt elsewhere.
    static std::optional<cv::Vec3f> plainGroundAround(const cv::Mat& original,
                                                      const cv::Mat& mask) {
        const cv::Mat rimLab = labOf(pixelsUnder(original, plainRim(mask))).reshape(1);
        const int n = rimLab.rows;
        if (n < 20)
            return std::nullopt;
        const cv::Vec3f ground = medianColour(rimLab.reshape(3));
        int onGround = 0;
        for (int i = 0; i < n; ++i) {
            const cv::Vec3f d = rimLab.reshape(3).at<cv::Vec3f>(i) - ground;
            onGround += d.dot(d) <= kStandsOut * kStandsOut / 4;
        }
        if (onGround < kPlainGround * n)
            return std::nullopt;
        return ground;
    }

    // On plain ground (plainGroundAround), the place `hole` a thing is taken away from grows
    // over all of the thing where the painter found only part of it (the loop of a 9 whose
    // tail runs on below it, the bowl of a 6 without its stroke): the pieces standing out
    // from the ground (`standing`, standingOut of the patch) that the place reaches join it,
    // grown by `grow` as the place was, and it is made solid. Filled alone, the place would
    // leave the rest standing by it as a stump (a 9 turned into a hook). A piece that runs on
    // to the patch's sides (a line across the place, which the fill carries on) leaves `hole`
    // as it is.
    static void takeInTheRest(const cv::Mat& standing, cv::Mat& hole, int grow) {
        cv::Mat labels;
        const int count = cv::connectedComponents(standing, labels, 8, CV_32S);
        std::vector<char> reached(size_t(count), 0);
        for (int y = 0; y < hole.rows; ++y)
            for (int x = 0; x < hole.cols; ++x)
                if (hole.at<uchar>(y, x) && standing.at<uchar>(y, x))
                    reached[size_t(labels.at<int>(y, x))] = 1;
        cv::Mat rest = cv::Mat::zeros(hole.size(), CV_8U);
        for (int y = 0; y < labels.rows; ++y)
            for (int x = 0; x < labels.cols; ++x)
                if (standing.at<uchar>(y, x) && reached[size_t(labels.at<int>(y, x))])
                    rest.at<uchar>(y, x) = 255;
        cv::Mat wider = grownRound(rest, grow) | hole;
        if (!awayFromSides(wider, 3))
            return;
        // Solid: the counters of a 6 or an 8 go with it.
        std::vector<std::vector<cv::Point>> outlines;
        cv::findContours(wider.clone(), outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        cv::drawContours(wider, outlines, -1, cv::Scalar(255), cv::FILLED);
        hole = wider;
    }

    // A place on plain ground to be filled, and what its fill is judged by (runsOnPast,
    // fillShows), worked out once for all the pieces tried.
    struct PlainPlace {
        cv::Vec3f ground;    // the ground's colour (plainGroundAround)
        cv::Mat original;    // the patch before the fill (BGR)
        cv::Mat labOriginal; // the same in Lab (labOf)
        cv::Mat hole;        // the place
        cv::Mat rim;         // the ring of ground it is judged by (plainRim)
        cv::Mat crossing;    // what stands out from the ground on the rim before
        cv::Mat deep;        // the place without the band its fill's soft edge blends
        cv::Rect judged;     // the bounds of the place and its rim
        int fewestOnRim = 0; // more than a hundredth of the rim's pixels, at least 4
        int fewestIn = 0;    // more than a hundredth of the place's, at least 4

        PlainPlace(const cv::Vec3f& ground, const cv::Mat& original, const cv::Mat& labOriginal,
                   const cv::Mat& standing, const cv::Mat& hole)
            : ground(ground), original(original), labOriginal(labOriginal), hole(hole),
              rim(plainRim(hole)), crossing(standing & rim),
              deep(shrunkRound(hole, 2 * std::max(2, hole.cols / 30) + 1)),
              judged(cv::boundingRect(hole | rim)),
              fewestOnRim(std::max(4, cv::countNonZero(rim) / 100)),
              fewestIn(std::max(4, cv::countNonZero(hole) / 100)) {}
    };

    // Whether something standing out from the plain ground (`standing`, standingOut of the
    // patch before) and of the colour of what stands out in the place crosses the place's rim
    // once only: the rest of a thing running on past the place (the stroke of a 4 whose body
    // the place holds). Taken away, the place would leave it as a stump, or a fill would draw
    // it on into a stroke of its own; a line across the place crosses the rim twice, and the
    // fill carries it on. A neighbour of another colour touching the place is left to
    // fillShows. Judged on more than a hundredth of the rim's pixels, and at least 4.
    static bool runsOnPast(const PlainPlace& place, const cv::Mat& standing) {
        if (piecesOf(place.crossing, 2) != 1 ||
            cv::countNonZero(place.crossing) <= place.fewestOnRim)
            return false;
        const cv::Mat inside = standing & place.hole;
        if (cv::countNonZero(inside) == 0)
            return false;
        const cv::Scalar apart =
            cv::mean(place.labOriginal, place.crossing) - cv::mean(place.labOriginal, inside);
        return std::sqrt(apart.dot(apart)) < kStandsOut;
    }

    // Whether the fill `result` of a place on plain ground shows: when something crossing
    // the place's rim before ends at the place's border instead of carrying on into it (a
    // stump), or when the fill brings in something standing out that carries on nothing
    // crossing the rim (a stroke of the print or a grid line of the piece it was taken from,
    // standing in the place like a ghost of what was taken away). Each judged on more than a
    // hundredth of the place's pixels (or of the rim's), and at least 4. `brought`, when
    // given, receives the mask of what the fill brings in (of the patch's size).
    static bool fillShows(const PlainPlace& place, const cv::Mat& result,
                          cv::Mat* brought = nullptr) {
        // Only the place and its rim are judged: only they are worked out in Lab, and
        // nothing outside them stands.
        const cv::Rect judged = place.judged;
        const cv::Mat hole = place.hole(judged), crossing = place.crossing(judged),
                      deep = place.deep(judged);
        const cv::Mat near = hole | place.rim(judged);
        // The fill's Lab: the patch's own where the fill left a pixel as it was, worked out
        // again only where it changed one.
        cv::Mat lab = place.labOriginal(judged).clone();
        {
            cv::Mat apart;
            cv::absdiff(result(judged), place.original(judged), apart);
            std::array<cv::Mat, 3> channels;
            cv::split(apart, channels.data());
            const cv::Mat changed = (channels[0] | channels[1] | channels[2]) & near;
            if (cv::countNonZero(changed) > 0) {
                const cv::Mat fresh = labOf(pixelsUnder(result(judged), changed));
                int n = 0;
                for (int y = 0; y < lab.rows; ++y) {
                    const uchar* c = changed.ptr<uchar>(y);
                    cv::Vec3f* out = lab.ptr<cv::Vec3f>(y);
                    for (int x = 0; x < lab.cols; ++x)
                        if (c[x])
                            out[x] = fresh.at<cv::Vec3f>(n++);
                }
            }
        }
        const cv::Mat standing = standingOut(lab, place.ground) & near;
        cv::Mat labels;
        const int count = cv::connectedComponents(standing, labels, 8, CV_32S);
        std::vector<char> carriedOn(size_t(count), 0), reachesIn(size_t(count), 0);
        for (int y = 0; y < labels.rows; ++y) {
            const int* label = labels.ptr<int>(y);
            const uchar *cross = crossing.ptr<uchar>(y), *stands = standing.ptr<uchar>(y),
                        *in = deep.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x) {
                if (cross[x])
                    carriedOn[size_t(label[x])] = 1;
                if (stands[x] && in[x])
                    reachesIn[size_t(label[x])] = 1;
            }
        }
        cv::Mat in = cv::Mat::zeros(labels.size(), CV_8U);
        int stumps = 0;
        for (int y = 0; y < labels.rows; ++y) {
            const int* label = labels.ptr<int>(y);
            const uchar *cross = crossing.ptr<uchar>(y), *stands = standing.ptr<uchar>(y),
                        *inPlace = hole.ptr<uchar>(y);
            uchar* bringsIn = in.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x) {
                if (!stands[x])
                    continue;
                const size_t l = size_t(label[x]);
                if (inPlace[x] && !carriedOn[l])
                    bringsIn[x] = 255;
                stumps += cross[x] && !reachesIn[l];
            }
        }
        if (brought) {
            *brought = cv::Mat::zeros(place.hole.size(), CV_8U);
            in.copyTo((*brought)(judged));
        }
        return cv::countNonZero(in) > place.fewestIn || stumps > place.fewestOnRim;
    }

    // Whether what surrounds a thing is even enough to fill its place from: the surroundings
    // vary little in colour and light.
    static bool evenRim(const cv::Mat& patch, const cv::Mat& thing) {
        const cv::Mat hole = grownRound(thing, std::max(3, patch.cols / 28) | 1);
        // (A little grain is allowed: the fill copies a piece of the photo nearby with its
        // grain, and is refused afterwards when it shows.)
        return evenUnder(patch, rimOf(hole, std::max(2, patch.cols / 30)));
    }

    // Whether `patch` varies little in colour and light under `mask` (at least 20 pixels):
    // the spread of light, and of colour counting 1.3 times, below kEvenGround.
    static bool evenUnder(const cv::Mat& patch, const cv::Mat& mask) {
        if (cv::countNonZero(mask) < 20)
            return false;
        const cv::Mat lab = labOf(pixelsUnder(patch, mask));
        cv::Scalar mean, spread;
        cv::meanStdDev(lab, mean, spread);
        return std::max({spread[0], spread[1] * 1.3, spread[2] * 1.3}) < kEvenGround;
    }

    // The current window's patch with its thing taken away (cutOut), or null when it cannot
    // be. Worked out once while the kinds are tried in one window (only the last window's is
    // kept: a full-resolution patch per window would add up), or taken from the helper thread
    // when it has worked it out ahead (lookAhead). Owned by the painter; valid until it is
    // asked for another window.
    const cv::Mat* thingTakenAway() {
        const WindowKey key = keyOf(currentWindow_);
        // A thing that could not be taken away once cannot be again: the cut-out reads only
        // the base picture (a window is tried by several kinds and passes).
        if (notTakenAway_.count(key))
            return nullptr;
        if (takenAwayFor_ != key) {
            // Forgotten first: a cut-out that throws leaves nothing remembered.
            takenAway_.reset();
            takenAwayFor_.reset();
            if (const auto ahead = ahead_.find(key); ahead != ahead_.end()) {
                const Ahead<std::optional<cv::Mat>> done = ahead->second;
                ahead_.erase(ahead);
                // What it threw reaches the change being painted, as it would have here.
                helper_.finish(done.job);
                takenAway_ = std::move(*done.result);
            } else if (const auto thing = thingIn(currentWindow_)) {
                cv::Mat result;
                if (cutOut(currentWindow_, *thing, result))
                    takenAway_ = result;
            }
            takenAwayFor_ = key;
            if (!takenAway_)
                notTakenAway_.insert(key);
        }
        return takenAway_ ? &*takenAway_ : nullptr;
    }

    // Hands the helper thread the cut-outs (thingTakenAway) of the next kLookAhead windows
    // after windows_[from] that the fill may come to (free as the boxes stand now, as isFree
    // with `thingOnly`), so that they are ready when it does; drops those handed in before
    // for windows it has passed (keeping windows_[from]'s own). What it works out is what
    // thingTakenAway would: the choice of a change never depends on which thread worked out a
    // cut-out.
    void lookAhead(size_t from, bool thingOnly) {
        std::vector<WindowKey> next;
        for (size_t j = from + 1; j < windows_.size() && next.size() < kLookAhead; ++j) {
            const Window& w = windows_[j];
            if (isFree(w, thingOnly) && mayLook(w) && !(w.weighed && w.flat) &&
                !notTakenAway_.count(keyOf(w.canvas)))
                next.push_back(keyOf(w.canvas));
        }
        const WindowKey here = keyOf(windows_[from].canvas);
        const auto dropPassed = [&](auto& handedIn) {
            std::erase_if(handedIn, [&](const auto& entry) {
                if (entry.first == here ||
                    std::find(next.begin(), next.end(), entry.first) != next.end())
                    return false;
                helper_.drop(entry.second.job);
                return true;
            });
        };
        dropPassed(ahead_);
        dropPassed(landingsAhead_);
        for (const WindowKey& key : next) {
            if (ahead_.count(key) || takenAwayFor_ == key)
                continue;
            const cv::Rect window(key[0], key[1], key[2], key[3]);
            auto patch = std::make_shared<std::optional<cv::Mat>>();
            auto job = helper_.post([this, window, patch] {
                if (const auto thing = thingMaskOf(window)) {
                    cv::Mat result;
                    if (cutOut(window, *thing, result))
                        *patch = std::move(result);
                }
            });
            ahead_.emplace(key, Ahead<std::optional<cv::Mat>>{std::move(job), std::move(patch)});
        }
        // The places a second one of each thing could stand (bareLandings), for a copy of the
        // window weighed there (the painter's own windows are written by this thread alone).
        // A second look is left out: it is not weighed until it is tried itself, and its
        // places are worked out unweighed, here.
        for (const WindowKey& key : next) {
            if (landingsAhead_.count(key) || bareLandings_.count(key))
                continue;
            const Window* w = windowAt(cv::Rect(key[0], key[1], key[2], key[3]));
            if (!w || w->secondLook)
                continue;
            auto landings = std::make_shared<std::vector<Landing>>();
            auto job = helper_.post(
                [this, fresh = Window{w->canvas, 0, w->thing, w->onEdges}, landings]() mutable {
                    weigh(labGrid_, fresh);
                    *landings = bareLandingsOf(fresh);
                });
            landingsAhead_.emplace(
                key, Ahead<std::vector<Landing>>{std::move(job), std::move(landings)});
        }
    }

    // The patch of `window` (canvas pixels) with the thing under `thing` taken away:
    // its place, a little grown, filled with a piece of the photo nearby whose surroundings
    // match the place's, its light and colour evened to the place's rim and laid in with a soft
    // edge. The piece keeps the photo's own grain, where a fill computed from the rim would
    // smear. False when the place reaches the patch's sides, no piece nearby matches, or the
    // filled place's grain or edge would show.
    bool cutOut(const cv::Rect& window, const cv::Mat& thing, cv::Mat& result) const {
        const cv::Rect area = grid_.toPicture(window);
        const cv::Mat original = base_(area);
        // Grown past the thing's outline, and past its halo where the thing is blurred:
        // a halo left around the filled place shows as a ghost of the thing.
        const int halo = int(std::lround(outlineWidth(original, thing)));
        const int grow = (std::max(3, original.cols / 28) + 2 * halo) | 1;
        cv::Mat hole = grownRound(thing, grow);
        if (!awayFromSides(hole, 3))
            return false;
        // On plain ground, what stands out from it and what a fill is judged by are worked
        // out once, for taking in the rest of the thing and for judging each piece.
        std::optional<PlainPlace> plain;
        cv::Mat standing; // on plain ground, what stands out from it
        if (const auto ground = plainGroundAround(original, hole)) {
            const cv::Mat labOriginal = labOf(original);
            standing = standingOut(labOriginal, *ground);
            takeInTheRest(standing, hole, grow);
            plain.emplace(*ground, original, labOriginal, standing, hole);
            if (runsOnPast(*plain, standing))
                return false;
        }
        const cv::Rect holeBox = cv::boundingRect(hole);
        // The piece is looked for around the window, on a copy small enough that the place is
        // some 24 pixels across.
        const cv::Rect context =
            inflated(area, area.width) & cv::Rect(0, 0, base_.cols, base_.rows);
        const double shrink = std::min(1.0, 24.0 / std::max(holeBox.width, holeBox.height));
        const cv::Size templSize(std::max(1, int(std::lround(area.width * shrink))),
                                 std::max(1, int(std::lround(area.height * shrink))));
        cv::Mat templ, smallHole, search;
        templ = shrunkPart(area, templSize);
        cv::resize(hole, smallHole, templSize, 0, 0, cv::INTER_LINEAR);
        cv::threshold(smallHole, smallHole, 0, 255, cv::THRESH_BINARY);
        search = shrunkPart(
            context, cv::Size(cvRound(context.width * shrink), cvRound(context.height * shrink)));
        if (search.cols <= templ.cols || search.rows <= templ.rows)
            return false;
        const cv::Mat rim = rimOf(smallHole, 3);
        const int rimPixels = cv::countNonZero(rim);
        if (rimPixels < 12)
            return false;
        cv::Mat cost = rimMismatch(search, templ, rim);
        // A piece overlapping the place itself would copy the thing back.
        const cv::Point here(int(std::lround((area.x - context.x) * shrink)),
                             int(std::lround((area.y - context.y) * shrink)));
        const cv::Rect smallBox = cv::boundingRect(smallHole);
        cv::rectangle(cost,
                      cv::Rect(here.x - smallBox.width, here.y - smallBox.height,
                               2 * smallBox.width + 1, 2 * smallBox.height + 1),
                      cv::Scalar(1e12), cv::FILLED);
        cv::patchNaNs(cost, 1e12);
        // The best few pieces by their rim; of those, the one whose inside is most like the
        // place's rim (no other thing in it, the same grain).
        const cv::Mat templLab = labOf(templ);
        cv::Scalar rimMean, rimSpread;
        cv::meanStdDev(templLab, rimMean, rimSpread, rim);
        std::vector<std::pair<double, cv::Point>> pieces; // by how well they fit, best first
        for (int k = 0; k < 6; ++k) {
            double least = 0;
            cv::Point at;
            cv::minMaxLoc(cost, &least, nullptr, &at, nullptr);
            if (least >= 1e11)
                break;
            const double rimError = std::sqrt(least / (3.0 * rimPixels));
            cv::rectangle(cost, cv::Rect(at.x - 2, at.y - 2, 5, 5), cv::Scalar(1e12), cv::FILLED);
            if (rimError > 40)
                break;
            const cv::Mat pieceLab = labOf(search(cv::Rect(at, templSize)));
            cv::Scalar inMean, inSpread;
            cv::meanStdDev(pieceLab, inMean, inSpread, smallHole);
            const double apart = std::abs(inMean[0] - rimMean[0]) +
                                 std::abs(inMean[1] - rimMean[1]) +
                                 std::abs(inMean[2] - rimMean[2]);
            const double grain = std::abs(std::log((inSpread[0] + 2) / (rimSpread[0] + 2)));
            pieces.emplace_back(rimError + apart + 12 * grain, at);
        }
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const cv::Mat fullRim = rimOf(hole, std::max(2, grow / 2));
        // The ground's typical grain (the median: a few sharp specks do not lift it), worked
        // out when it is needed.
        std::optional<double> typical;
        const auto typicalAround = [&] {
            if (!typical)
                typical = medianUnder(fineDetail(greyOf(original)), fullRim);
            return *typical;
        };
        // The piece goes in with a soft edge, all of it over the thing and the outer half of
        // the thing's own edge (`halo` across): the soft step, half inside the hole, would
        // otherwise let a trace of the edge through, a ghost of the thing's outline.
        cv::Mat edge = softened(hole, std::max(1.0, grow / 4.0));
        {
            cv::Mat whole;
            grownRound(thing, halo | 1).convertTo(whole, CV_32F, 1.0 / 255);
            edge = cv::max(edge, whole);
        }
        // On plain ground the piece is bent to the ground's colour alone: a thing the rim
        // crosses (the next glyph of a card, a grid line) would tint the whole place its way.
        cv::Mat fitRim = fullRim;
        if (plain) {
            const cv::Mat onGround = fullRim & ~grownRound(standing, 5);
            if (cv::countNonZero(onGround) >= cv::countNonZero(fullRim) / 2)
                fitRim = onGround;
        }
        const Membrane membrane(original, hole, fitRim);
        bool laid = false;
        // The best piece; on plain ground, the best whose fill does not show (fillShows), or
        // failing that none.
        for (const auto& [fit, at] : pieces) {
            if (fit > 80)
                break;
            const cv::Rect donor(context.x + int(std::lround(at.x / shrink)),
                                 context.y + int(std::lround(at.y / shrink)), area.width,
                                 area.height);
            if ((donor & cv::Rect(0, 0, base_.cols, base_.rows)) != donor) {
                if (!plain)
                    return false;
                continue;
            }
            // The piece laid in with its detail, its light and colour bent to the place's at
            // the border: the differences along the rim spread smoothly over the place (a
            // membrane, as Poisson cloning gives, at a fraction of its cost), then a soft edge.
            result = original.clone();
            blendInto(membrane.fitted(base_(donor)), result, edge);
            if (!plain) {
                laid = true;
                break;
            }
            // What the piece brings in (another thing standing on the plain ground near the
            // place) is grown over from around it, the rest of the piece kept.
            // (Judged again only when retouched: otherwise the fill is the one judged.)
            cv::Mat brought;
            const bool shows = fillShows(*plain, result, &brought);
            if (shows && cv::countNonZero(brought) > 0) {
                brought = grownRound(brought, 2 * halo + 3);
                cv::Mat retouched;
                cv::inpaint(result, brought & hole, retouched, 3, cv::INPAINT_TELEA);
                result = retouched;
                laid = !fillShows(*plain, result);
            } else {
                laid = !shows;
            }
            if (laid)
                break;
        }
        if (!laid) {
            result = original.clone();
            // No piece nearby matches (a thing alone in the sky, on a plain wall): the place is
            // grown in from its rim (Telea's inpainting). That is smooth, so only on smooth
            // ground (typical fine detail below kSmoothGround) of one colour and light all round
            // (evenRim): on grainy ground it would show as a smear, and between two grounds
            // (a wall and a dark band) as a wedge of one run into the other. Grown on the small
            // copy, as smooth there as at full size and at a fraction of the cost.
            if (typicalAround() >= kSmoothGround || !evenRim(original, thing))
                return false;
            cv::Mat grownSmall, grown;
            cv::inpaint(templ, smallHole, grownSmall, 3, cv::INPAINT_TELEA);
            cv::resize(grownSmall, grown, original.size(), 0, 0, cv::INTER_CUBIC);
            blendInto(grown, result, edge);
            if (plain && fillShows(*plain, result))
                return false;
        }
        // Refused when the filled place's grain is far from its surroundings', or when an
        // edge runs along its border that the photo did not have there.
        const double inside = detailOf(result, hole), around = detailOf(original, fullRim);
        if ((inside + 0.5) > kGrainFactor * (around + 0.5) ||
            (around + 0.5) > kGrainFactor * (inside + 0.5))
            return false;
        // Nor when it reads as a slab: paler, darker or of another colour than the ground
        // around it.
        {
            const cv::Scalar in = cv::mean(labOf(pixelsUnder(result, hole)));
            const cv::Scalar out = cv::mean(labOf(pixelsUnder(original, fullRim)));
            if (std::abs(in[0] - out[0]) + std::abs(in[1] - out[1]) + std::abs(in[2] - out[2]) >
                0.6 * kStandsOut)
                return false;
        }
        cv::Mat border;
        cv::dilate(hole, border, round(3));
        cv::Mat eroded;
        cv::erode(hole, eroded, round(3));
        border &= ~eroded;
        if (edgeEnergy(result, border) > 2 * edgeEnergy(original, fullRim) + 8)
            return false;
        // Nor when its typical grain is far below that of grainy ground around it: a smear
        // (a piece whose few sharp specks lift its mean grain to the ground's).
        cv::Mat core;
        cv::erode(hole, core, round(5));
        if (typicalAround() >= kSmoothGround &&
            medianUnder(fineDetail(greyOf(result)), core) < 0.5 * typicalAround())
            return false;
        return true;
    }

    // Gives the thing under `mask` another colour a thing of its kind could have: its light,
    // shading and texture stay, only its hue turns (a pale warm or green one's colour deepening
    // as it does, kRecolourMove), and not far round the colour wheel (a green thing turns autumn
    // yellow or orange, never blue; a warm thing stays warm, and nothing turns green, cyan or sky
    // blue that was not before). A grey thing turns lighter or darker instead of being given a
    // colour. False when no plausible colour is far enough from the thing's own.
    bool recolour(const cv::Mat& original, cv::Mat& patch, const cv::Mat& found, double strength) {
        cv::Mat labF = labOf(original);
        const cv::Mat labF0 = labF.clone();
        std::array<cv::Mat, 3> p;
        cv::split(labF, p.data());
        const cv::Mat& mask = found;
        const double a0 = cv::mean(p[1], mask)[0] - 128, b0 = cv::mean(p[2], mask)[0] - 128;
        const double chroma = std::hypot(a0, b0);
        // The ground round the thing, a ring about six canvas pixels wide.
        const cv::Mat ring = rimOf(mask, std::max(2, int(std::lround(6 * grid_.kx))));
        if (chroma > kGreyChroma) {
            // A thing of its ground's own colour, only lighter or darker (a stalk among the
            // stalks of a field, a trace on its board), is a piece of the same stuff in
            // another light: given a colour of its own, it reads as paint on that stuff.
            const cv::Scalar ground = cv::mean(labF0, ring);
            if (std::hypot(a0 + 128 - ground[1], b0 + 128 - ground[2]) < kSameStuff * chroma)
                return false;
            // Hue angles in Lab's a-b plane, degrees: red about 30, orange 60, yellow 90,
            // green 130, cyan 200, sky blue 250, blue 290, purple 330.
            const double hue = std::fmod(std::atan2(b0, a0) * 180 / CV_PI + 360, 360);
            const bool bluish = hue >= 175 && hue <= 340;
            const auto unnatural = [&](double to) {
                to = std::fmod(to + 360, 360);
                const bool green = hue > 100 && hue < 175;
                if (green)
                    return !(to >= 45 && to <= 100);    // foliage goes autumn-coloured
                return !bluish && to > 105 && to < 260; // warm things stay warm
            };
            const double turn = 35 + 20 * strength;
            const double sign = rng_.unit() < 0.5 ? 1 : -1;
            double chosen = 0;
            bool found = false;
            for (const double side : {sign, -sign})
                for (const double by : {turn, turn * 0.8, turn * 1.25})
                    if (!found && !unnatural(hue + side * by)) {
                        chosen = side * by;
                        found = true;
                    }
            if (!found)
                return false;
            const double turnRad = chosen * CV_PI / 180;
            // The colour's depth times `deeper` moves it by kRecolourMove together with the
            // turn: |deeper * e^(i turn) - 1| = kRecolourMove / chroma.
            double deeper = 1;
            if (!bluish) {
                const double c = std::cos(turnRad), wanted = kRecolourMove / chroma;
                deeper = std::clamp(c + std::sqrt(std::max(0.0, c * c - 1 + wanted * wanted)), 1.0,
                                    kRecolourDeepest);
            }
            const float cs = float(deeper * std::cos(turnRad)),
                        sn = float(deeper * std::sin(turnRad));
            cv::Mat a = p[1] - 128, b = p[2] - 128;
            p[1] = a * cs - b * sn + 128;
            p[2] = a * sn + b * cs + 128;
        } else {
            // A grey thing turns lighter or darker (painted over, a lamp switched off), the
            // way it leans away from the middle grey; its shading stays. Only an even thing
            // (a panel, a sign, a painted surface): a grey patch of texture (bark, stone, a
            // blurred background) turned lighter or darker looks like a stain painted on.
            // And only one whose outline follows the photo's edges, as a lifted thing's must:
            // the soft end of a shadow on a wall, turned lighter or darker, reads as a stain.
            // And only a whole thing: a stretch of a stripe whose light runs on past its
            // outline (pieceOfMore), turned alone, is a stain on the stripe.
            cv::Scalar lightMean, lightSpread;
            cv::meanStdDev(p[0], lightMean, lightSpread, mask);
            if (lightSpread[0] > kEvenThing ||
                outlineShare(currentWindow_) < kLiftedOutlineOnEdges || pieceOfMore(currentWindow_))
                return false;
            // And only a thing standing apart in light from the ground around it (the ring) by
            // more than the change: a patch of a grey surface barely lighter or darker than the
            // rest (a stretch of wall, part of a face in a blurred print), turned lighter or
            // darker, is a blotch on that surface, not a thing painted over.
            const double light = lightMean[0];
            const double shift = (40 + 25 * strength) * (light > 128 ? -1 : 1);
            const double ground = cv::mean(p[0], ring)[0];
            if (std::abs(light - ground) <= std::abs(shift))
                return false;
            p[0] += shift;
        }
        cv::merge(p.data(), 3, labF);
        const cv::Mat changed = bgrOfLab(labF);
        cv::Mat result = original.clone();
        // The recoloured edge as soft as the thing's own outline in the photo.
        const double feather =
            std::max(std::max(1.0, patch.cols / 120.0), outlineWidth(original, mask) / 2);
        blendInto(changed, result, softened(mask, feather));
        // What plainly changed must be the whole thing too: a soft edge that leaves part of
        // the thing as it was shows as a blotch.
        cv::Mat plain = channelChange(original, result) > 24;
        cv::morphologyEx(plain, plain, cv::MORPH_OPEN, round(3));
        const int band = std::max(2, int(std::lround(2 * grid_.kx)));
        const bool coloured = chroma > kGreyChroma;
        if (cv::countNonZero(plain) == 0 ||
            !wholeThing(labF0, plain, coloured, band,
                        coloured ? kRecolourOnColourEdge : kGreyRecolourOnEdge))
            return false;
        result.copyTo(patch);
        return true;
    }

    // The box of the change `changedSeen` makes to the current window's patch (the patch as
    // changed, shrunk to twice the window's canvas size), on the canvas grid, when a player
    // can see it there and it keeps clear of the other boxes; nullopt otherwise.
    std::optional<cv::Rect> checkedBox(const cv::Mat& changedSeen) {
        const cv::Rect& window = currentWindow_;
        const cv::Mat& before = unchanged().onGrid;
        cv::Mat after;
        cv::resize(changedSeen, after, window.size(), 0, 0, cv::INTER_AREA);
        const cv::Mat change = channelChange(before, after);
        cv::Mat seen = change > kVisibleChange;
        const int visible = cv::countNonZero(seen);
        if (visible < std::max(kFewestVisiblePixels, rules_.visiblePixels))
            return std::nullopt;
        cv::Mat blurred;
        cv::blur(change, blurred, cv::Size(3, 3));
        // One piece: a change in parts a few pixels apart (a thing moved off its place) is
        // seen as one box or as two depending on how the pictures are scaled and
        // recompressed, so it is not offered.
        {
            cv::Mat plain = blurred > 2 * kTouched;
            cv::dilate(plain, plain, cv::Mat());
            if (piecesOf(plain, 6) > 1)
                return std::nullopt;
        }
        const cv::Rect touched = cv::boundingRect(blurred > kTouched) | cv::boundingRect(seen);
        cv::Rect box = inflated(touched + window.tl(), kBoxPadding);
        box &= cv::Rect(0, 0, pressableSizePx().width(), pressableSizePx().height());
        const int minSide = int(std::ceil(kMinimumBoxSideTwips / kTwipsPerPixel));
        if (box.width < minSide || box.height < minSide)
            return std::nullopt;
        for (const Done& d : done_)
            if ((inflated(d.box, kWindowGap) & box).area() > 0)
                return std::nullopt;
        return box;
    }

    cv::Mat base_;
    cv::Mat altered_;
    cv::Mat small_;
    cv::Mat labGrid_; // small_ in Lab
    // The altered picture at the finder's working size, as it was when last shrunk, and the
    // picture pixels of altered_ written since (alteredChanged): only they are shrunk again.
    cv::Mat alteredWork_;
    std::vector<cv::Rect> alteredSince_;
    LevelRules rules_;
    Rng rng_;
    Rng doubleRng_; // the choices of a thing doubled (landingsFor)
    quint32 seed_;
    Grid grid_;
    std::vector<Window> windows_;
    size_t levelWindows_ = 0; // the windows before the spare ones
    std::vector<cv::Rect> refused_;
    std::vector<PhotoChange> kindOrder_;
    std::vector<Done> done_;
    cv::Rect currentWindow_; // the window tryKind is painting in (a thing doubled: its landing)
    cv::Rect thingWindow_;   // the found window whose thing tryKind changes
    Landing landing_;        // where the thing doubled that tryKind paints lands
    // By side, see bareGround(); the helper thread's too.
    mutable std::map<int, std::shared_ptr<const BareGround>> bareGround_;
    mutable std::mutex bareGroundMutex_;
    mutable cv::Mat groundEdges_; // see groundEdges()
    mutable std::once_flag groundEdgesOnce_;
    std::map<WindowKey, std::vector<Landing>> bareLandings_; // see bareLandings()
    // Copies only of things standing apart from their ground (kCopiedApart): while windows
    // are taken the first time, before a puzzle short of its fewest takes any copy it can.
    bool copiesStandApart_ = false;
    std::map<WindowKey, std::optional<cv::Mat>> things_;
    std::map<WindowKey, bool> piecesOfMore_;      // see pieceOfMore()
    std::map<WindowKey, PlainThing> plainThings_; // see plainThingOf()
    Unchanged unchanged_;                         // see unchanged()
    cv::Mat seenBase_;                            // the base at twice the canvas grid
    std::optional<WindowKey> unchangedFor_;       // the window unchanged_ is of
    cv::Rect lastSource_;                         // the source of the copy layCopy laid last
    std::optional<WindowKey> takenAwayFor_;       // the window takenAway_ belongs to
    std::set<WindowKey> notTakenAway_;            // windows whose thing cannot be taken away
    std::optional<cv::Mat> takenAway_;
    std::array<int, kKinds> unpainted_{}, unseen_{};
    // Work handed to the helper thread (lookAhead): its job, and where it leaves its result.
    template <typename Result> struct Ahead {
        std::shared_ptr<HelperThread::Job> job;
        std::shared_ptr<Result> result;
    };
    // By window: the cut-outs (the patch, when the thing could be taken away) and the places
    // a second one of the thing could stand.
    std::map<WindowKey, Ahead<std::optional<cv::Mat>>> ahead_;
    std::map<WindowKey, Ahead<std::vector<Landing>>> landingsAhead_;
    std::optional<FinderBase> finderBase_; // see dropUnseen
    Ahead<FinderBase> finderBaseAhead_;
    // Last, so that it is stopped before anything its jobs read goes.
    HelperThread helper_;
};

// Marks `puzzle` refused for a photo that was not decoded (or whose size can't be read).
void refuseDecoded(PhotoPuzzle& puzzle, const PictureResult& decoded) {
    puzzle.problem =
        decoded.code() == PictureFault::Missing ? PhotoProblem::Missing : PhotoProblem::Unreadable;
    puzzle.fault = decoded ? PictureFault::Unreadable : decoded.code();
    puzzle.why = decoded ? QStringList() : decoded.failure().details;
}

} // namespace

QSize baseSizeFor(QSize photoSize) {
    if (photoSize.isEmpty())
        return {};
    // The widest piece of the canvas shape inside the photo.
    const double shape = double(kCanvasWidthTwips) / kCanvasHeightTwips;
    double cropWidth = photoSize.width(), cropHeight = cropWidth / shape;
    if (cropHeight > photoSize.height()) {
        cropHeight = photoSize.height();
        cropWidth = cropHeight * shape;
    }
    const int width =
        std::clamp(int(std::lround(cropWidth)), canvasGrid().width(), kLargestBaseWidth);
    return QSize(width, int(std::lround(width / shape)));
}

QImage cropToCanvas(const QImage& photo) {
    if (photo.isNull())
        return {};
    keepPictureMemory();
    const QSize target = baseSizeFor(photo.size());
    // The middle piece of the canvas shape cut from the photo first, then scaled once
    // (averaging pixels when it shrinks): the same picture as scaling the whole photo and
    // cutting, for a fraction of the work.
    const double shape = double(kCanvasWidthTwips) / kCanvasHeightTwips;
    double width = photo.width(), height = width / shape;
    if (height > photo.height()) {
        height = photo.height();
        width = height * shape;
    }
    const int cutWidth = std::clamp(int(std::lround(width)), 1, photo.width());
    const int cutHeight = std::clamp(int(std::lround(height)), 1, photo.height());
    // RGB32 pixels are scaled as they lie, four bytes each, straight into the result.
    const QImage rgb32 = photo.format() == QImage::Format_RGB32
                             ? photo
                             : photo.convertToFormat(QImage::Format_RGB32);
    const cv::Mat whole(rgb32.height(), rgb32.width(), CV_8UC4,
                        const_cast<uchar*>(rgb32.constBits()), size_t(rgb32.bytesPerLine()));
    const cv::Mat middle = whole(cv::Rect((photo.width() - cutWidth) / 2,
                                          (photo.height() - cutHeight) / 2, cutWidth, cutHeight));
    QImage base(target, QImage::Format_RGB32);
    cv::Mat scaled(base.height(), base.width(), CV_8UC4, base.bits(), size_t(base.bytesPerLine()));
    const bool shrinks = target.width() < cutWidth;
    cv::resize(middle, scaled, scaled.size(), 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_CUBIC);
    return base;
}

PhotoPuzzle paintDifferences(const QImage& baseImage, scenes::Level level, quint32 seed) {
    keepPictureMemory();
    PhotoPuzzle puzzle;
    if (baseImage.isNull()) {
        puzzle.problem = PhotoProblem::Unreadable;
        return puzzle;
    }
    CpuTimer timer;
    timer.start();
    const cv::Mat base = bgrOf(baseImage);
    const LevelRules rules = rulesFor(level);
    Painter painter(base, rules, seed);
    qCDebug(lcPhoto) << "prepared in" << timer.restart() << "ms";
    const bool painted = painter.paint();
    qCDebug(lcPhoto) << "painted in" << timer.restart() << "ms";
    if (!painted) {
        qCInfo(lcPhoto) << "too little in the photo for" << rules.fewest << "fair differences";
        puzzle.problem = PhotoProblem::TooPlain;
        return puzzle;
    }
    std::vector<Painter::Done> done = painter.done();
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) {
        return std::pair(a.box.y, a.box.x) < std::pair(b.box.y, b.box.x);
    });
    puzzle.base = baseImage.convertToFormat(QImage::Format_RGB32);
    puzzle.altered = imageOf(painter.altered());
    for (const auto& d : done) {
        puzzle.boxes.push_back(
            RegionTwips{float(d.box.x * kTwipsPerPixel), float(d.box.y * kTwipsPerPixel),
                        float(d.box.width * kTwipsPerPixel), float(d.box.height * kTwipsPerPixel)});
        puzzle.changes.push_back(d.kind);
    }
    return puzzle;
}

PhotoPuzzle makePhotoPuzzle(const QImage& photo, scenes::Level level, quint32 seed) {
    CpuTimer timer;
    timer.start();
    const QImage base = cropToCanvas(photo);
    qCDebug(lcPhoto) << "cropped in" << timer.elapsed() << "ms";
    return paintDifferences(base, level, seed);
}

namespace {

// The opening both file readers share: the photo at `path` decoded by the picture checks, at
// the size `decodeSizeFor` gives for its natural size. On failure `refused` holds the problem
// (NotChosen, Missing, or Unreadable with the fault and reason of decodeForPanel) and the
// image is null.
template <typename DecodeSize>
QImage openPhoto(const QString& path, DecodeSize decodeSizeFor, PhotoPuzzle& refused) {
    if (path.isEmpty()) {
        refused.problem = PhotoProblem::NotChosen;
        return {};
    }
    if (!QFileInfo(path).isFile()) {
        refused.problem = PhotoProblem::Missing;
        return {};
    }
    const QSize natural = QImageReader(path).size();
    const QSize decodeSize =
        natural.isValid() && !natural.isEmpty() ? decodeSizeFor(natural) : QSize(1, 1);
    const auto decoded = decodeForPanel(path, decodeSize);
    if (!decoded || !natural.isValid()) {
        refuseDecoded(refused, decoded);
        return {};
    }
    return decoded->image;
}

} // namespace

PhotoPuzzle makePhotoPuzzleFromFile(const QString& path, scenes::Level level, quint32 seed) {
    PhotoPuzzle refused;
    // The photo is decoded straight to the size that covers the base picture, keeping its
    // shape; the decoder shrinks a large photo on the way.
    const QImage photo = openPhoto(
        path,
        [](QSize natural) {
            const QSize decodeSize =
                natural.scaled(baseSizeFor(natural), Qt::KeepAspectRatioByExpanding);
            if (decodeSize.width() > natural.width() || decodeSize.height() > natural.height())
                return natural; // a small photo is enlarged after decoding
            return decodeSize;
        },
        refused);
    if (photo.isNull())
        return refused;
    return makePhotoPuzzle(photo, level, seed);
}

PhotoPuzzle paintKeepingShape(const QImage& original, scenes::Level level, quint32 seed) {
    if (original.isNull()) {
        PhotoPuzzle refused;
        refused.problem = PhotoProblem::Unreadable;
        return refused;
    }
    const double shape = double(kCanvasWidthTwips) / kCanvasHeightTwips;
    const int width = std::clamp(original.width(), canvasGrid().width(), kLargestBaseWidth);
    const QSize stretched(width, int(std::lround(width / shape)));
    PhotoPuzzle puzzle = paintDifferences(
        original.scaled(stretched, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), level, seed);
    if (puzzle.problem != PhotoProblem::None)
        return puzzle;
    const QImage painted = puzzle.altered;
    puzzle.base = original.convertToFormat(QImage::Format_RGB32);
    puzzle.altered = puzzle.base.copy();
    QPainter p(&puzzle.altered);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const RegionTwips& box : puzzle.boxes) {
        const QRectF twips(box.left, box.top, box.width, box.height);
        const QRect from = twipsToPicture(twips, painted.size(), PictureEdges::Outward).toRect();
        const QRect to =
            twipsToPicture(twips, puzzle.altered.size(), PictureEdges::Outward).toRect();
        p.drawImage(to, painted.copy(from).scaled(to.size(), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation));
    }
    p.end();
    return puzzle;
}

PhotoPuzzle paintFileKeepingShape(const QString& path, scenes::Level level, quint32 seed) {
    PhotoPuzzle refused;
    const QImage photo = openPhoto(
        path, [](QSize natural) { return natural; }, refused);
    if (photo.isNull())
        return refused;
    return paintKeepingShape(photo, level, seed);
}

namespace {

// A box of a puzzle (twips) in canvas pixels.
cv::Rect canvasBoxOf(const RegionTwips& box) {
    const QRect r = twipsRect(box.left, box.top, box.width, box.height);
    return cv::Rect(r.x(), r.y(), r.width(), r.height());
}

// checkPuzzle's work, on both pictures as 8-bit BGR (bgrOf).
QString checkBgr(const cv::Mat& base, const cv::Mat& altered, const std::vector<RegionTwips>& boxes,
                 int noise) {
    if (base.empty() || base.size() != altered.size())
        return QStringLiteral("the pictures are missing or differ in size");
    const cv::Size grid(canvasGrid().width(), canvasGrid().height());
    cv::Mat before, after;
    cv::resize(base, before, grid, 0, 0, cv::INTER_AREA);
    cv::resize(altered, after, grid, 0, 0, cv::INTER_AREA);
    cv::Mat change = channelChange(before, after);
    const QSize pressable = pressableSizePx();
    cv::Mat inside(grid, CV_8U, cv::Scalar(0));
    std::vector<cv::Rect> rects;
    for (const RegionTwips& b : boxes) {
        const cv::Rect r = canvasBoxOf(b);
        if (r.x < 0 || r.y < 0 || r.x + r.width > pressable.width() ||
            r.y + r.height > pressable.height() || r.width <= 0 || r.height <= 0)
            return QStringLiteral("the box at %1,%2 is outside the pressable area")
                .arg(b.left)
                .arg(b.top);
        for (const cv::Rect& other : rects)
            if ((inflated(other, 2) & r).area() > 0)
                return QStringLiteral("the boxes at %1,%2 and %3,%4 touch")
                    .arg(other.x)
                    .arg(other.y)
                    .arg(r.x)
                    .arg(r.y);
        rects.push_back(r);
        const int visible = cv::countNonZero(change(r) > kVisibleChange);
        if (visible < kFewestVisiblePixels)
            return QStringLiteral("the box at %1,%2 shows only %3 changed pixels")
                .arg(r.x)
                .arg(r.y)
                .arg(visible);
        inside(r).setTo(255);
    }
    cv::blur(change, change, cv::Size(3, 3));
    change.setTo(0, inside);
    double largest = 0;
    cv::Point where;
    cv::minMaxLoc(change, nullptr, &largest, nullptr, &where);
    if (largest > noise)
        return QStringLiteral("the pictures differ outside the boxes at %1,%2 by %3")
            .arg(where.x)
            .arg(where.y)
            .arg(largest);

    cv::Mat baseWork, alteredWork;
    const cv::Size working(workingSize().width(), workingSize().height());
    cv::resize(base, baseWork, working, 0, 0, cv::INTER_AREA);
    cv::resize(altered, alteredWork, working, 0, 0, cv::INTER_AREA);
    const std::vector<RegionTwips> found = findDifferences(imageOf(baseWork), imageOf(alteredWork));
    std::vector<int> hits(rects.size(), 0);
    for (const RegionTwips& f : found) {
        const cv::Rect r(int(f.left / kTwipsPerPixel), int(f.top / kTwipsPerPixel),
                         int(f.width / kTwipsPerPixel), int(f.height / kTwipsPerPixel));
        int over = 0;
        for (size_t i = 0; i < rects.size(); ++i)
            if ((r & rects[i]).area() > 0) {
                ++hits[i];
                ++over;
            }
        if (over != 1)
            return QStringLiteral("the finder found a box at %1,%2 over %3 boxes")
                .arg(r.x)
                .arg(r.y)
                .arg(over);
    }
    for (size_t i = 0; i < rects.size(); ++i)
        if (hits[i] != 1)
            return QStringLiteral("the finder found %1 boxes over the box at %2,%3")
                .arg(hits[i])
                .arg(rects[i].x)
                .arg(rects[i].y);
    return {};
}

// What looks painted-on in the pictures `base` and `altered` (8-bit BGR of one size) of
// `puzzle`, as the measure of finished puzzles judges each box (lookOf, paintedOn): the first
// box that does, in a few words; empty when none does.
QString paintedOnIn(const cv::Mat& base, const cv::Mat& altered, const PhotoPuzzle& puzzle) {
    const int shrink = judgingShrink(base.size());
    const cv::Mat before = judged(base, shrink), after = judged(altered, shrink);
    for (size_t i = 0; i < puzzle.boxes.size() && i < puzzle.changes.size(); ++i) {
        const cv::Rect box = canvasBoxOf(puzzle.boxes[i]);
        const auto look =
            lookOf(before, after, judgedBox(box, base.size(), shrink), puzzle.changes[i]);
        const QString why =
            look ? paintedOn(*look, puzzle.changes[i]) : QStringLiteral("too little changed");
        if (!why.isEmpty())
            return QStringLiteral("the box at %1,%2 looks painted-on: %3")
                .arg(box.x)
                .arg(box.y)
                .arg(why);
    }
    return {};
}

} // namespace

QString checkPuzzle(const QImage& baseImage, const QImage& alteredImage,
                    const std::vector<RegionTwips>& boxes, int noise) {
    return checkBgr(bgrOf(baseImage), bgrOf(alteredImage), boxes, noise);
}

std::optional<PuzzleJpegs> encodeChecked(const PhotoPuzzle& puzzle, QString* why) {
    const auto encode = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", scenes::kJpegQuality))
            return QByteArray();
        return bytes;
    };
    PuzzleJpegs jpegs{encode(puzzle.base), encode(puzzle.altered)};
    if (jpegs.base.isEmpty() || jpegs.altered.isEmpty()) {
        if (why)
            *why = QStringLiteral("the pictures cannot be encoded as JPEG");
        return std::nullopt;
    }
    // Each decoded file is turned into BGR once, for the checks and the measure alike.
    const cv::Mat base = bgrOf(QImage::fromData(jpegs.base, "JPEG"));
    const cv::Mat altered = bgrOf(QImage::fromData(jpegs.altered, "JPEG"));
    QString failed = checkBgr(base, altered, puzzle.boxes, kJpegNoise);
    // The painter judges its changes before they are recompressed, with a margin for what
    // recompression does; a change at the edge of that margin is judged again here.
    if (failed.isEmpty())
        failed = paintedOnIn(base, altered, puzzle);
    if (!failed.isEmpty()) {
        if (why)
            *why = failed;
        return std::nullopt;
    }
    return jpegs;
}

PhotoPuzzle makeCheckedPhotoPuzzle(const QString& path, scenes::Level level, quint32 seed,
                                   PuzzleJpegs& jpegs) {
    constexpr quint32 kSeeds = 4;
    PhotoPuzzle puzzle;
    for (quint32 i = 0; i < kSeeds; ++i) {
        puzzle = makePhotoPuzzleFromFile(path, level, seed + i);
        // Another seed picks other things and kinds: a rich photo that one seed could not
        // vary enough gets further tries; a file that cannot be read gets none.
        if (puzzle.problem == PhotoProblem::TooPlain)
            continue;
        if (puzzle.problem != PhotoProblem::None)
            return puzzle;
        QString why;
        if (auto encoded = encodeChecked(puzzle, &why)) {
            jpegs = std::move(*encoded);
            return puzzle;
        }
        qCInfo(lcPhoto) << "seed" << seed + i << "spoilt by recompression:" << why;
    }
    PhotoPuzzle refused;
    refused.problem = PhotoProblem::TooPlain;
    return refused;
}

} // namespace kv::photo
