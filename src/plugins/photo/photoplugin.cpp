// The photo painter plugin: a puzzle painted into a photo with OpenCV.

#include "photo/photopuzzle.h"

#include <QObject>
#include <QtPlugin>

namespace kv {

class PhotoPlugin : public QObject, public PhotoPainterPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_PHOTOPAINTERPLUGIN_IID)
    Q_INTERFACES(kv::PhotoPainterPlugin)

  public:
    PhotoPuzzle paintKeepingShape(const QString& path, scenes::Level level, quint32 seed) override {
        return photo::paintFileKeepingShape(path, level, seed);
    }
    PhotoPuzzle makeCheckedPuzzle(const QString& path, scenes::Level level, quint32 seed) override {
        // The game plays the pictures in memory; the JPEG files only prove them fair.
        photo::PuzzleJpegs jpegs;
        return photo::makeCheckedPhotoPuzzle(path, level, seed, jpegs);
    }
};

} // namespace kv

#include "photoplugin.moc"
