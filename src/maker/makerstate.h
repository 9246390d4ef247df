#pragma once
// The maker's state that outlives its window: the owner (the main window) keeps one for
// the life of the program and hands it to every maker window it opens, so these fields
// carry over while the window's controls start afresh.

#include <QString>

#include <cstdint>

namespace kv {

struct MakerState {
    // Number of boxes drawn; also the index of the box the next press creates.
    std::int16_t boxCount = 0;
    // Box adding is switched on.
    bool addMode = false;
    // Canvas point (twips) of the press that started the current box.
    float startX = 0;
    float startY = 0;
    // Full paths of the chosen base and altered pictures; empty when none was chosen.
    QString basePath;
    QString alteredPath;
};

} // namespace kv
