#include "game/levelsetting.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

QString settingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("kelvadore.ini"));
}

} // namespace

scenes::Level storedLevel() {
    const QString path = settingsPath();
    if (!QFileInfo(path).isFile())
        return scenes::Level::Normal;
    const QSettings settings(path, QSettings::IniFormat);
    const QString word = settings.value(kLevelKey).toString().trimmed().toLower();
    for (scenes::Level level : scenes::kLevels)
        if (levelWord(level) == word)
            return level;
    return scenes::Level::Normal;
}

bool storeLevel(scenes::Level level) {
    const QString path = settingsPath();
    const QFileInfo info(path);
    // A file that exists but can't be read is left alone rather than written over.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    // Replace the file whole, never write into it in place.
    settings.setAtomicSyncRequired(true);
    settings.setValue(kLevelKey, levelWord(level));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace kv
