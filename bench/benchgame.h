#pragma once
// A game started and painted through the core, as the main window starts one, for the
// benchmarks: the set read and checked, its pictures decoded for the panels, five regions
// dealt, and both panels painted (the base picture over both, the five regions of the
// altered picture pasted over the right one). The panels are images of the panels' device
// pixels here; the window paints the same pieces into its panels' pixmaps.

#include "game/gamesetup.h"
#include "store/canvas.h"

#include <QImage>
#include <QPainter>

namespace kvbench {

// The two panels of a game in play, and what they show.
struct GamePanels {
    kv::GameState state;
    kv::RandomSource random;
    QImage left, right;  // the panels' device pixels each
    kv::CanvasView view; // the part of the canvas they show
    // The set's pictures in the store (names as bytes) and their own sizes, to decode them
    // again for another size or view.
    QByteArray baseFile, alteredFile;
    QSize baseNatural, alteredNatural;
};

// Paints part `source` (picture pixels) of `picture` onto canvas rectangle `twips` of
// `panel`, which shows the canvas as `view` does.
inline void paintPicture(QImage& panel, const kv::CanvasView& view, const QImage& picture,
                         const QRectF& source, const QRectF& twips) {
    QPainter p(&panel);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(kv::twipsToPicture(kv::canvasToView(twips, view), panel.size()), picture, source);
}

// Paints a game's pictures into both panels, as the window's paintGame does: `base` and
// `altered` show canvas parts `baseTwips` and `alteredTwips`.
inline void paintGame(GamePanels& panels, const QImage& base, const QImage& altered,
                      const QRectF& baseTwips = kv::wholeCanvas(),
                      const QRectF& alteredTwips = kv::wholeCanvas()) {
    for (QImage* panel : {&panels.left, &panels.right})
        paintPicture(*panel, panels.view, base, QRectF(base.rect()), baseTwips);
    for (const kv::RegionPaste& paste :
         kv::regionPastes(panels.state, altered.size(), alteredTwips))
        paintPicture(panels.right, panels.view, altered, paste.source, paste.twips);
}

// Starts a game of `set` on panels of `pixels` device pixels: deals it and paints it.
inline void startGame(GamePanels& panels, const kv::PreparedSet& set, QSize pixels) {
    kv::dealGame(panels.state, set, panels.random);
    panels.view = kv::CanvasView();
    panels.baseFile = set.baseFile;
    panels.alteredFile = set.alteredFile;
    panels.baseNatural = set.base.naturalSize;
    panels.alteredNatural = set.altered.naturalSize;
    for (QImage* panel : {&panels.left, &panels.right})
        if (panel->size() != pixels)
            *panel = QImage(pixels, QImage::Format_RGB32);
    paintGame(panels, set.base.image, set.altered.image);
}

} // namespace kvbench
