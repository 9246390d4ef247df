#pragma once
// The scratch store the fuzz targets write into: made once when the fuzzer starts, in memory
// (/dev/shm) when possible, since each write syncs its file and that costs real disks
// dearly; removed when the fuzzer exits normally. Any failure to set it up aborts: a target
// that can't write its store tests nothing.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace kvfuzz {

// A fresh, empty scratch folder.
inline std::unique_ptr<QTemporaryDir> makeScratchFolder() {
    auto dir =
        QDir(QStringLiteral("/dev/shm")).exists()
            ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/kelvadore-fuzz-XXXXXX"))
            : std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        std::abort();
    return dir;
}

// Writes `bytes` as the whole file at `path`, or aborts.
inline void writeOrDie(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace kvfuzz
