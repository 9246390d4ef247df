#include "store/setwriter.h"

#include "store/fd.h"
#include "store/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The longest file name most file systems take, in bytes of the encoded name.
constexpr qsizetype kMaxFileNameBytes = 255;
// The longest ending a set adds to its name ("-1.jpg").
constexpr qsizetype kLongestEndingBytes = 6;

bool isRefusedCharacter(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
           QStringView(u"\\/:*?\"<>|").contains(c);
}

StoreStepHook& stepHook() {
    static StoreStepHook hook;
    return hook;
}

// Whether the step may go ahead; a refused step fails like an I/O error, or with the error
// number the hook set.
bool stepAllowed(StoreStep step) {
    if (!stepHook())
        return true;
    errno = EIO;
    return stepHook()(step);
}

// The store folder, open; every name is a plain file name in it, as bytes.
class StoreDir {
  public:
    explicit StoreDir(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    bool isOpen() const { return fd_.get() >= 0; }
    int fd() const { return fd_.get(); }

    bool exists(const QByteArray& name) const {
        struct stat st {};
        return ::fstatat(fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // Whether both names are the same file (two hard links).
    bool sameFile(const QByteArray& a, const QByteArray& b) const {
        struct stat sa {
        }, sb{};
        return ::fstatat(fd(), a.constData(), &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
               ::fstatat(fd(), b.constData(), &sb, AT_SYMLINK_NOFOLLOW) == 0 &&
               sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    // Makes the folder's names durable.
    bool sync() const { return stepAllowed(StoreStep::Sync) && ::fsync(fd()) == 0; }
    bool rename(const QByteArray& from, const QByteArray& to) const {
        return stepAllowed(StoreStep::Rename) &&
               ::renameat(fd(), from.constData(), fd(), to.constData()) == 0;
    }
    bool link(const QByteArray& from, const QByteArray& to) const {
        return stepAllowed(StoreStep::Link) &&
               ::linkat(fd(), from.constData(), fd(), to.constData(), 0) == 0;
    }
    bool remove(const QByteArray& name) const {
        return stepAllowed(StoreStep::Remove) && ::unlinkat(fd(), name.constData(), 0) == 0;
    }
    // Creates a new file that no one else has; the user's umask sets its permissions, as
    // for any file the program writes.
    int create(const QByteArray& name) const {
        return ::openat(fd(), name.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }

  private:
    Fd fd_;
};

// Names of the files a save makes beside the set's own: ".kelvadore-<pid>-<serial>" and
// an ending. Hidden, never matching "*.dat", and telling which process made them.
constexpr char kTempEnding[] = ".tmp";        // new content, and a journal being written
constexpr char kBackupEnding[] = ".old";      // a second name for a file being replaced
constexpr char kJournalEnding[] = ".journal"; // the list of a save's replacements
constexpr char kNamePrefix[] = ".kelvadore-";

QByteArray freeName(const StoreDir& dir, const char* ending) {
    static int serial = 0;
    for (;;) {
        const QByteArray candidate = kNamePrefix +
                                     QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                                     QByteArray::number(++serial) + ending;
        if (!dir.exists(candidate))
            return candidate;
    }
}

// The process id in a name made by freeName with `ending`, or 0 when it is not such a name.
qint64 ownerOf(QByteArrayView name, QByteArrayView ending) {
    if (!name.startsWith(kNamePrefix) || !name.endsWith(ending))
        return 0;
    const QByteArrayView middle =
        name.sliced(qsizetype(sizeof kNamePrefix) - 1).chopped(ending.size());
    const qsizetype dash = middle.indexOf('-');
    if (dash <= 0)
        return 0;
    bool pidOk = false, serialOk = false;
    const qint64 pid = middle.first(dash).toLongLong(&pidOk);
    (void)middle.sliced(dash + 1).toLongLong(&serialOk);
    return pidOk && serialOk && pid > 0 ? pid : 0;
}

bool processIsGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Writes all of `source` (or `data` when source is null) into the new file `name`, and
// makes it durable.
bool writeNewFile(const StoreDir& dir, const QByteArray& name, QIODevice* source,
                  const QByteArray& data, bool& readOk) {
    readOk = true;
    QFile out;
    const int fd = dir.create(name);
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool writeOk = true;
    if (source) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = source->read(buffer, sizeof buffer);
            if (n < 0)
                readOk = false;
            if (n <= 0)
                break;
            if (out.write(buffer, n) != n) {
                writeOk = false;
                break;
            }
        }
    } else {
        writeOk = out.write(data) == data.size();
    }
    // On disk before it is renamed into place, so a crash can't leave an empty file there.
    writeOk = writeOk && readOk && out.flush() && out.error() == QFileDevice::NoError &&
              stepAllowed(StoreStep::Sync) && ::fsync(out.handle()) == 0;
    out.close();
    return writeOk && out.error() == QFileDevice::NoError;
}

// One file of a set on its way into place.
struct Replacement {
    QByteArray target; // the set's file
    QByteArray temp;   // its new content
    QByteArray backup; // a second name for the file at target; empty when there was none
};

constexpr char kJournalHeader[] = "kelvadore save 1";

QByteArray journalText(const std::vector<Replacement>& files) {
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    for (const Replacement& f : files)
        text += f.target.toHex() + ' ' + f.temp.toHex() + ' ' +
                (f.backup.isEmpty() ? QByteArray("-") : f.backup.toHex()) + '\n';
    return text + "end\n";
}

// The replacements a journal lists, or nullopt when it is not a complete journal whose
// names all are plain names of the kind a save uses.
std::optional<std::vector<Replacement>> parseJournal(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.first() != kJournalHeader || !lines.back().isEmpty() ||
        lines[lines.size() - 2] != "end")
        return std::nullopt;
    auto plain = [](const QByteArray& name) {
        return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
               !name.contains('\0');
    };
    std::vector<Replacement> files;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() != 3)
            return std::nullopt;
        Replacement f{QByteArray::fromHex(fields[0]), QByteArray::fromHex(fields[1]),
                      fields[2] == "-" ? QByteArray() : QByteArray::fromHex(fields[2])};
        if (!plain(f.target) || f.target.startsWith(kNamePrefix) || !ownerOf(f.temp, kTempEnding) ||
            (!f.backup.isEmpty() && !ownerOf(f.backup, kBackupEnding)))
            return std::nullopt;
        files.push_back(std::move(f));
    }
    return files;
}

// Puts back what the replacements found, whatever step they reached: the old file where
// there was one, no file where there was none, and no temporary or backup file. Running it
// again after it stopped part way finishes the job.
bool rollBack(const StoreDir& dir, const std::vector<Replacement>& files) {
    bool ok = true;
    for (const Replacement& f : files) {
        if (!f.backup.isEmpty() && dir.exists(f.backup)) {
            // Renaming a link over another link of the same file changes nothing.
            ok = (dir.sameFile(f.backup, f.target) ? dir.remove(f.backup)
                                                   : dir.rename(f.backup, f.target)) &&
                 ok;
        } else if (f.backup.isEmpty() && !dir.exists(f.temp) && dir.exists(f.target)) {
            ok = dir.remove(f.target) && ok; // the new file took a name that was free
        }
        if (dir.exists(f.temp))
            ok = dir.remove(f.temp) && ok;
    }
    return dir.sync() && ok;
}

// Rolls a save back and, once that is done, removes its journal.
void abandon(const StoreDir& dir, const std::vector<Replacement>& files,
             const QByteArray& journal) {
    if (rollBack(dir, files) && (journal.isEmpty() || dir.remove(journal)))
        dir.sync();
}

// Puts every file in place; see writePuzzleSet. Returns false, with the store as it was (or
// a journal that recovery will act on), when a step fails.
bool replaceAll(const StoreDir& dir, std::vector<Replacement>& files) {
    for (Replacement& f : files) {
        if (dir.exists(f.target))
            f.backup = freeName(dir, kBackupEnding);
    }

    // The journal, written whole and durable under its own name before any set file is
    // touched. Its lock tells recovery in other processes that this save is running.
    const QByteArray journalTemp = freeName(dir, kTempEnding);
    const Fd journalFd(dir.create(journalTemp));
    auto noJournal = [&] {
        if (journalFd.get() >= 0)
            dir.remove(journalTemp);
        abandon(dir, files, {}); // only the temporaries exist so far
        return false;
    };
    if (journalFd.get() < 0)
        return noJournal();
    const QByteArray text = journalText(files);
    if (::flock(journalFd.get(), LOCK_EX) != 0 ||
        ::write(journalFd.get(), text.constData(), size_t(text.size())) != text.size() ||
        !stepAllowed(StoreStep::Sync) || ::fsync(journalFd.get()) != 0)
        return noJournal();
    const QByteArray journal =
        journalTemp.chopped(qsizetype(sizeof kTempEnding) - 1) + kJournalEnding;
    if (!dir.rename(journalTemp, journal))
        return noJournal();
    if (!dir.sync()) {
        abandon(dir, files, journal);
        return false;
    }

    // A second name for each old file keeps it while the new one replaces it in one rename,
    // so a set's file is never missing. File systems without hard links move it aside.
    for (const Replacement& f : files) {
        if (f.backup.isEmpty() || dir.link(f.target, f.backup))
            continue;
        const bool noHardLinks = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
        if (!noHardLinks || !dir.rename(f.target, f.backup)) {
            abandon(dir, files, journal);
            return false;
        }
    }
    if (!dir.sync()) {
        abandon(dir, files, journal);
        return false;
    }
    for (const Replacement& f : files) {
        if (!dir.rename(f.temp, f.target)) {
            abandon(dir, files, journal);
            return false;
        }
    }
    if (!dir.sync() || !dir.remove(journal)) {
        abandon(dir, files, journal);
        return false;
    }
    // Done: the journal is gone. What follows only tidies up; a backup left here goes at
    // the next recovery.
    dir.sync();
    for (const Replacement& f : files) {
        if (!f.backup.isEmpty())
            dir.remove(f.backup);
    }
    return true;
}

// A profile with the set's section and nothing in it.
QByteArray emptyProfile() {
    return "[" + QByteArray(kSetSection) + "]\r\n";
}

// The profile a save starts from: the keys of the existing profile `name` that a set uses,
// as they stand. A link is never followed. nullopt when the profile can't be read.
std::optional<QByteArray> keptProfile(const StoreDir& dir, const QByteArray& name) {
    QByteArray text = emptyProfile();
    const int fd = ::openat(dir.fd(), name.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? std::optional(text) : std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const auto lines = readSectionLines(kSetSection, file);
    if (!lines)
        return std::nullopt;
    for (const ProfileEntry& line : *lines) {
        bool number = false;
        line.key.toUInt(&number);
        const bool ownKey = line.key.compare(kCountKey, Qt::CaseInsensitive) == 0 ||
                            (number && line.key.front() >= '0' && line.key.front() <= '9');
        if (ownKey)
            text += line.key + '=' + line.value + "\r\n";
    }
    return text;
}

// One picture of a save: the file at `path` is copied, unless `bytes` holds its contents.
struct PictureSource {
    QString path;
    const QByteArray* bytes = nullptr;
};

// What writePuzzleSet and writePuzzleSetBytes share; `keepOldKeys` tells whether the
// profile starts from the existing one's set keys or from nothing.
SetWriteResult saveSet(const QString& storeFolder, const QString& name,
                       const PictureSource (&pictures)[2], const std::vector<RegionTwips>& regions,
                       bool keepOldKeys);

} // namespace

SetNameProblem checkSetName(const QString& name) {
    if (name.isEmpty())
        return SetNameProblem::Empty;
    if (name == u"." || name == u"..")
        return SetNameProblem::DotName;
    for (QChar c : name) {
        if (isRefusedCharacter(c))
            return SetNameProblem::BadCharacter;
    }
    const QChar last = name.back();
    if (last == u'.' || last.isSpace())
        return SetNameProblem::EndsWithDotOrBlank;
    if (QFile::encodeName(name).size() + kLongestEndingBytes > kMaxFileNameBytes)
        return SetNameProblem::TooLong;
    return SetNameProblem::None;
}

SetWriteResult writePuzzleSet(const QString& storeFolder, const QString& name,
                              const QString& basePicture, const QString& alteredPicture,
                              const std::vector<RegionTwips>& regions) {
    const PictureSource pictures[2] = {{basePicture, nullptr}, {alteredPicture, nullptr}};
    return saveSet(storeFolder, name, pictures, regions, true);
}

SetWriteResult writePuzzleSetBytes(const QString& storeFolder, const QString& name,
                                   const QByteArray& basePicture, const QByteArray& alteredPicture,
                                   const std::vector<RegionTwips>& regions) {
    const PictureSource pictures[2] = {{{}, &basePicture}, {{}, &alteredPicture}};
    return saveSet(storeFolder, name, pictures, regions, false);
}

namespace {

SetWriteResult saveSet(const QString& storeFolder, const QString& name,
                       const PictureSource (&pictures)[2], const std::vector<RegionTwips>& regions,
                       bool keepOldKeys) {
    SetWriteResult result;
    result.set = puzzleSet(storeFolder, name);
    if (checkSetName(name) != SetNameProblem::None) {
        result.error = SetWriteError::BadName;
        result.path = result.set.profilePath;
        return result;
    }

    for (const PictureSource& source : pictures) {
        if (!source.bytes && source.path.isEmpty()) {
            result.error = SetWriteError::SourceUnreadable;
            result.path = source.path;
            return result;
        }
    }

    const QFileInfo folderInfo(storeFolder);
    if (!folderInfo.isDir() && !QDir().mkpath(storeFolder)) {
        result.error = SetWriteError::StoreFolderMissing;
        result.path = storeFolder;
        return result;
    }
    recoverInterruptedSaves(storeFolder);
    const StoreDir dir(storeFolder);
    if (!dir.isOpen()) {
        result.error = SetWriteError::WriteFailed;
        result.path = storeFolder;
        return result;
    }

    const QByteArray stem = QFile::encodeName(name);
    std::vector<Replacement> files{
        {stem + "-1.jpg", {}, {}}, {stem + "-2.jpg", {}, {}}, {stem + ".dat", {}, {}}};
    const QString paths[] = {result.set.basePath, result.set.alteredPath, result.set.profilePath};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A link at a set's name is replaced like a file; a folder or the like is not.
        struct stat st {};
        if (::fstatat(dir.fd(), files[i].target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            result.error = SetWriteError::TargetNotAFile;
            result.path = paths[i];
            return result;
        }
    }

    // Keys 0 .. n-1, then "num", over the keys the existing profile keeps.
    const std::optional<QByteArray> kept =
        keepOldKeys ? keptProfile(dir, files[2].target) : std::optional(emptyProfile());
    if (!kept) {
        result.error = SetWriteError::SourceUnreadable;
        result.path = result.set.profilePath;
        return result;
    }
    QList<ProfileEntry> entries;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionTwips& r = regions[i];
        entries.append({QByteArray::number(qulonglong(i)),
                        regionText(r.left, r.top, r.width, r.height).toUtf8()});
    }
    entries.append({kCountKey, QByteArray::number(qulonglong(regions.size()))});
    const std::optional<QByteArray> profile = profileWithValues(*kept, kSetSection, entries);
    if (!profile) {
        result.error = SetWriteError::WriteFailed;
        result.path = storeFolder;
        return result;
    }

