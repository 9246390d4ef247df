/*
 * Loads the sound plugin once, after the window's first paint, and forwards requests to its
 * player; requests made before that or without a plugin are dropped, not queued.
 */
#include "game/ui/sounds.h"

#include "plugins/pluginloader.h"
#include "widgets/firstpaint.h"

namespace kv {

PluginSoundPlayer::PluginSoundPlayer(QObject* parent) : QObject(parent) {}

PluginSoundPlayer::~PluginSoundPlayer() = default;

void PluginSoundPlayer::loadAfterFirstPaint(QWidget* window) {
    runAfterFirstPaint(window, this, [this] { load(); });
}

void PluginSoundPlayer::load() {
    if (loaded_)
        return;
    // Set before the attempt, so a failed load is not tried again.
    loaded_ = true;
    if (auto* factory = loadPlugin<SoundPlayerFactory>(PluginKind::Sounds, pluginError_))
        player_ = factory->createSoundPlayer(this);
}

void PluginSoundPlayer::play(Sound sound) {
    if (player_)
        player_->play(sound);
}

} // namespace kv
