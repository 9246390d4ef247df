#include "plugins/photopainter.h"

#include "plugins/pluginloader.h"
#include "store/canvas.h"

#include <QPainter>

#include <cmath>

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
    const double sx = double(altered.width()) / kCanvasWidthTwips;
    const double sy = double(altered.height()) / kCanvasHeightTwips;
    const QRect pixels(QPoint(int(std::floor(box.left * sx)), int(std::floor(box.top * sy))),
                       QPoint(int(std::ceil((box.left + box.width) * sx)) - 1,
                              int(std::ceil((box.top + box.height) * sy)) - 1));
    QImage result = altered.convertToFormat(QImage::Format_RGB32);
    QPainter p(&result);
    p.drawImage(pixels.topLeft(), base, pixels);
    p.end();
    return result;
}

} // namespace kv
