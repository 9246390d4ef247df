#pragma once
// The main window in tests: a random source that makes every game predictable, and choosing
// a list entry as a user does.

#include "game/ui/frmmain.h"
#include "game/gamerules.h"

#include <QComboBox>
#include <QString>
#include <QTest>

#include <cstdint>
#include <memory>

namespace kvtest {

// A random source that counts up from `start`: the same game every time.
inline std::unique_ptr<kv::RandomSource> countingRandom(std::uint64_t start) {
    return std::make_unique<kv::RandomSource>([t = start]() mutable { return t++; });
}

// Chooses `entry` in the window's list as a user does; fails the test when it is not there.
inline void choose(kv::frmMain& window, const QString& entry) {
    const int index = window.cmbFile->findText(entry);
    QVERIFY(index >= 0);
    window.cmbFile->setCurrentIndex(index);
    emit window.cmbFile->activated(index);
}

} // namespace kvtest
