#pragma once
// Draws puzzle sets: a base scene, an altered copy with 12 to 16 differences, and the
// regions that cover them. The sets that ship with the game come from here, and so do
// the new puzzles drawn during play.

#include "scenes/scene.h"
#include "scenes/themes.h"

#include "store/puzzlestore.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace kv::scenes {

// How hard the differences are to find. Easy: big things and strong changes. Normal: the
// sets that ship with the game. Hard: small things, slight changes of colour and size.
enum class Level { Easy, Normal, Hard };

// The levels in the order a player chooses among them.
inline constexpr Level kLevels[] = {Level::Easy, Level::Normal, Level::Hard};
// The level's name as the player sees it: "简单", "普通" or "困难".
QString levelName(Level level);
// The level named `name` (as levelName gives it), or nullopt for any other text.
std::optional<Level> levelFromName(const QString& name);

enum class ChangeKind { Removed, Added, Recoloured, Resized, Moved, Mirrored, Detail };
QString changeName(ChangeKind kind);

struct Difference {
    ChangeKind kind;
    int element;   // index into the scene's elements
    QRect pixels;  // changed pixels in the picture
    Region region; // the box in canvas twips
};

// A scene pair drawn in memory: the pictures at kPictureWidth x kPictureHeight and the
// regions of their differences.
struct GeneratedScene {
    ThemeInfo theme;
    Level level = Level::Normal;
    quint32 seed = 0;
    Scene base;
    Scene altered;
    std::vector<Difference> differences; // in reading order: top to bottom, left to right
    QImage basePicture;
    QImage alteredPicture;

    std::vector<Region> regions() const;
};

struct GeneratedSet {
    ThemeInfo theme;
    Scene base;
    Scene altered;
    std::vector<Difference> differences;
    QByteArray baseJpeg;
    QByteArray alteredJpeg;
};

// JPEG quality of the pictures (fixed so that the output is reproducible).
inline constexpr int kJpegQuality = 92;

// Draws the set for `theme` from `seed` at `level`. The same theme, seed and level always
// give the same pictures and regions. On failure (too few differences can be placed, or a
// check of the encoded pictures fails) returns nullopt and sets *error.
std::optional<GeneratedSet> generateSet(const ThemeInfo& theme, quint32 seed, QString* error,
                                        Level level = Level::Normal);

// Draws the scene pair for `theme` from `seed` at `level` and checks the pictures as drawn
// (no JPEG round trip): every region holds a plain change, nothing changes outside the
// regions, the regions lie inside the canvas and apart. Returns nullopt and sets *error
// when this seed gives no such pair.
std::optional<GeneratedScene> generateScene(const ThemeInfo& theme, quint32 seed, Level level,
                                            QString* error);

// A new puzzle for play: the theme follows from `seed`; when a seed gives no fair pair the
// next seeds are tried, a few at most. Returns nullopt (and sets *error) only when all of
// them fail.
std::optional<GeneratedScene> drawPuzzle(Level level, quint32 seed, QString* error);

// Checks two pictures of the same size against their regions (canvas twips): each region
// shows a plain change and the pictures agree outside the regions up to `noise` (the
// largest channel difference after a 5 x 5 blur; JPEG pictures need some). Returns an
// empty text when they pass, otherwise what fails.
QString checkPictures(const QImage& base, const QImage& altered,
                      const std::vector<Difference>& differences, int noise);

// Writes the set into the store folder `folder` (created when missing) through the store's
// set writer (writePuzzleSetBytes): the two pictures and a fresh profile with the keys
// "0" .. R-1 and then "num", all together or not at all. Returns false and sets *error
// when the store refuses the set or a file cannot be written; the folder is then as it was.
bool writeSet(const GeneratedSet& set, const QString& folder, QString* error);

// The canvas box (whole twips) that covers `pixels` of a picture of `pictureSize`, grown
// by `marginPx` picture pixels and clamped to the canvas, and widened to a box a player can
// hit. Its picture pixels are twipsToPicture with PictureEdges::Outward (store/canvas.h).
Region regionForPixels(const QRect& pixels, QSize pictureSize, int marginPx);

} // namespace kv::scenes
