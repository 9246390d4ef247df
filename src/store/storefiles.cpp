#include "store/storefiles.h"

#include "store/fd.h"

#include "base/log.h"

#include <cstring>

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The longest file name the file systems we run on take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;
// The longest ending a set adds to its name ("-1.jpg").
constexpr qsizetype kLongestEndingBytes = 6;
constexpr char kProfileEnding[] = ".dat";

bool isPlainName(QByteArrayView name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

bool endsWithProfileEnding(QByteArrayView name) {
    return name.size() >= 4 && name.last(4).toByteArray().toLower() == kProfileEnding;
}

// The real path of `path` (links and "." / ".." resolved), or nullopt when it doesn't lead
// anywhere.
std::optional<QByteArray> realPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                           &std::free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

// Where link `name` of the store folder `folder` leads, when that is inside the folder.
StoreFileError resolveLink(const QByteArray& folder, QByteArrayView name, QByteArray& target) {
    const auto store = realPath(folder);
    const auto real = realPath(folder + '/' + name.toByteArray());
    if (!store || !real)
        return StoreFileError::Missing;
    const QByteArray prefix = store->endsWith('/') ? *store : *store + '/';
    if (!real->startsWith(prefix))
        return StoreFileError::OutsideStore;
    target = *real;
    return StoreFileError::None;
}

// Whether `name` in the open folder `dirFd` (at path `folder`) is a regular file of the store
// or a link to one inside the store.
bool isStoreFile(int dirFd, const QByteArray& folder, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return true;
    if (!S_ISLNK(st.st_mode))
        return false;
    QByteArray target;
    return resolveLink(folder, name, target) == StoreFileError::None &&
           ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<QString> decodeWithIconv(QByteArrayView name) {
    const iconv_t cd = ::iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray in = name.toByteArray();
    QByteArray out(name.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    const size_t converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (converted == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

QByteArray StoreEntry::setFileName(QByteArrayView ending) const {
    return fileName.first(fileName.size() - 4) + ending.toByteArray();
}

std::optional<QString> decodeFileName(QByteArrayView name) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(name);
    if (!utf8.hasError())
        return text;
    // Qt reaches GB18030 through ICU; glibc's iconv does when Qt was built without it.
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return decodeWithIconv(name);
    text = gb18030.decode(name);
    if (gb18030.hasError())
        return std::nullopt;
    return text;
}

QList<StoreEntry> listStoreEntries(const QString& storeFolder) {
    if (storeFolder.isEmpty())
        return {};
    const QByteArray folder = QFile::encodeName(storeFolder);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        qCDebug(lcStore) << "No sets listed from" << storeFolder << ":" << strerror(errno);
        return {};
    }
    QList<StoreEntry> found;
    QSet<QString> utf8Names;
    while (const dirent* item = ::readdir(dir)) {
        const QByteArrayView name(item->d_name);
        if (!endsWithProfileEnding(name))
            continue;
        // ".dat" alone names no set; a name whose picture names would be too long for the
        // file system can never have its pictures.
        const qsizetype stemBytes = name.size() - 4;
        if (stemBytes == 0 || stemBytes + kLongestEndingBytes > kMaxFileNameBytes) {
            qCDebug(lcStore) << "Left out of the list:" << name.toByteArray()
                             << "(no set name, or one too long for its pictures)";
            continue;
        }
        if (!isStoreFile(::dirfd(dir), folder, item->d_name)) {
            qCDebug(lcStore) << "Left out of the list:" << name.toByteArray()
                             << "(not a plain file of the store)";
            continue;
        }
        const std::optional<QString> text = decodeFileName(name);
        if (!text) {
            qCDebug(lcStore) << "Left out of the list:" << name.toByteArray()
                             << "(a name neither UTF-8 nor GB18030)";
            continue;
        }
        if (QFile::encodeName(*text) == name)
            utf8Names.insert(*text);
        found.append({*text, name.toByteArray()});
    }
    ::closedir(dir);

    // A decoded name that shows the same text as another can't be told apart in the list.
    QList<StoreEntry> sets;
    QSet<QString> shown;
    for (StoreEntry& e : found) {
        const bool utf8 = QFile::encodeName(e.entry) == e.fileName;
        if (shown.contains(e.entry) || (!utf8 && utf8Names.contains(e.entry))) {
            qCDebug(lcStore) << "Left out of the list:" << e.fileName
                             << "(shows the same name as another set:" << e.entry << ")";
            continue;
        }
        shown.insert(e.entry);
        sets.append(std::move(e));
    }
    return sets;
}

std::optional<StoreEntry> findStoreEntry(const QString& storeFolder, const QString& entry) {
    for (StoreEntry& e : listStoreEntries(storeFolder)) {
        if (e.entry == entry)
            return std::move(e);
    }
    return std::nullopt;
}

StoreFileError openStoreFile(const QString& storeFolder, QByteArrayView fileName, QFile& file) {
    if (!isPlainName(fileName))
        return StoreFileError::Missing;
    const QByteArray folder = QFile::encodeName(storeFolder);
    const QByteArray name = fileName.toByteArray();
    const Fd dirFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0)
        return errno == ENOENT ? StoreFileError::Missing : StoreFileError::Unreadable;
    // Non-blocking, so that opening a pipe can't hang; links are looked at before following.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd fd(::openat(dirFd.get(), name.constData(), flags));
    if (fd.get() < 0 && errno == ELOOP) {
        QByteArray target;
        if (const StoreFileError e = resolveLink(folder, name, target); e != StoreFileError::None) {
            qCWarning(lcStore) << "Not read:" << name << "(a link that leaves the store or is broken)";
            return e;
        }
        fd.reset(::open(target.constData(), flags));
    }
    if (fd.get() < 0)
        return errno == ENOENT ? StoreFileError::Missing : StoreFileError::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return StoreFileError::Unreadable;
    if (!S_ISREG(st.st_mode))
        return StoreFileError::NotAFile;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return StoreFileError::Unreadable;
    fd.release();
    return StoreFileError::None;
}

} // namespace kv
