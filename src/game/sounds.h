#pragma once
// The game's sounds: what the game asks for, and the player that plays the synthesised
// sound files with Qt Multimedia.

#include <QObject>
#include <QPointer>

#include <array>

class QSoundEffect;
class QWidget;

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

// Plays the bundled sounds (":/sounds/*.wav") with QSoundEffect on the default audio
// output. Nothing is loaded until prepare(), so creating it costs nothing. Without an
// audio output, or when a sound fails to load or play, that sound stays silent from then
// on: no message, no waiting, no output on every play.
class EffectSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
  public:
    explicit EffectSoundPlayer(QObject* parent = nullptr);
    ~EffectSoundPlayer() override;

    // Calls prepare() once `window` has painted for the first time (queued after that
    // paint), so that the window's start never waits for the audio system.
    void prepareAfterFirstPaint(QWidget* window);
    // Looks for an audio output and starts loading the sounds. Only the first call acts.
    void prepare();
    // Plays `sound` when it is loaded; a sound still loading or silent is skipped. Before
    // prepare() nothing plays and nothing is loaded.
    void play(Sound sound) override;

    bool prepared() const { return prepared_; }
    // Whether an audio output was found.
    bool hasOutput() const { return hasOutput_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::array<QSoundEffect*, kSoundCount> effects_{};
    std::array<bool, kSoundCount> failed_{};
    QPointer<QWidget> watchedWindow_;
    bool prepared_ = false;
    bool hasOutput_ = false;
};

} // namespace kv
