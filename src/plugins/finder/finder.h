#pragma once
// Finding the differences of a picture pair: from the base picture and the altered copy,
// the boxes that each cover one change a player would see, in canvas twips. No widgets.
//
// Both pictures are compared at one working scale, twice the canvas (898 x 914 pixels): a
// camera photo is decoded straight to that size and costs about as much as a decode at
// that size; every threshold and distance holds in the same canvas units for any picture. JPEG
// recompression noise is measured over the whole pair and the thresholds follow from it.

#include "plugins/differencefinder.h"
#include "store/setwriter.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace kv {

// Room left around a change inside its box, in logical canvas pixels.
inline constexpr int kFoundBoxPaddingPx = 2;

// The size both pictures of a pair are compared at: twice the canvas, 898 x 914 pixels,
// where one canvas pixel is two by two working pixels.
QSize workingSize();

// The boxes of the changes between `base` and `altered`, pictures of the same pixel size,
// best at the working scale (any format; they are compared as RGB; distances are tuned
// for the working scale). Each box covers one
// change (pieces less than a few pixels apart count as one), padded by kFoundBoxPaddingPx,
// in whole canvas pixels (multiples of 15 twips), at least kMinimumBoxSideTwips a side and
// inside the pressable area, so that a player can press inside it. Changes that lie wholly
// under the panel's frame give no box. The boxes come in reading order (top to bottom,
// then left to right). Pictures of different sizes, or empty ones, give no boxes.
std::vector<RegionTwips> findDifferences(const QImage& base, const QImage& altered);

// A base picture made ready for findDifferences: softened, with the measures of it that the
// comparison takes from the base alone, worked out once (on any thread) for a base compared
// with many altered pictures. A default one is empty.
class SoftenedBase {
  public:
    SoftenedBase() = default;
    explicit SoftenedBase(const QImage& base);
    QSize size() const { return size_; }

    struct Parts;

  private:
    friend std::vector<RegionTwips> findDifferences(const SoftenedBase& base,
                                                    const QImage& altered);
    std::shared_ptr<const Parts> parts_;
    QSize size_;
};

// findDifferences(base, altered) for the base `base` was made from: the same boxes.
std::vector<RegionTwips> findDifferences(const SoftenedBase& base, const QImage& altered);

// Reads the header of both picture files, checks them, decodes both at workingSize (the
// decoder shrinks while decoding) and finds their differences.
PairDifferences findDifferencesInFiles(const QString& basePath, const QString& alteredPath);

} // namespace kv
