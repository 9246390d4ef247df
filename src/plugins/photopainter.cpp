#include "plugins/photopainter.h"

#include "plugins/pluginloader.h"
#include "store/canvas.h"

#include <QPainter>

namespace kv {

std::optional<PhotoPuzzle> paintPhotoWithPlugin(const QString& path, scenes::Level level,
                                                quint32 seed, QString& error) {
    auto* painter = loadPlugin<PhotoPainterPlugin>(PluginKind::PhotoPainter, error);
    if (!painter)
        return std::nullopt;
    return painter->paintKeepingShape(path, level, seed);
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
