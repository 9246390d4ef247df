#pragma once
// Reading and checking a puzzle set before a game starts, and decoding its pictures at the
// size the panels show them. Nothing here touches a widget.

#include "base/result.h"
#include "game/gamerules.h"
#include "game/zoomview.h"
#include "pictures/picturefile.h"
#include "store/puzzlestore.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

// Everything a game of one set needs, checked.
struct PreparedSet {
    PuzzleSet files; // empty for a set held in memory
    // The pictures' names in the store as bytes (they differ from the paths in `files` for
    // names made on Chinese Windows).
    QByteArray baseFile, alteredFile;
    std::int16_t regionCount = 0;
    std::vector<Region> regions; // regions 0 .. regionCount - 1
    PanelPicture base;
    PanelPicture altered;
};

// Why a set can't be played. The failure's subject is the set's name; its details are
// listed per code (a file set's entry is empty for a set held in memory). The words for
// the player are chosen by setupMessage (texts/messages.h).
enum class SetupProblem {
    None,
    ProfileUnreadable,    // {entry}: the profile is missing or can't be read
    ProfileTooLarge,      // {entry, limit in MB}
    CountNotANumber,      // {entry, the "num" text}
    TooFewRegions,        // {entry, count}: fewer than kDifferencesPerGame
    TooManyRegions,       // {}: more than a set can number
    RegionIncomplete,     // {entry, index}: missing, not four numbers, or not of positive size
    RegionUnreachable,    // {entry, index}: outside the canvas or too thin to press
    NoBasePicture,        // {}: a set in memory without its base picture
    NoAlteredPicture,     // {}
    BasePictureFailed,    // {file name, PictureFault as a number, the fault's details...}
    AlteredPictureFailed, // as BasePictureFailed
};

using SetupResult = Result<PreparedSet, SetupProblem>;

// Reads the set of list entry `entry` (for example "abc.dat") in `storeFolder` and decodes
// both pictures at `panelPixels`, side by side on two threads. Fails (SetupProblem) when a picture
// is missing or can't be loaded, when "num" is present but not a number or below 5, or when a
// region key 0 .. num-1 is missing, holds fewer than four numbers, has a width or height that is
// not positive, or can't be pressed (outside the canvas or thinner than a pixel). A profile without
// "num" counts as 10 regions.
SetupResult prepareSet(const QString& storeFolder, const QString& entry, QSize panelPixels);

// A set held in memory, for example a scene drawn for play: never written anywhere.
struct PictureSet {
    QString name; // for messages
    QImage base;
    QImage altered;
    std::vector<Region> regions;
};

// Checks a set held in memory as the one above checks a set of files (at least five
// regions, each of positive size and one a player can press, both pictures present) and
// stretches its pictures to `panelPixels`.
SetupResult prepareSet(const PictureSet& pictures, QSize panelPixels);

// Decodes a set's two pictures, files `baseFile` and `alteredFile` (names as bytes) of
// `storeFolder`, at `pixels`, side by side. A file that is missing, not a regular file or a
// link out of the store is not read; its failure says so (Missing, NotOpened, OutsideStore).
PanelPicturePair decodeSetPictures(const QString& storeFolder, const QByteArray& baseFile,
                                   const QByteArray& alteredFile, QSize pixels);
// The same for a zoomed view: only the parts `baseClip` and `alteredClip` (see
// clipForView in game/zoomview.h), each decoded at its own size.
PanelPicturePair decodeSetPictures(const QString& storeFolder, const QByteArray& baseFile,
                                   const QByteArray& alteredFile, const ViewClip& baseClip,
                                   const ViewClip& alteredClip);

// When file `fileName` (bytes) of the store was last modified; invalid when it can't be
// opened as a set file.
QDateTime storeFileModified(const QString& storeFolder, const QByteArray& fileName);

// Fills `state` for a new game of `set`: the region count, the picture scales, five
// regions drawn by SetA and their rectangles.
void dealGame(GameState& state, const PreparedSet& set, RandomSource& random);

// The rectangle of the altered picture, in its decoded pixels, that shows canvas region
// (left, top, width, height): the proportional mapping of the whole canvas onto the image.
QRectF pictureRectForRegion(const QImage& image, const GameState& state, int i);

// A piece of the altered picture that a game shows over the base picture on the right panel.
struct RegionPaste {
    QRectF source; // in the altered picture's pixels
    QRectF twips;  // the canvas rectangle it covers
};
// The pieces of an altered picture of `alteredPx` pixels, stretched over canvas part
// `alteredTwips` (the whole canvas, or the part a zoomed view decoded), that the game of
// `state` pastes: the part of each of its five drawn regions that the picture covers.
std::vector<RegionPaste> regionPastes(const GameState& state, QSize alteredPx,
                                      const QRectF& alteredTwips = wholeCanvas());

} // namespace kv
