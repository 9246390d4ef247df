#pragma once
// Draws puzzle sets: a base scene, an altered copy with 12 to 16 differences, and the
// regions that cover them. The sets that ship with the game come from here, and so do
// the new puzzles drawn during play.

#include "scenes/scene.h"
#include "scenes/themes.h"

#include "store/puzzlestore.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace kv::scenes {

enum class ChangeKind { Removed, Added, Recoloured, Resized, Moved, Mirrored, Detail };
QString changeName(ChangeKind kind);

struct Difference {
    ChangeKind kind;
    int element;   // index into the scene's elements
    QRect pixels;  // changed pixels in the picture
    Region region; // the box in canvas twips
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

// Draws the set for `theme` from `seed`. The same theme and seed always give the same
// pictures and regions. On failure (too few differences can be placed, or a check of the
// encoded pictures fails) returns nullopt and sets *error.
std::optional<GeneratedSet> generateSet(const ThemeInfo& theme, quint32 seed, QString* error);

// Writes the set into `folder` (created when missing) as the maker would: the two
// pictures and a fresh profile with the keys "0" .. R-1 and then "num". Returns false
// and sets *error when a file cannot be written.
bool writeSet(const GeneratedSet& set, const QString& folder, QString* error);

// The canvas box (whole twips) that covers `pixels` of a picture of `pictureSize`, grown
// by `marginPx` picture pixels and clamped to the canvas.
Region regionForPixels(const QRect& pixels, QSize pictureSize, int marginPx);
// The picture pixels under a canvas region (rounded outward).
QRect pixelsForRegion(const Region& region, QSize pictureSize);

} // namespace kv::scenes
