#pragma once
// The sound plugin's interface: what the game asks for and what the plugin offers. The
// plugin (plugins/sounds) plays the synthesised sound files with Qt Multimedia; the program
// itself links no audio library, so starting it never waits for the audio system.

#include <QObject>
#include <QtPlugin>

namespace kv {

enum class Sound { Hit, Miss, Win, TimeUp };
inline constexpr int kSoundCount = 4;

// Where the game's sound requests go; tests put a recorder here.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts `sound` and returns at once. Never reports a failure: a sound that can't be
    // played is silence.
    virtual void play(Sound sound) = 0;
};

// What the sound plugin offers.
class SoundPlayerFactory {
  public:
    virtual ~SoundPlayerFactory() = default;
    // A player of the bundled sounds that starts loading them at once, owned by `parent`.
    // Never null; without an audio output it stays silent.
    virtual SoundPlayer* createSoundPlayer(QObject* parent) = 0;
};

} // namespace kv

#define KV_SOUNDPLAYERFACTORY_IID "io.github.kelvadore.SoundPlayerFactory/1"
Q_DECLARE_INTERFACE(kv::SoundPlayerFactory, KV_SOUNDPLAYERFACTORY_IID)
