#pragma once
// The game's sounds: what the game asks for, and the player that passes those requests to
// the sound plugin. The plugin (plugins/sounds) plays the synthesised sound files with Qt
// Multimedia; the program itself links no audio library, so starting it never waits for
// the audio system, and a program installed without the plugin is silent.

#include "plugins/soundplayer.h"
#include <QObject>
#include <QString>

class QWidget;

namespace kv {

// The main window's player: loads the sound plugin once the window has painted for the
// first time and passes every request on to the plugin's player. Before that, and for good
// when the plugin is missing or cannot be loaded, requests are silence.
class PluginSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
  public:
    explicit PluginSoundPlayer(QObject* parent = nullptr);
    ~PluginSoundPlayer() override;

    // Calls load() once `window` has painted for the first time (queued after that paint).
    void loadAfterFirstPaint(QWidget* window);
    // Loads the plugin and creates its player. Only the first call acts.
    void load();
    void play(Sound sound) override;

    // Whether load() has run, and whether it got a player.
    bool loaded() const { return loaded_; }
    bool hasPlayer() const { return player_ != nullptr; }
    // Why the plugin could not be loaded, or empty.
    QString pluginError() const { return pluginError_; }

  private:
    SoundPlayer* player_ = nullptr; // a child QObject of this, made by the plugin
    QString pluginError_;
    bool loaded_ = false;
};

} // namespace kv
