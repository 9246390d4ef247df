#include "game/levelsetting.h"

#include "game/preferences.h"

namespace kv {

namespace {

const QString kLevelKey = QStringLiteral("play/level");

// The words the file holds, plain ASCII so that the file reads well by hand.
QString levelWord(scenes::Level level) {
    switch (level) {
    case scenes::Level::Easy:
        return QStringLiteral("easy");
    case scenes::Level::Normal:
        break;
    case scenes::Level::Hard:
        return QStringLiteral("hard");
    }
    return QStringLiteral("normal");
}

} // namespace

scenes::Level storedLevel() {
    const QString word = readPreference(kLevelKey).toString().trimmed().toLower();
    for (scenes::Level level : scenes::kLevels)
        if (levelWord(level) == word)
            return level;
    return scenes::Level::Normal;
}

bool storeLevel(scenes::Level level) {
    return writePreference(kLevelKey, levelWord(level));
}

} // namespace kv
