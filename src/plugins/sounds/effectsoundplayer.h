#pragma once
// Plays the bundled sounds (":/sounds/*.wav") with Qt Multimedia. Part of the sound plugin.

#include "plugins/soundplayer.h"

#include <QObject>

#include <array>

class QSoundEffect;

namespace kv {

// Plays the bundled sounds with QSoundEffect on the default audio output. Nothing is
// loaded until prepare(), so creating it costs nothing. Without an audio output, or when a
// sound fails to load or play, that sound stays silent from then on: no message, no
// waiting, no output on every play.
class EffectSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
  public:
    explicit EffectSoundPlayer(QObject* parent = nullptr);
    ~EffectSoundPlayer() override;

    // Looks for an audio output and starts loading the sounds. Only the first call acts.
    void prepare();
    // Plays `sound` when it is loaded; a sound still loading or silent is skipped. Before
    // prepare() nothing plays and nothing is loaded.
    void play(Sound sound) override;

    bool prepared() const { return prepared_; }
    // Whether an audio output was found.
    bool hasOutput() const { return hasOutput_; }

  private:
    std::array<QSoundEffect*, kSoundCount> effects_{};
    std::array<bool, kSoundCount> failed_{};
    bool prepared_ = false;
    bool hasOutput_ = false;
};

} // namespace kv
