#pragma once
// File fixtures shared by the tests: whole-file reads and writes, and folder listings.
// Qt Core only, for the store's tests too.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace kvtest {

// The whole file; `whenMissing` when it can't be read.
inline QByteArray readAll(const QString& path, const QByteArray& whenMissing = {}) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : whenMissing;
}

// Writes `data` as the whole file; false unless all of it was written.
[[nodiscard]] inline bool writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// As writeAll, making the file's folder first when it is missing.
[[nodiscard]] inline bool writeAllMakingFolder(const QString& path, const QByteArray& data) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeAll(path, data);
}

// An empty file at `path` (an existing one is emptied).
[[nodiscard]] inline bool touch(const QString& path) {
    return writeAll(path, {});
}

inline QStringList filesIn(const QString& folder) {
    QStringList list =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

} // namespace kvtest
