/*
 * Plays short sound effects, one preloaded QSoundEffect per Sound value, and keeps the audio
 * system's messages quiet meanwhile. prepare() must run first: it picks the output and fills the
 * effects_ table that play() indexes by the enum's value. Failures reported by statusChanged land
 * in failed_, which is never reset, so such a sound stays silent.
 */
#include "plugins/sounds/effectsoundplayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

namespace kv {

namespace {

// While it lives, messages from this thread are dropped: the audio system reports a missing
// or failing sound server on the standard error output, which must stay quiet. Messages
// from other threads pass on to the handler that was installed before.
class QuietAudio {
  public:
    // Only one guard may live at a time: a nested one would save handle() itself as previous_, and
    // forwarding would recurse without end.
    QuietAudio() {
        thread_ = QThread::currentThreadId();
        previous_ = qInstallMessageHandler(&QuietAudio::handle);
    }
    ~QuietAudio() {
        qInstallMessageHandler(previous_);
        thread_ = nullptr;
    }
    QuietAudio(const QuietAudio&) = delete;
    QuietAudio& operator=(const QuietAudio&) = delete;

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Fatal messages still pass, since the program aborts after them and the reason would be
        // lost.
        if (QThread::currentThreadId() == thread_ && type != QtFatalMsg)
            return;
        if (previous_)
            previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline Qt::HANDLE thread_ = nullptr;
};

QUrl soundUrl(Sound sound) {
    switch (sound) {
    case Sound::Hit:
        return QUrl(QStringLiteral("qrc:/sounds/hit.wav"));
    case Sound::Miss:
        return QUrl(QStringLiteral("qrc:/sounds/miss.wav"));
    case Sound::Win:
        return QUrl(QStringLiteral("qrc:/sounds/win.wav"));
    case Sound::TimeUp:
        return QUrl(QStringLiteral("qrc:/sounds/timeup.wav"));
    }
    return {};
}

} // namespace

EffectSoundPlayer::EffectSoundPlayer(QObject* parent) : QObject(parent) {}

EffectSoundPlayer::~EffectSoundPlayer() = default;

void EffectSoundPlayer::prepare() {
    if (prepared_)
        return;
    // Set before the output check, so a call that finds no output is not repeated.
    prepared_ = true;
    const QuietAudio quiet;
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    hasOutput_ = !output.isNull();
    if (!hasOutput_)
        return;
    for (int i = 0; i < kSoundCount; ++i) {
        auto* effect = new QSoundEffect(output, this);
        effects_[i] = effect;
        // Connected before setSource(), so that an error during loading is not missed.
        connect(effect, &QSoundEffect::statusChanged, this, [this, i] {
            if (effects_[i]->status() == QSoundEffect::Error)
                failed_[i] = true;
        });
        // The index doubles as the enum value: 0 is Sound::Hit and loads hit.wav.
        effect->setSource(soundUrl(static_cast<Sound>(i)));
    }
}

void EffectSoundPlayer::play(Sound sound) {
    const int i = static_cast<int>(sound);
    QSoundEffect* effect = effects_[i];
    // The pointer is null before prepare() or without an output.
    if (!effect || failed_[i] || effect->status() != QSoundEffect::Ready)
        return;
    const QuietAudio quiet;
    effect->play();
}

} // namespace kv
