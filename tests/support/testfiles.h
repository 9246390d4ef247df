#pragma once
// File fixtures shared by the tests: JPEGs drawn on the spot, whole-file reads and writes,
// and folder listings. No widgets.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The whole file; `whenMissing` when it can't be read.
inline QByteArray readAll(const QString& path, const QByteArray& whenMissing = {}) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : whenMissing;
}

// Writes `data` as the whole file; false unless all of it was written.
inline bool writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// As writeAll, making the file's folder first when it is missing.
inline bool writeAllMakingFolder(const QString& path, const QByteArray& data) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeAll(path, data);
}

// An empty file at `path` (an existing one is emptied).
inline bool touch(const QString& path) {
    return writeAll(path, {});
}

inline QStringList filesIn(const QString& folder) {
    QStringList list =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

} // namespace kvtest
