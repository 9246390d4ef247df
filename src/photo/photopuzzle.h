#pragma once
// A puzzle from any photograph: the photo cropped to the canvas shape is the base picture,
// and the program paints the differences into a copy of it as a person would (removing,
// duplicating, recolouring, mirroring, turning, resizing things, adding a detail from
// elsewhere in the photo). Every puzzle is checked before it is given: each box holds a
// change a player can see, nothing changes outside the boxes, and the program's own
// difference finder finds every box and nothing else. No widgets; OpenCV stays inside.

#include "plugins/photopainter.h"
#include "scenes/generator.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace kv::photo {

// The largest base picture, in pixels: four by four pixels for each canvas pixel.
inline constexpr int kLargestBaseWidth = 1796;
inline constexpr int kLargestBaseHeight = 1828;

// The pixel size of the base picture made from a photo of `photoSize`: the largest piece
// of the canvas shape (6735 : 6855) in the middle of the photo, at the photo's own detail,
// no smaller than the canvas (449 x 457) and no larger than 1796 x 1828.
QSize baseSizeFor(QSize photoSize);

// `photo` scaled and centre-cropped to baseSizeFor(photo.size()), as RGB32. Null for a null
// photo.
QImage cropToCanvas(const QImage& photo);

// Paints the differences of `level` into a copy of `base` (a picture of the canvas shape,
// such as cropToCanvas gives). The same base, level and seed always give the same puzzle.
// The result's base is `base` as RGB32. When the picture has too little in it for enough
// fair differences, the result has problem TooPlain and no pictures.
PhotoPuzzle paintDifferences(const QImage& base, scenes::Level level, quint32 seed);

// cropToCanvas, then paintDifferences.
PhotoPuzzle makePhotoPuzzle(const QImage& photo, scenes::Level level, quint32 seed);

// The photo at `path` (JPEG, PNG or any picture the picture checks accept) decoded straight
// to the size of its base picture (the decoder shrinks a large photo while decoding), then
// as makePhotoPuzzle. A file that is missing or that the picture checks refuse gives the
// problem (Missing, Unreadable with the fault and reason of decodeForPanel) and no pictures.
PhotoPuzzle makePhotoPuzzleFromFile(const QString& path, scenes::Level level, quint32 seed);

// For the maker: a puzzle whose pictures keep `original`'s own size and shape. The
// differences are painted into the original stretched to the canvas shape (as the panels
// show it) and laid back into a copy of the original, box by box; outside the boxes the
// altered picture is the original pixel for pixel. The result's base is `original` (RGB32).
PhotoPuzzle paintKeepingShape(const QImage& original, scenes::Level level, quint32 seed);

// The photo at `path` decoded at its own size (after the picture checks), then as
// paintKeepingShape; a file the checks refuse gives the problem as makePhotoPuzzleFromFile.
PhotoPuzzle paintFileKeepingShape(const QString& path, scenes::Level level, quint32 seed);

// The fairness checks a puzzle must pass, on pictures of the same size as given (in memory
// or after a JPEG round trip, with `noise` the largest channel difference outside the boxes
// that counts as noise, 0..255): at the panel size (449 x 457) each box has at least 30
// pixels that change by more than 40 in some colour channel; nothing outside the boxes
// changes by more than `noise` (after a 3 x 3 blur); the boxes lie in the pressable area,
// at least two canvas pixels apart; the difference finder finds one box over each box and
// no other. Returns an empty text when the puzzle passes, otherwise what fails (English,
// for logs and tests).
QString checkPuzzle(const QImage& base, const QImage& altered,
                    const std::vector<RegionTwips>& boxes, int noise);

// The pictures of a puzzle as the set's JPEG files hold them.
struct PuzzleJpegs {
    QByteArray base;
    QByteArray altered;
};

// Encodes both pictures as JPEG (quality scenes::kJpegQuality) and checks the puzzle again
// on the decoded files (checkPuzzle with the noise that recompression leaves), and judges
// each box there as the measure of finished puzzles does (photo/look.h). nullopt, with what
// failed in `why` when given, when the files would not hold a fair puzzle or a change in
// them looks painted-on.
std::optional<PuzzleJpegs> encodeChecked(const PhotoPuzzle& puzzle, QString* why = nullptr);

// Finds a puzzle at `level` for the photo at `path` whose JPEG files pass the checks: the
// seed first, then (when recompression spoils a puzzle, or the seed's choices left too few
// kinds or changes) the next few seeds. The puzzle's problem says why there is none
// (TooPlain when no seed gave a fair puzzle); `jpegs` is set when there is one.
PhotoPuzzle makeCheckedPhotoPuzzle(const QString& path, scenes::Level level, quint32 seed,
                                   PuzzleJpegs& jpegs);

} // namespace kv::photo
