// The sound plugin: the game's players of the bundled sounds, with Qt Multimedia.

#include "plugins/sounds/effectsoundplayer.h"

#include <QObject>
#include <QtPlugin>

namespace kv {

class SoundPlugin : public QObject, public SoundPlayerFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_SOUNDPLAYERFACTORY_IID)
    Q_INTERFACES(kv::SoundPlayerFactory)

  public:
    SoundPlayer* createSoundPlayer(QObject* parent) override {
        auto* player = new EffectSoundPlayer(parent);
        player->prepare();
        return player;
    }
};

} // namespace kv

#include "soundplugin.moc"
