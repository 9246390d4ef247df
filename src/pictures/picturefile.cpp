/*
 * Turns picture bytes, files or devices into images of the exact pixel size a panel asks for. A
 * path opens a file, the file goes to the device overload, which reads a bounded number of bytes,
 * and those go to the byte overload, which checks the header and dimensions before any pixels are
 * decoded. Failures travel back as values, and the path is added only at the path level. Pairs
 * decode the second picture on a pool thread and the first on the calling thread.
 */
#include "pictures/picturefile.h"

#include "pictures/pictureheader.h"

#include "base/log.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

namespace {

PictureFailure refusal(PictureFault fault, QStringList details = {}) {
    qCDebug(lcPictures) << "Picture refused:" << int(fault) << details;
    return PictureFailure{fault, QString(), std::move(details)};
}

// The bound's number goes first in the details, so the meaning of the facts after it can be told
// from it.
PictureFailure tooLarge(PictureBound bound, QStringList facts) {
    facts.prepend(QString::number(int(bound)));
    return refusal(PictureFault::TooLarge, std::move(facts));
}

PictureFailure tooManyPixels(PictureBound bound, QSize size, qint64 limit) {
    return tooLarge(bound, {QString::number(size.width()), QString::number(size.height()),
                            QString::number(limit)});
}

// Progressive is tested before the scan count, so a progressive file with ten scans gets the
// progressive bound, not the multi-scan one.
PictureBound jpegPixelBound(const JpegHeader& jpeg) {
    return jpeg.progressive ? PictureBound::ProgressiveJpegPixels
           : jpeg.scans > 1 ? PictureBound::MultiScanJpegPixels
                            : PictureBound::JpegPixels;
}

} // namespace

PictureResult decodeForPanel(QByteArrayView bytes, QSize pixels) {
    return decodeForPanel(bytes, QRect(), pixels);
}

PictureResult decodeForPanel(QByteArrayView bytes, const QRect& source, QSize pixels) {
    const JpegHeader jpeg = inspectJpeg(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        std::size_t(bytes.size()));
    // NotJpeg passes here because its pixel limit can only be checked once the reader knows its
    // dimensions.
    switch (jpeg.verdict) {
    case PictureVerdict::Ok:
    case PictureVerdict::NotJpeg:
        break;
    case PictureVerdict::Damaged:
        return refusal(PictureFault::Unreadable);
    case PictureVerdict::TooComplex:
        return tooLarge(PictureBound::JpegScans,
                        {QString::number(jpeg.width), QString::number(jpeg.height),
                         QString::number(jpeg.scans)});
    case PictureVerdict::Truncated:
        return refusal(PictureFault::Truncated);
    case PictureVerdict::TooLarge:
        return tooManyPixels(jpegPixelBound(jpeg), QSize(jpeg.width, jpeg.height), jpeg.pixelLimit);
    }

    // The reader sees the bytes in place; nothing is copied.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation tags are not applied, so the natural size, the source rectangle and the result
    // all use the pixel layout as stored.
    reader.setAutoTransform(false);
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        return refusal(PictureFault::Unreadable);
    // The product is taken in 64 bits: 70000 x 70000 is 4.9 billion, which would overflow an int.
    if (jpeg.verdict == PictureVerdict::NotJpeg &&
        qint64(natural.width()) * natural.height() > kOtherPicturePixelLimit)
        return tooManyPixels(PictureBound::OtherPixels, natural, kOtherPicturePixelLimit);
    // Only the part asked for is decoded (a zoomed view).
    if (!source.isEmpty()) {
        // A source reaching past the edge is cut: x 900 and width 200 in a picture 1000 wide
        // leaves width 100, which is then stretched to the full target size.
        const QRect part = source & QRect(QPoint(0, 0), natural);
        if (part.isEmpty())
            return refusal(PictureFault::Unreadable);
        reader.setClipRect(part);
    }
    // JPEG decoders scale by 1/2, 1/4 or 1/8 while decoding, then stretch the rest.
    reader.setScaledSize(pixels);
    reader.setQuality(100);
    QImage image = reader.read();
    if (image.isNull())
        return refusal(PictureFault::Unreadable);
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The natural size is that of the whole picture, even when only a part was decoded.
    return PanelPicture{std::move(image), natural};
}

PictureResult decodeForPanel(QIODevice* device, QSize pixels, const QRect& source) {
    const qint64 size = device->size();
    const QString limit = QString::number(kPictureFileByteLimit);
    // Read, not mapped: a file cut short by someone else while mapped would kill the program.
    if (size > kPictureFileByteLimit)
        return tooLarge(PictureBound::FileBytes, {QString::number(size), limit});
    // One byte more than the limit tells a device that grew, or has no size, from one that
    // fits.
    const QByteArray bytes = device->read(kPictureFileByteLimit + 1);
    // Reading stopped one byte past the limit, so the real size is unknown; its place stays empty
    // to keep the limit in the same position.
    if (bytes.size() > kPictureFileByteLimit)
        return tooLarge(PictureBound::FileBytes, {QString(), limit});
    // A failed read also ends here, since it gives an empty array.
    if (bytes.isEmpty())
        return refusal(PictureFault::Unreadable);
    return decodeForPanel(QByteArrayView(bytes), source, pixels);
}

PictureResult decodeForPanel(const QString& path, QSize pixels) {
    // The lambda gathers every early return, so one place below can add the path to any failure.
    PictureResult result = [&]() -> PictureResult {
        if (!QFileInfo(path).isFile())
            return refusal(PictureFault::Missing);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refusal(PictureFault::Unreadable);
        return decodeForPanel(&file, pixels);
    }();
    if (!result)
        return PictureFailure{result.code(), path, result.failure().details};
    return result;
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
    // Each decode has its own reader and image; nothing is shared between the threads.
    QFuture<PictureResult> second =
        QtConcurrent::run([secondPath, pixels] { return decodeForPanel(secondPath, pixels); });
    PictureResult first = decodeForPanel(firstPath, pixels);
    return PanelPicturePair{std::move(first), second.takeResult()};
}

PanelPicturePair decodePairForPanel(QIODevice* first, QIODevice* second, QSize pixels) {
    return decodePairForPanel(first, QRect(), pixels, second, QRect(), pixels);
}

PanelPicturePair decodePairForPanel(QIODevice* first, const QRect& firstSource, QSize firstPixels,
                                    QIODevice* second, const QRect& secondSource,
                                    QSize secondPixels) {
    // Both devices are read at the same time, so they must be two separate objects and stay alive
    // until this returns.
    QFuture<PictureResult> secondDone = QtConcurrent::run([second, secondSource, secondPixels] {
        return decodeForPanel(second, secondPixels, secondSource);
    });
    PictureResult firstDone = decodeForPanel(first, firstPixels, firstSource);
    return PanelPicturePair{std::move(firstDone), secondDone.takeResult()};
}

void keepPictureMemory() {
#if defined(__GLIBC__)
    // The static initialiser runs once however often this is called; the settings apply to the
    // whole process.
    static const bool once = [] {
        // Blocks under 32 MiB now come from the heap instead of their own mapping: a 1796 x 1828
        // image at four bytes a pixel takes about 13 MB.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)once;
#endif
}

} // namespace kv
