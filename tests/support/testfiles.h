#pragma once
// File fixtures shared by the tests: JPEGs drawn on the spot, whole-file reads and writes,
// and folder listings. No widgets.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace kvtest {

// Draws a JPEG of `size` filled with `color`, with a black square at `spot` when given.
inline bool writeJpeg(const QString& path, QSize size, QColor color, QRect spot = {}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (!spot.isNull()) {
        QPainter painter(&image);
        painter.fillRect(spot, Qt::black);
    }
    return image.save(path, "JPG", 95);
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QStringList filesIn(const QString& folder) {
    QStringList list =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

} // namespace kvtest