    auto discardTemps = [&] {
        for (const Replacement& f : files) {
            if (!f.temp.isEmpty())
                dir.remove(f.temp);
        }
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A picture's file is copied; a picture in memory and the profile are written.
        const bool copied = i < 2 && !pictures[i].bytes;
        const QString sourcePath = i < 2 ? pictures[i].path : QString();
        QFile source;
        if (copied) {
            source.setFileName(sourcePath);
            if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly)) {
                result.error = SetWriteError::SourceUnreadable;
                result.path = sourcePath;
                discardTemps();
                return result;
            }
        }
        const QByteArray& data = i < 2 ? (copied ? QByteArray() : *pictures[i].bytes) : *profile;
        files[i].temp = freeName(dir, kTempEnding);
        bool readOk = true;
        if (!writeNewFile(dir, files[i].temp, copied ? &source : nullptr, data, readOk)) {
            result.error = readOk ? SetWriteError::WriteFailed : SetWriteError::SourceUnreadable;
            result.path = readOk ? storeFolder : sourcePath;
            if (!dir.exists(files[i].temp))
                files[i].temp.clear();
            discardTemps();
            return result;
        }
    }

    if (!replaceAll(dir, files)) {
        result.error = SetWriteError::WriteFailed;
        result.path = storeFolder;
        return result;
    }
    result.path.clear();
    return result;
}

} // namespace

