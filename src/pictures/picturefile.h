#pragma once
// Decoding pictures at the size they are shown.

#include "base/result.h"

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

// Why a picture was not decoded. The failure's subject is the file's path (empty for a
// picture in memory); its details are the facts listed per code. The words are chosen in
// texts/messages.h (pictureFaultReason).
enum class PictureFault {
    None,         // decoded (what a PictureResult's code() gives when it holds a picture)
    Missing,      // {}: no such file, or not a regular file
    Unreadable,   // {}: not a picture, or damaged
    Truncated,    // {}: the file ends before the picture's data does
    TooLarge,     // {PictureBound as a number, its facts}: over a bound (pictureheader.h)
    NotOpened,    // {}: a store file that is there but can't be opened
    OutsideStore, // {}: a store file that links out of the store, not read
};

// Which bound a picture refused as TooLarge goes over, and the facts that follow it in the
// failure's details (numbers in decimal).
enum class PictureBound {
    JpegScans,             // {width, height, scans}: too many scans to decode in time
    JpegPixels,            // {width, height, pixel limit}: a baseline JPEG
    ProgressiveJpegPixels, // {width, height, pixel limit}
    MultiScanJpegPixels,   // {width, height, pixel limit}: a JPEG of several scans
    OtherPixels,           // {width, height, pixel limit}: a picture other than JPEG
    FileBytes,             // {file size or empty when unknown, byte limit}
};

using PictureFailure = Failure<PictureFault>;
// A decoded picture, or why not.
using PictureResult = Result<PanelPicture, PictureFault>;

// A picture's failure carried in the details of another failure (a set that can't start, a
// pair that can't be searched): the fault as a number, then the fault's details.
inline QStringList pictureFailureFacts(const PictureFailure& failure) {
    return QStringList{QString::number(int(failure.code))} + failure.details;
}
// The way back: the picture failure whose facts start at `details[at]`.
inline PictureFailure pictureFailureFrom(const QStringList& details, qsizetype at = 0) {
    return {PictureFault(details.value(at).toInt()), QString(), details.mid(at + 1)};
}

// Pictures other than JPEG are decoded whole before they are scaled: four bytes a pixel.
inline constexpr qint64 kOtherPicturePixelLimit = 40'000'000;

// The largest picture file read, in bytes; a JPEG within the pixel limits is far smaller.
inline constexpr qint64 kPictureFileByteLimit = 100 * 1024 * 1024;

// Decodes the JPEG (or other picture) at `path` straight to `pixels` (the panel's size in
// device pixels), letting the decoder scale down while decoding. The header is checked
// first: a picture with more pixels than its kind may have, or whose file ends before its
// data does, is refused without decoding, so that every picture takes bounded memory and
// time. Fails with the PictureFault and its facts; the failure's subject is `path`.
PictureResult decodeForPanel(const QString& path, QSize pixels);

// The same with `source` (in the picture's own pixels) given: only that part of the picture
// is decoded, to `pixels` (a zoomed view shows it). A JPEG decoder reads only the rows and
// blocks under it. An empty `source` means the whole picture.
PictureResult decodeForPanel(QByteArrayView bytes, const QRect& source, QSize pixels);

// As above, for the picture that `device` (open for reading) holds from its current position
// on (for a store file opened by its name's bytes). The device stays open. A failure of this
// overload and the ones below names no subject.
PictureResult decodeForPanel(QIODevice* device, QSize pixels, const QRect& source = QRect());

// As above, for a picture already in memory.
PictureResult decodeForPanel(QByteArrayView bytes, QSize pixels);

// Keeps memory freed by the picture work for reuse (up to 64 MB) instead of handing each
// buffer of a few megabytes back to the system at once, where every fresh page then costs a
// fault: more than the pixel work itself on a virtual machine. Takes effect once per
// process; does nothing outside glibc. For the heavy picture work (finding differences,
// painting a photo), not for the game's start.
void keepPictureMemory();

// A picture held in memory, stretched to `pixels` as decodeForPanel does. Returns nullopt
// for an empty picture.
std::optional<PanelPicture> pictureForPanel(const QImage& picture, QSize pixels);

// Both pictures of a set, decoded for a panel; each as decodeForPanel reports it.
struct PanelPicturePair {
    PictureResult first, second;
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
