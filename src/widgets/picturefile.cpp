/*
 * Turns a file, an open device or an in-memory image into pixels of one requested size, kept
 * together with the picture's original size. The path version only checks and opens the file, then
 * hands it to the device version, which does the decoding. The pair versions run two such decodes
 * at once; the worker writes its error text straight into the local result, so they wait for it
 * before returning.
 */
#include "widgets/picturefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

std::optional<PanelPicture> decodeForPanel(const QString& path, QSize pixels, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<PanelPicture> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Also false for a folder, which gets the same message as a missing file.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("不存在"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取,可能不是图片或已损坏"));
    return decodeForPanel(&file, pixels, error);
}

std::optional<PanelPicture> decodeForPanel(QIODevice* device, QSize pixels, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<PanelPicture> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QImageReader reader(device);
    // Orientation tags are ignored, so the natural size and the decoded pixels use the same axes.
    reader.setAutoTransform(false);
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        return fail(QStringLiteral("无法读取,可能不是图片或已损坏"));
    // JPEG decoders scale by 1/2, 1/4 or 1/8 while decoding, then stretch the rest.
    reader.setScaledSize(pixels);
    reader.setQuality(100);
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("无法读取,可能不是图片或已损坏"));
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return PanelPicture{std::move(image), natural};
}

std::optional<PanelPicture> pictureForPanel(const QImage& picture, QSize pixels) {
    if (picture.isNull())
        return std::nullopt;
    // A picture already at the right size shares its pixels with the caller's through QImage's
    // implicit sharing.
    QImage image = picture.size() == pixels
                       ? picture
                       : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return PanelPicture{std::move(image), picture.size()};
}

PanelPicturePair decodePairForPanel(const QString& firstPath, const QString& secondPath,
                                    QSize pixels) {
    PanelPicturePair pair;
    // Each decode has its own reader and image; nothing is shared between the threads.
    QFuture<std::optional<PanelPicture>> second =
        QtConcurrent::run([secondPath, pixels, error = &pair.secondError] {
            return decodeForPanel(secondPath, pixels, error);
        });
    pair.first = decodeForPanel(firstPath, pixels, &pair.firstError);
    // Blocks until the worker is done; until then pair must stay alive, because the worker holds a
    // pointer to its secondError.
    pair.second = second.result();
    return pair;
}

// The two devices must be different objects, since both are read at the same time.
PanelPicturePair decodePairForPanel(QIODevice* first, QIODevice* second, QSize pixels) {
    PanelPicturePair pair;
    QFuture<std::optional<PanelPicture>> secondDone =
        QtConcurrent::run([second, pixels, error = &pair.secondError] {
            return decodeForPanel(second, pixels, error);
        });
    pair.first = decodeForPanel(first, pixels, &pair.firstError);
    pair.second = secondDone.result();
    return pair;
}

} // namespace kv
