#pragma once
// Small pictures that attack the decoder, made by the tests themselves: a progressive JPEG
// whose header claims a huge size, and JPEGs cut short.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>

namespace kvtest {

// A JPEG of `size` with something to code: a gradient and a few shapes.
inline QByteArray jpegBytes(QSize size, bool progressive = false, int quality = 75) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Sets the size in the first frame header (SOF0..SOF15) of `jpeg`; empty when there is none.
inline QByteArray withClaimedSize(QByteArray jpeg, QSize claimed) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 &&
            m != 0xCC) {
            // FF Cn, length (2), precision (1), height (2), width (2)
            jpeg[i + 5] = char(claimed.height() >> 8);
            jpeg[i + 6] = char(claimed.height() & 0xFF);
            jpeg[i + 7] = char(claimed.width() >> 8);
            jpeg[i + 8] = char(claimed.width() & 0xFF);
            return jpeg;
        }
    }
    return {};
}

// A few hundred bytes: a small progressive JPEG whose header claims 40000 x 40000 pixels.
// Decoded, it would need the coefficients of 1.6 billion pixels (about 5 GB).
inline QByteArray progressiveBomb() {
    return withClaimedSize(jpegBytes(QSize(16, 16), true, 50), QSize(40000, 40000));
}

} // namespace kvtest
