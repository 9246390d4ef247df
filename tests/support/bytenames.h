#pragma once
// Test folders holding files whose names are not valid UTF-8 (as sets unpacked from Windows
// zips have). Qt can't reach such names, so QTemporaryDir can't remove them: this removes
// every file of the folder by its bytes first.

#include <QFile>
#include <QString>

#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kvtest {

// Writes file `name` (bytes, not necessarily UTF-8) into `folder` holding `content`;
// false unless all of it was written.
[[nodiscard]] inline bool writeByteNamedFile(const QString& folder, const QByteArray& name,
                                             const QByteArray& content = {}) {
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    return ::close(fd) == 0 && written;
}

// Removes the plain files of `folder` (not its sub-folders).
inline void removeFilesByBytes(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* item = ::readdir(dir)) {
            if (item->d_type != DT_DIR)
                ::unlink((path + '/' + item->d_name).constData());
        }
        ::closedir(dir);
    }
}

// Removes the plain files of `folder` when it goes out of scope.
class ByteNamedFilesRemover {
  public:
    explicit ByteNamedFilesRemover(QString folder) : folder_(std::move(folder)) {}
    ByteNamedFilesRemover(const ByteNamedFilesRemover&) = delete;
    ByteNamedFilesRemover& operator=(const ByteNamedFilesRemover&) = delete;
    ~ByteNamedFilesRemover() { removeFilesByBytes(folder_); }

  private:
    QString folder_;
};

} // namespace kvtest
