/*
 * Passes sound requests to a player created by a plugin, which is loaded at most once, after the
 * window's first paint; before that, or when loading fails, requests are silently dropped.
 */
#include "game/sounds.h"

#include "widgets/firstpaint.h"
#include "widgets/plugins.h"

namespace kv {

PluginSoundPlayer::PluginSoundPlayer(QObject* parent) : QObject(parent) {}

PluginSoundPlayer::~PluginSoundPlayer() = default;

void PluginSoundPlayer::loadAfterFirstPaint(QWidget* window) {
    runAfterFirstPaint(window, this, [this] { load(); });
}

void PluginSoundPlayer::load() {
    if (loaded_)
        return;
    // Set before the attempt, so a plugin that fails to load is not tried again.
    loaded_ = true;
    const QString path = programPluginPath(QString::fromLatin1(kSoundPluginName));
    if (auto* factory = loadPlugin<SoundPlayerFactory>(path, pluginError_))
        player_ = factory->createSoundPlayer(this);
}

void PluginSoundPlayer::play(Sound sound) {
    if (player_)
        player_->play(sound);
}

} // namespace kv
