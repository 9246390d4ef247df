#pragma once
// How painted-on a change to a photo looks, measured from the pictures before and after it
// alone, as a player sees them enlarged: at about twice the panel size, or at the picture's
// own detail when it has less. The painter refuses a change that looks painted-on by this
// measure; the tests judge finished puzzles by it.
// OpenCV types: for the painter and the tests, not for the game.

#include "plugins/photopainter.h"

#include <QString>

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace kv::photo {

// The fewest judged pixels a change must plainly alter (by more than 24 of 255 in some
// channel, specks left out) to be measured at all.
constexpr int kFewestJudgedPixels = 40;

// A colour is grey when its chroma (the length of Lab's a and b, 8-bit units) is at most this.
constexpr double kGreyChroma = 18;

struct Look {
    int changedPixels = 0;                   // judged pixels plainly changed in the box
    double grainInside = 0, grainAround = 0; // typical fine detail, changed place and around
    double seam = 0, sharpestNear = 0;       // edge strength on the change's border; the
                                             // photo's own strong edges nearby
    double lightInside = 0, lightAround = 0; // mean light of a filled place and around it
    double onColourEdge = 1; // share of a recolour's border lying on a colour edge of `base`
    double chromaInside = 0, chromaAround = 0; // a recolour's place and its ground in `base`:
                                               // the length of Lab's a and b
};

// The whole factor a picture of the canvas shape and of `picture`'s size is shrunk by to be
// judged: to about twice the panel size, and at least 1 (a picture with less detail than
// that is judged as it is). A whole factor, so that any part of
// the picture cut at multiples of it is judged pixel for pixel as in the whole.
int judgingShrink(cv::Size picture);

// `bgr` (8-bit BGR) as it is judged: its sides cut down to multiples of `shrink`, then each
// square of shrink x shrink pixels averaged into one.
cv::Mat judged(const cv::Mat& bgr, int shrink);

// `canvasBox` (canvas pixels) in the judged pixels of a whole picture of `picture`'s size:
// every judged pixel it touches.
cv::Rect judgedBox(const cv::Rect& canvasBox, cv::Size picture, int shrink);

// The grey of an 8-bit BGR picture, as CV_32F.
cv::Mat greyOf(const cv::Mat& bgr);

// The fine detail of a grey picture (CV_32F, as greyOf gives): each pixel's distance from the
// mean of its 3 x 3 neighbourhood, in grey levels. Grain and sharp texture show high, smooth
// or smeared places low.
cv::Mat fineDetail(const cv::Mat& grey);

// The edge strength of a grey picture (CV_32F): the 3 x 3 Sobel gradient's magnitude over 4,
// in grey levels per pixel.
cv::Mat edgeStrength(const cv::Mat& grey);

// The median, and the value at `share` (0..1) of the sorted values, of `values` (CV_32F)
// under `mask` (CV_8U, nonzero where counted); 0 when the mask is empty.
double medianUnder(const cv::Mat& values, const cv::Mat& mask);
double percentileUnder(const cv::Mat& values, const cv::Mat& mask, double share);

// The median colour of `lab` (CV_32FC3, as labOf gives), channel by channel (medianUnder),
// under `mask` (CV_8U of its size, nonzero where counted), or over all of it when `mask` is
// empty; 0 in each channel when nothing is counted.
cv::Vec3f medianColour(const cv::Mat& lab, const cv::Mat& mask = cv::Mat());

// `mask` (CV_8U, 0 or 255) grown or shrunk by the round kernel `side` pixels across
// (cv::MORPH_ELLIPSE): the same pixels as cv::dilate and cv::erode with that kernel and their
// default borders give (nothing outside the picture grows in; the picture's sides do not
// shrink it). Worked out row by row from each pixel's distance to the nearest set pixel of
// its row, so that the cost grows with the side rather than with the kernel's area, which
// for the wide rings around a place is most of the painter's morphology. A mask with other
// values, and a kernel of an even side or wider than 250 pixels, are handed to OpenCV.
cv::Mat grownRound(const cv::Mat& mask, int side);
cv::Mat shrunkRound(const cv::Mat& mask, int side);

// How far `templ` (8-bit BGR) is from `search` (8-bit BGR, at least as large) along `rim`
// (CV_8U of templ's size, nonzero where counted), at each place templ fits in search: the
// sum over the rim's pixels of the squared differences, over all three channels (CV_32F,
// (search - templ + 1) places each way), as cv::matchTemplate's TM_SQDIFF with the rim as its
// mask gives.
cv::Mat rimMismatch(const cv::Mat& search, const cv::Mat& templ, const cv::Mat& rim);

// A thing found near another, for coversNeighbour: its mask (CV_8U, 255 inside) in the frame
// of the other's masks, and its whole area in pixels (it may reach outside that frame).
struct Neighbour {
    cv::Mat thing;
    int area = 0;
};

// Whether `grown` (a thing `own` grown; CV_8U masks of one size, 255 inside) covers more than
// `most` of the pixels of one of `others`, and more than 4: a square of a chessboard grown
// over the squares beside it, a letter over the next one. Pixels next to `own` do not count,
// nor does a thing sharing more than 30 % of the smaller of the two with `own` (its card or
// the panel it sits on, which is its ground, or a part of it).
bool coversNeighbour(const cv::Mat& grown, const cv::Mat& own, const std::vector<Neighbour>& others,
                     double most);

// Whether the change from `before` to `after` (CV_8UC3 of one size: a box at the picture's own
// detail) is a smeared fill: where the rest of the box is grainy, smooth inside. The typical
// (median) fine detail (fineDetail) of `after` deep inside the change, against that of
// `before` where nothing changed nearby; "nearby" being any of the 25 points 2 pixels apart
// within 4 pixels, "changed" more than 24 in some channel, and a 4-pixel border of the box
// left out. Smeared where the ground is at least 4/3 (1.5 from the mean of a pixel's eight
// neighbours) and the inside under 0.35 of it (times `margin`: a change judged before it is
// recompressed is judged with a margin for what recompression smooths); never with fewer than
// 50 pixels of either.
bool smearedFill(const cv::Mat& before, const cv::Mat& after, double margin = 1.0);

// Part of a picture shrunk by area: `dst` (CV_8UC3, on neither side larger than `src`, also
// CV_8UC3) gets, within `part` (dst pixels, clipped to dst), exactly the pixels that
// cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_AREA) gives there; the rest of `dst` is
// left as it is. With areaReach, a shrunk copy is kept up to date where `src` changed,
// without shrinking all of it again.
void shrinkByAreaWithin(const cv::Mat& src, cv::Mat& dst, const cv::Rect& part);

// The pixels of a picture of size `dst`, shrunk by area from one of size `src` (no smaller on
// either side), that take in any of `srcRect`'s pixels: clipped to the picture, and a pixel
// wider on every side than they need be.
cv::Rect areaReach(cv::Size src, cv::Size dst, const cv::Rect& srcRect);

// The middle (centre of mass) of `mask`'s set pixels (CV_8U, nonzero where set), in its
// pixels: the m10 / m00 and m01 / m00 of cv::moments(mask, true), to the last bit (the sums are
// whole numbers, exact in either), at a fraction of its cost. Nullopt for an empty mask.
std::optional<cv::Point2d> middleOf(const cv::Mat& mask);

// CIE Lab (D65) of an 8-bit BGR picture, as CV_32FC3 in the units of OpenCV's 8-bit Lab:
// L scaled to 0..255, a and b offset by 128. Computed here rather than by cv::cvtColor,
// whose first Lab conversion in a process builds lookup tables for a few hundred
// milliseconds: more than a whole puzzle may take. `bgr` must be CV_8UC3.
cv::Mat labOf(const cv::Mat& bgr);

// The pixels of an 8-bit BGR picture under `mask` (CV_8U of its size), as one column in
// row-major order, the order cv::findNonZero gives their places in (so that only they are
// converted to Lab). An empty mask gives a single black pixel.
cv::Mat pixelsUnder(const cv::Mat& bgr, const cv::Mat& mask);

// How far apart the grounds on the same sides of two places are: `beforeRim` and `afterRim`
// (CV_8U masks of the rings around a thing in `before` and `after`, 8-bit BGR pictures of
// one size) each cut into eight sectors about its own middle, the largest Lab distance
// (labOf's units) between the mean colours of the same sector in both. Sectors with fewer
// than four pixels in either are left out; 0 when none is left.
double sidesApart(const cv::Mat& before, const cv::Mat& beforeRim, const cv::Mat& after,
                  const cv::Mat& afterRim);

// The Lab distance (labOf's units) between the mean colour of `a` under `aMask` and that of
// `b` under `bMask` (8-bit BGR pictures, CV_8U masks of their sizes): how far a thing stands
// out from a ring of ground (its own rim, or the ring round the place a copy of it would lie),
// or how far apart the grounds round two places are.
double meanColoursApart(const cv::Mat& a, const cv::Mat& aMask, const cv::Mat& b,
                        const cv::Mat& bMask);

// The share of `mask`'s outline (CV_8U, 255 inside) along which the colour just inside
// differs from the colour just outside by more than `step` (Lab distance, 8-bit units), in
// `lab` (CV_32FC3 of the mask's size, as labOf gives): bands of `band` pixels on either side
// of the outline, each averaged along the outline over `along` pixels square, their light
// weighted by `lightWeight`. Near 1 for a thing that stands apart from its ground all round;
// lower for a piece cut out of something that runs on (a stretch of a bar, a part of a thing)
// or one lying partly on ground of its own colour. 0 for an empty mask.
double outlineContrast(const cv::Mat& lab, const cv::Mat& mask, float lightWeight, int band,
                       double step, int along);

// How sharply a photo is focused, place by place, on the canvas grid. The edge energy of the
// grey (squared Sobel gradient) on the judging grid, as it is and after blurring it again,
// each averaged onto the canvas grid: sharp edges lose much of their energy to the blur,
// edges already out of focus little, whatever their contrast.
class FocusMap {
  public:
    // `base`: 8-bit BGR at its own detail (the canvas shape, any size).
    explicit FocusMap(const cv::Mat& base);

    // How much more energy the edges under `mask` (CV_8U of `area`'s size, nonzero where
    // counted; `area` in canvas pixels) have than after the blur: 1 to 2 for out-of-focus
    // edges, more for sharp ones (above 10 for crisp ones). 0 when the mask is empty.
    double sharpness(const cv::Rect& area, const cv::Mat& mask) const;

    // The sharpness below which a place of this photo counts as out of focus
    // (kOutOfFocus), or 0 when nothing does. Only a photo with things in focus before a
    // blurred background has such places: a quarter of its edged blocks of 16 x 16 canvas
    // pixels below kBlurred, and its sharpest tenth at least kInFocus. That tenth is the
    // things in focus, which in a camera's photo of some size are themselves a little soft
    // on the judging grid (a dragonfly before foliage, a bird on a blurred trunk: 3.9 to
    // 4.8). A photo soft all over (a small or shaken one) or sharp all over gives 0: its
    // softest edges are its things' own. `edges`: CV_8U of the canvas grid, nonzero on edge
    // pixels.
    double blurredBelow(const cv::Mat& edges) const;

    static constexpr double kBlurred = 2.0;
    static constexpr double kInFocus = 3.5;
    static constexpr double kOutOfFocus = 2.2;

  private:
    cv::Mat sharp_, reblurred_; // CV_32F, canvas grid
};

// The part of a picture lookOf takes in for `box`: the box with half its side around it
// (before it is clipped to the picture).
cv::Rect lookedAround(const cv::Rect& box);

// The measures of the change of `kind` inside `box` (pixels of the pictures), from `base`
// and `altered` (8-bit BGR of one size, as `judged` gives them) and lookedAround(box). nullopt
// when the box is outside the pictures or too little changed in it to measure.
std::optional<Look> lookOf(const cv::Mat& base, const cv::Mat& altered, const cv::Rect& box,
                           PhotoChange kind);

// What looks painted-on about a change of `kind` measured as `look`, in a few words for a
// log or a test's message; empty when nothing does. A `margin` above 1 makes every limit
// that much stricter: the painter judges the pictures before they are recompressed as JPEG,
// which blurs grain and softens edges a little.
QString paintedOn(const Look& look, PhotoChange kind, double margin = 1.0);

} // namespace kv::photo