void recoverInterruptedSaves(const QString& storeFolder) {
    const StoreDir dir(storeFolder);
    if (!dir.isOpen())
        return;
    QList<QByteArray> journals, leftovers;
    if (DIR* listing = ::fdopendir(::dup(dir.fd()))) {
        while (const dirent* item = ::readdir(listing)) {
            const QByteArray name(item->d_name);
            if (ownerOf(name, kJournalEnding))
                journals.append(name);
            else if (ownerOf(name, kTempEnding) || ownerOf(name, kBackupEnding))
                leftovers.append(name);
        }
        ::closedir(listing);
    }

    QSet<qint64> unfinished; // processes whose journal stays
    for (const QByteArray& journal : journals) {
        const Fd fd(::openat(dir.fd(), journal.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        // A save in progress holds its journal locked.
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            unfinished.insert(ownerOf(journal, kJournalEnding));
            continue;
        }
        // Another recovery may have finished it while this one waited.
        struct stat held {
        }, now{};
        if (::fstat(fd.get(), &held) != 0 ||
            ::fstatat(dir.fd(), journal.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            held.st_ino != now.st_ino)
            continue;
        QByteArray text(64 * 1024, '\0');
        const ssize_t n = ::read(fd.get(), text.data(), size_t(text.size()));
        text.truncate(n > 0 ? qsizetype(n) : 0);
        const auto files = parseJournal(text);
        if (!files || !rollBack(dir, *files) || !dir.remove(journal) || !dir.sync())
            unfinished.insert(ownerOf(journal, kJournalEnding));
    }

    // Temporaries and backups of processes that are gone and left no journal to act on.
    // This process's own are left alone: one of its saves may be under way.
    for (const QByteArray& name : leftovers) {
        const qint64 pid = std::max(ownerOf(name, kTempEnding), ownerOf(name, kBackupEnding));
        if (pid != QCoreApplication::applicationPid() && !unfinished.contains(pid) &&
            processIsGone(pid))
            dir.remove(name);
    }
}

StoreStepHook setStoreStepHook(StoreStepHook hook) {
    return std::exchange(stepHook(), std::move(hook));
}

} // namespace kv
