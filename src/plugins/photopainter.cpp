#include "plugins/photopainter.h"

#include "plugins/pluginloader.h"
#include "store/canvas.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

namespace kv {

namespace {

// The plugin, loaded once. The game loads it on a worker thread while the maker may load it
// on the window's thread: the first load is done under a lock.
PhotoPainterPlugin* photoPainter(QString& error) {
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    return loadPlugin<PhotoPainterPlugin>(PluginKind::PhotoPainter, error);
}

} // namespace

std::optional<PhotoPuzzle> paintPhotoWithPlugin(const QString& path, scenes::Level level,
                                                quint32 seed, QString& error) {
    auto* painter = photoPainter(error);
    if (!painter)
        return std::nullopt;
    return painter->paintKeepingShape(path, level, seed);
}

std::optional<PhotoPuzzle> makePhotoPuzzleWithPlugin(const QString& path, scenes::Level level,
                                                     quint32 seed, QString& error) {
    auto* painter = photoPainter(error);
    if (!painter)
        return std::nullopt;
    return painter->makeCheckedPuzzle(path, level, seed);
}

QImage withoutChange(const QImage& altered, const QImage& base, const RegionTwips& box) {
    if (altered.size() != base.size())
        return altered;
    const QRect pixels =
        twipsToPicture(box.toRectF(), altered.size(), PictureEdges::Outward).toRect();
    QImage result = altered.convertToFormat(QImage::Format_RGB32);
    QPainter p(&result);
    p.drawImage(pixels.topLeft(), base, pixels);
    p.end();
    return result;
}

} // namespace kv
