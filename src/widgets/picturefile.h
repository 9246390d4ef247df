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

} // namespace kv
