#include "pictures/picturefile.h"

#include "pictures/pictureheader.h"

#include "base/log.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

QString millions(qint64 pixels) {
    return QStringLiteral("%1 万").arg(pixels / 10'000);
}

QString tooLargeReason(QSize size, const QString& kind, qint64 limit) {
    return QStringLiteral("太大(%1×%2 像素;%3最多 %4像素)")
        .arg(size.width())
        .arg(size.height())
        .arg(kind, millions(limit));
}

} // namespace

std::optional<PanelPicture> decodeForPanel(QByteArrayView bytes, QSize pixels, QString* error,
                                           PictureFault* fault) {
    return decodeForPanel(bytes, QRect(), pixels, error, fault);
}

std::optional<PanelPicture> decodeForPanel(QByteArrayView bytes, const QRect& source, QSize pixels,
                                           QString* error, PictureFault* fault) {
    auto fail = [&](PictureFault kind, const QString& why) -> std::optional<PanelPicture> {
        qCDebug(lcPictures) << "Picture refused:" << int(kind) << why;
        if (error)
            *error = why;
        if (fault)
            *fault = kind;
        return std::nullopt;
    };
    auto unreadable = [&] {
        return fail(PictureFault::Unreadable, QStringLiteral("无法读取,可能不是图片或已损坏"));
    };

    const JpegHeader jpeg = inspectJpeg(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        std::size_t(bytes.size()));
    switch (jpeg.verdict) {
    case PictureVerdict::Ok:
    case PictureVerdict::NotJpeg:
        break;
    case PictureVerdict::Damaged:
        return unreadable();
    case PictureVerdict::TooComplex:
        return fail(PictureFault::TooLarge,
                    QStringLiteral("太大(%1×%2 像素,分 %3 次扫描,解码要花的时间太长)")
                        .arg(jpeg.width)
                        .arg(jpeg.height)
                        .arg(jpeg.scans));
    case PictureVerdict::Truncated:
        return fail(PictureFault::Truncated,
                    QStringLiteral("不完整(文件在图片数据结束之前就断了,可能没有下载或复制完)"));
    case PictureVerdict::TooLarge:
        return fail(PictureFault::TooLarge,
                    tooLargeReason(QSize(jpeg.width, jpeg.height),
                                   jpeg.progressive ? QStringLiteral("渐进式 JPG 图片")
                                   : jpeg.scans > 1 ? QStringLiteral("分多次扫描的 JPG 图片")
                                                    : QStringLiteral("JPG 图片"),
                                   jpeg.pixelLimit));
    }

    // The reader sees the bytes in place; nothing is copied.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        return unreadable();
    if (jpeg.verdict == PictureVerdict::NotJpeg &&
        qint64(natural.width()) * natural.height() > kOtherPicturePixelLimit)
        return fail(
            PictureFault::TooLarge,
            tooLargeReason(natural, QStringLiteral("这种格式的图片"), kOtherPicturePixelLimit));
    // Only the part asked for is decoded (a zoomed view).
    if (!source.isEmpty()) {
        const QRect part = source & QRect(QPoint(0, 0), natural);
        if (part.isEmpty())
            return unreadable();
        reader.setClipRect(part);
    }
    // JPEG decoders scale by 1/2, 1/4 or 1/8 while decoding, then stretch the rest.
    reader.setScaledSize(pixels);
    reader.setQuality(100);
    QImage image = reader.read();
    if (image.isNull())
        return unreadable();
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return PanelPicture{std::move(image), natural};
}

std::optional<PanelPicture> decodeForPanel(QIODevice* device, QSize pixels, QString* error,
                                           PictureFault* fault, const QRect& source) {
    auto fail = [&](PictureFault kind, const QString& why) -> std::optional<PanelPicture> {
        qCDebug(lcPictures) << "Picture refused:" << int(kind) << why;
        if (error)
            *error = why;
        if (fault)
            *fault = kind;
        return std::nullopt;
    };
    const qint64 size = device->size();
    // Read, not mapped: a file cut short by someone else while mapped would kill the program.
    if (size > kPictureFileByteLimit)
        return fail(PictureFault::TooLarge, QStringLiteral("太大(%1 MB;图片文件最多 %2 MB)")
                                                .arg(size / (1024 * 1024))
                                                .arg(kPictureFileByteLimit / (1024 * 1024)));
    // One byte more than the limit tells a device that grew, or has no size, from one that
    // fits.
    const QByteArray bytes = device->read(kPictureFileByteLimit + 1);
    if (bytes.size() > kPictureFileByteLimit)
        return fail(
            PictureFault::TooLarge,
            QStringLiteral("太大(图片文件最多 %1 MB)").arg(kPictureFileByteLimit / (1024 * 1024)));
    if (bytes.isEmpty())
        return fail(PictureFault::Unreadable, QStringLiteral("无法读取,可能不是图片或已损坏"));
    return decodeForPanel(QByteArrayView(bytes), source, pixels, error, fault);
}

std::optional<PanelPicture> decodeForPanel(const QString& path, QSize pixels, QString* error,
                                           PictureFault* fault) {
    auto fail = [&](PictureFault kind, const QString& why) -> std::optional<PanelPicture> {
        qCDebug(lcPictures) << "Picture refused:" << int(kind) << why;
        if (error)
            *error = why;
        if (fault)
            *fault = kind;
        return std::nullopt;
    };
    if (!QFileInfo(path).isFile())
        return fail(PictureFault::Missing, QStringLiteral("不存在"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(PictureFault::Unreadable, QStringLiteral("无法读取,可能不是图片或已损坏"));
    return decodeForPanel(&file, pixels, error, fault);
}

std::optional<PanelPicture> pictureForPanel(const QImage& picture, QSize pixels) {
    if (picture.isNull())
        return std::nullopt;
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
    pair.second = second.result();
    return pair;
}

PanelPicturePair decodePairForPanel(QIODevice* first, QIODevice* second, QSize pixels) {
    return decodePairForPanel(first, QRect(), pixels, second, QRect(), pixels);
}

PanelPicturePair decodePairForPanel(QIODevice* first, const QRect& firstSource, QSize firstPixels,
                                    QIODevice* second, const QRect& secondSource,
                                    QSize secondPixels) {
    PanelPicturePair pair;
    QFuture<std::optional<PanelPicture>> secondDone =
        QtConcurrent::run([second, secondSource, secondPixels, error = &pair.secondError] {
            return decodeForPanel(second, secondPixels, error, nullptr, secondSource);
        });
    pair.first = decodeForPanel(first, firstPixels, &pair.firstError, nullptr, firstSource);
    pair.second = secondDone.result();
    return pair;
}

} // namespace kv
