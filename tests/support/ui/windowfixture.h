#pragma once
// The main window in tests: a random source that makes every game predictable, and choosing
// a list entry as a user does.

#include "game/gamerules.h"
#include "game/ui/frmmain.h"
#include "store/canvas.h"

#include <QColor>
#include <QComboBox>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace kvtest {

// A random source that counts up from `start`: the same game every time.
inline std::unique_ptr<kv::RandomSource> countingRandom(std::uint64_t start) {
    return std::make_unique<kv::RandomSource>([t = start]() mutable { return t++; });
}

// Chooses `entry` in the window's list as a user does. Returns false, choosing nothing,
// when the list has no such entry.
[[nodiscard]] inline bool choose(kv::frmMain& window, const QString& entry) {
    const int index = window.cmbFile->findText(entry);
    if (index < 0)
        return false;
    window.cmbFile->setCurrentIndex(index);
    emit window.cmbFile->activated(index);
    return true;
}

// The centre of the game's difference `i`, in canvas twips and in logical pixels.
inline QPointF centre(const kv::GameState& s, int i) {
    return QPointF(s.regionLeft[i] + s.regionWidth[i] / 2.0,
                   s.regionTop[i] + s.regionHeight[i] / 2.0);
}
inline QPoint centrePx(const kv::GameState& s, int i) {
    const QPointF c = centre(s, i);
    return QPoint(qRound(kv::twipsToPx(c.x())), qRound(kv::twipsToPx(c.y())));
}

// Whether a panel shows `a` where `b` was painted: within JPEG's and scaling's errors.
inline bool nearColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace kvtest
