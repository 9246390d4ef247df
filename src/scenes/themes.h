#pragma once
// The themed scenes: what each set shows and what may change in it.

#include "scenes/scene.h"

#include "store/canvas.h"

#include <QList>
#include <QString>

class QRandomGenerator;

namespace kv::scenes {

// The pictures' pixel size: twice the game panel (449 x 457 logical pixels), 898 x 914.
inline constexpr int kPictureWidth = 2 * kCanvasWidthTwips / kTwipsPerPixel;
inline constexpr int kPictureHeight = 2 * kCanvasHeightTwips / kTwipsPerPixel;
static_assert(kPictureWidth == 898 && kPictureHeight == 914);

struct ThemeInfo {
    Theme theme;
    QString setName; // the Chinese set name, also the file name stem
    QString caption; // an English description, for messages and logs
};

// All themes, in a fixed order.
const QList<ThemeInfo>& themes();

// Lays out the base scene of `theme`. Positions, colours and variants come from `rng`, so a
// given generator state always gives the same scene. Elements that are hidden in the base
// scene are the candidates for an "added" difference.
Scene buildScene(Theme theme, QRandomGenerator& rng);

// Colours a recoloured element may take in `theme`.
QList<QColor> palette(Theme theme);

} // namespace kv::scenes
