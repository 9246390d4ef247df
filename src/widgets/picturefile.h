#pragma once
// Decoding pictures at the size they are shown.

#include <QImage>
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

// Decodes the JPEG (or other picture) at `path` straight to `pixels` (the panel's size in
// device pixels), letting the decoder scale down while decoding. Returns nullopt when the
// file is missing or can't be decoded; `error`, when given, then tells why.
std::optional<PanelPicture> decodeForPanel(const QString& path, QSize pixels,
                                           QString* error = nullptr);
// The same for a picture read from `device`, open for reading (for a store file opened by
// its name's bytes).
std::optional<PanelPicture> decodeForPanel(QIODevice* device, QSize pixels,
                                           QString* error = nullptr);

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

} // namespace kv
