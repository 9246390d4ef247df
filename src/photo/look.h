#pragma once
// How painted-on a change to a photo looks, measured from the pictures before and after it
// alone, as a player sees them: the pictures at twice the panel size. The painter refuses a
// change that looks painted-on by this measure; the tests judge finished puzzles by it.
// OpenCV types: for the painter and the tests, not for the game.

#include "plugins/photopainter.h"

#include <QString>

#include <opencv2/core.hpp>

#include <optional>

namespace kv::photo {

struct Look {
    double grainInside = 0, grainAround = 0; // typical fine detail, changed place and around
    double seam = 0, sharpestNear = 0;       // edge strength on the change's border; the
                                             // photo's own strong edges nearby
    double lightInside = 0, lightAround = 0; // mean light of a filled place and around it
    double onColourEdge = 1; // share of a recolour's border lying on a colour edge of `base`
};

// The whole factor a picture of the canvas shape and of `picture`'s size is shrunk by to be
// judged: to about twice the panel size (at least 1). A whole factor, so that any part of
// the picture cut at multiples of it is judged pixel for pixel as in the whole.
int judgingShrink(cv::Size picture);

// `bgr` (8-bit BGR) as it is judged: its sides cut down to multiples of `shrink`, then each
// square of shrink x shrink pixels averaged into one.
cv::Mat judged(const cv::Mat& bgr, int shrink);

// `canvasBox` (canvas pixels) in the judged pixels of a whole picture of `picture`'s size:
// every judged pixel it touches.
cv::Rect judgedBox(const cv::Rect& canvasBox, cv::Size picture, int shrink);

// CIE Lab (D65) of an 8-bit BGR picture, as CV_32FC3 in the units of OpenCV's 8-bit Lab:
// L scaled to 0..255, a and b offset by 128. Computed here rather than by cv::cvtColor,
// whose first Lab conversion in a process builds lookup tables for a few hundred
// milliseconds: more than a whole puzzle may take.
cv::Mat labOf(const cv::Mat& bgr);

// The measures of the change of `kind` inside `box` (pixels of the pictures), from `base`
// and `altered` (8-bit BGR of one size, at twice the panel size) and what lies within half
// the box's side around it. nullopt when too little changed in the box to measure.
std::optional<Look> lookOf(const cv::Mat& base, const cv::Mat& altered, const cv::Rect& box,
                           PhotoChange kind);

// What looks painted-on about a change of `kind` measured as `look`, in a few words for a
// log or a test's message; empty when nothing does. A `margin` above 1 makes every limit
// that much stricter: the painter judges the pictures before they are recompressed as JPEG,
// which blurs grain and softens edges a little.
QString paintedOn(const Look& look, PhotoChange kind, double margin = 1.0);

} // namespace kv::photo
