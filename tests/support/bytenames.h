#pragma once
// Test folders holding files whose names are not valid UTF-8 (as sets unpacked from Windows
// zips have). Qt can't reach such names, so QTemporaryDir can't remove them: this removes
// every file of the folder by its bytes first.

#include <QFile>
#include <QString>

#include <utility>

#include <dirent.h>
#include <unistd.h>

namespace kvtest {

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
