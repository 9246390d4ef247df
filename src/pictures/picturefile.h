#pragma once
// Decoding pictures at the size they are shown.

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

namespace kv {

// A picture decoded for a panel.
struct PanelPicture {
    QImage image;      // exactly the requested pixel size, stretched
    QSize naturalSize; // the picture's own size in pixels
};

// Why a picture was not decoded.
enum class PictureFault {
    Missing,    // no such file, or not a regular file
    Unreadable, // not a picture, or damaged
    Truncated,  // the file ends before the picture's data does
    TooLarge,   // more pixels than a picture of its kind may have (see pictureheader.h)
};

// Pictures other than JPEG are decoded whole before they are scaled: four bytes a pixel.
inline constexpr qint64 kOtherPicturePixelLimit = 40'000'000;

// The largest picture file read, in bytes; a JPEG within the pixel limits is far smaller.
inline constexpr qint64 kPictureFileByteLimit = 100 * 1024 * 1024;

// Decodes the JPEG (or other picture) at `path` straight to `pixels` (the panel's size in
// device pixels), letting the decoder scale down while decoding. The header is checked
// first: a picture with more pixels than its kind may have, or whose file ends before its
// data does, is refused without decoding, so that every picture takes bounded memory and
// time. Returns nullopt when the picture is refused or can't be decoded; `error`, when
// given, then tells why in a phrase that follows the picture's name ("太大(...)"), and
// `fault` which kind of failure it was.
std::optional<PanelPicture> decodeForPanel(const QString& path, QSize pixels,
                                           QString* error = nullptr, PictureFault* fault = nullptr);

// The same with `source` (in the picture's own pixels) given: only that part of the picture
// is decoded, to `pixels` (a zoomed view shows it). A JPEG decoder reads only the rows and
// blocks under it. An empty `source` means the whole picture.
std::optional<PanelPicture> decodeForPanel(QByteArrayView bytes, const QRect& source, QSize pixels,
                                           QString* error = nullptr, PictureFault* fault = nullptr);

// As above, for the picture that `device` (open for reading) holds from its current position
// on (for a store file opened by its name's bytes). The device stays open.
std::optional<PanelPicture> decodeForPanel(QIODevice* device, QSize pixels,
                                           QString* error = nullptr, PictureFault* fault = nullptr,
                                           const QRect& source = QRect());

// As above, for a picture already in memory.
std::optional<PanelPicture> decodeForPanel(QByteArrayView bytes, QSize pixels,
                                           QString* error = nullptr, PictureFault* fault = nullptr);

// A picture held in memory, stretched to `pixels` as decodeForPanel does. Returns nullopt
// for an empty picture.
std::optional<PanelPicture> pictureForPanel(const QImage& picture, QSize pixels);

// Both pictures of a set, decoded for a panel; each as decodeForPanel reports it.
struct PanelPicturePair {
    std::optional<PanelPicture> first, second;
    QString firstError, secondError; // why one is missing
};

// Decodes the pictures at `firstPath` and `secondPath` at `pixels` side by side: the second
// on a worker thread of the global thread pool while the first decodes on the calling
// thread, so the pair takes about as long as one picture where two cores are free. Returns
// when both are done. Safe to call from any thread.
PanelPicturePair decodePairForPanel(const QString& firstPath, const QString& secondPath,
                                    QSize pixels);
// The same for two devices open for reading; the second is read on the worker thread and
// must not be used elsewhere until the call returns.
PanelPicturePair decodePairForPanel(QIODevice* first, QIODevice* second, QSize pixels);
// The same for a zoomed view: part `firstSource` of the first picture decoded to
// `firstPixels`, part `secondSource` of the second to `secondPixels` (see the decodeForPanel
// taking a source).
PanelPicturePair decodePairForPanel(QIODevice* first, const QRect& firstSource, QSize firstPixels,
                                    QIODevice* second, const QRect& secondSource,
                                    QSize secondPixels);

} // namespace kv
