#include "store/setwriter.h"

#include "base/log.h"
#include "store/fd.h"
#include "store/profile.h"
#include "store/savejournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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

FileStamp stampOf(const struct stat& st) {
    return {quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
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
    // The stamp of `name`, not following a link; nullopt when there is no such file.
    std::optional<FileStamp> stamp(const QByteArray& name) const {
        struct stat st {};
        if (::fstatat(fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return stampOf(st);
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

QByteArray freeName(const StoreDir& dir, const char* ending) {
    static int serial = 0;
    for (;;) {
        const QByteArray candidate = kSaveNamePrefix +
                                     QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                                     QByteArray::number(++serial) + ending;
        if (!dir.exists(candidate))
            return candidate;
    }
}

bool processIsGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Reads all of `fd` into `hash`.
bool hashAll(int fd, QCryptographicHash& hash) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        hash.addData(QByteArrayView(buffer, qsizetype(n)));
    }
}

// Writes all of `source` (or `data` when source is null) into the new file `name`, makes it
// durable, and notes its stamp and digest in `entry`.
bool writeNewFile(const StoreDir& dir, const QByteArray& name, QIODevice* source,
                  const QByteArray& data, bool& readOk, JournalEntry& entry) {
    readOk = true;
    QFile out;
    const int fd = dir.create(name);
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool writeOk = true;
    if (source) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = source->read(buffer, sizeof buffer);
            if (n < 0)
                readOk = false;
            if (n <= 0)
                break;
            hash.addData(QByteArrayView(buffer, n));
            if (out.write(buffer, n) != n) {
                writeOk = false;
                break;
            }
        }
    } else {
        hash.addData(data);
        writeOk = out.write(data) == data.size();
    }
    // On disk before it is renamed into place, so a crash can't leave an empty file there.
    struct stat st {};
    writeOk = writeOk && readOk && out.flush() && out.error() == QFileDevice::NoError &&
              stepAllowed(StoreStep::Sync) && ::fsync(out.handle()) == 0 &&
              ::fstat(out.handle(), &st) == 0;
    out.close();
    entry.written = stampOf(st);
    entry.digest = hash.result();
    return writeOk && out.error() == QFileDevice::NoError;
}

// Whether the file at the entry's target is, unchanged, the new content the save wrote:
// the same inode, size and time, and the same digest.
bool holdsWrittenContent(const StoreDir& dir, const SaveJournal& journal, const JournalEntry& f) {
    if (journal.version < 2)
        return false; // earlier journals recorded nothing to compare
    const Fd fd(::openat(dir.fd(), f.target.constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        stampOf(st) != f.written)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hashAll(fd.get(), hash) && hash.result() == f.digest;
}

// What putting back one file of a save takes.
struct Undo {
    bool restoreBackup = false; // the old file goes back to the target
    bool removeBackup = false;  // the backup is a second name of the target: dropped
    bool removeTarget = false;  // the new file took a name that was free: removed
    bool removeTemp = false;
};

// How to put back one file of a save, whatever step the save (or an earlier recovery)
// reached: the old file where there was one, no file where there was none, and no
// temporary or backup file. nullopt when the store doesn't show that this save made the
// change to be undone: only a save's own hidden files are ever removed without that proof.
std::optional<Undo> planUndo(const StoreDir& dir, const SaveJournal& journal,
                             const JournalEntry& f) {
    Undo undo;
    undo.removeTemp = dir.exists(f.temp);
    if (!f.backup.isEmpty() && dir.exists(f.backup)) {
        if (dir.sameFile(f.backup, f.target)) {
            // Renaming a link over another link of the same file changes nothing.
            undo.removeBackup = true;
            return undo;
        }
        // The backup must be the file the save found, and the target either moved aside
        // or the save's new content.
        const std::optional<FileStamp> backup = dir.stamp(f.backup);
        if (journal.version < 2 || !backup || *backup != f.replaced ||
            (dir.exists(f.target) && !holdsWrittenContent(dir, journal, f)))
            return std::nullopt;
        undo.restoreBackup = true;
    } else if (f.backup.isEmpty() && !undo.removeTemp && dir.exists(f.target)) {
        if (!holdsWrittenContent(dir, journal, f))
            return std::nullopt;
        undo.removeTarget = true;
    }
    return undo;
}

// Puts back what the journal's save changed; see planUndo. Nothing is touched unless every
// file can be put back. Running it again after it stopped part way finishes the job.
bool rollBack(const StoreDir& dir, const SaveJournal& journal) {
    std::vector<Undo> plan;
    for (const JournalEntry& f : journal.files) {
        const std::optional<Undo> undo = planUndo(dir, journal, f);
        if (!undo) {
            qCWarning(lcStore) << "An interrupted save's journal doesn't match"
                               << QString::fromLocal8Bit(f.target)
                               << "as the save left it; the file is left as it is";
            return false;
        }
        plan.push_back(*undo);
    }
    bool ok = true;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const JournalEntry& f = journal.files[i];
        const Undo& undo = plan[i];
        if (undo.restoreBackup)
            ok = dir.rename(f.backup, f.target) && ok;
        if (undo.removeBackup)
            ok = dir.remove(f.backup) && ok;
        if (undo.removeTarget)
            ok = dir.remove(f.target) && ok;
        if (undo.removeTemp)
            ok = dir.remove(f.temp) && ok;
    }
    return dir.sync() && ok;
}

// Rolls a save back and, once that is done, removes its journal.
void abandon(const StoreDir& dir, const SaveJournal& journal, const QByteArray& journalName) {
    if (rollBack(dir, journal) && (journalName.isEmpty() || dir.remove(journalName)))
        dir.sync();
}

// Puts every file in place; see writePuzzleSet. Returns false, with the store as it was (or
// a journal that recovery will act on), when a step fails.
bool replaceAll(const StoreDir& dir, SaveJournal& save) {
    std::vector<JournalEntry>& files = save.files;
    for (JournalEntry& f : files) {
        if (const std::optional<FileStamp> old = dir.stamp(f.target)) {
            f.backup = freeName(dir, kSaveBackupEnding);
            f.replaced = *old;
        }
    }
    struct stat folder {};
    if (::fstat(dir.fd(), &folder) == 0) {
        save.storeDevice = quint64(folder.st_dev);
        save.storeInode = quint64(folder.st_ino);
    }
    save.owner = quint32(::geteuid());

    // The journal, written whole and durable under its own name before any set file is
    // touched. Its lock tells recovery in other processes that this save is running.
    const QByteArray journalTemp = freeName(dir, kSaveTempEnding);
    const Fd journalFd(dir.create(journalTemp));
    auto noJournal = [&] {
        if (journalFd.get() >= 0)
            dir.remove(journalTemp);
        abandon(dir, save, {}); // only the temporaries exist so far
        return false;
    };
    if (journalFd.get() < 0)
        return noJournal();
    const QByteArray text = saveJournalText(save);
    if (::flock(journalFd.get(), LOCK_EX) != 0 ||
        ::write(journalFd.get(), text.constData(), size_t(text.size())) != text.size() ||
        !stepAllowed(StoreStep::Sync) || ::fsync(journalFd.get()) != 0)
        return noJournal();
    const QByteArray journal =
        journalTemp.chopped(qsizetype(sizeof kSaveTempEnding) - 1) + kSaveJournalEnding;
    if (!dir.rename(journalTemp, journal))
        return noJournal();
    if (!dir.sync()) {
        abandon(dir, save, journal);
        return false;
    }

    // A second name for each old file keeps it while the new one replaces it in one rename,
    // so a set's file is never missing. File systems without hard links move it aside.
    for (const JournalEntry& f : files) {
        if (f.backup.isEmpty() || dir.link(f.target, f.backup))
            continue;
        const bool noHardLinks = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
        if (!noHardLinks || !dir.rename(f.target, f.backup)) {
            abandon(dir, save, journal);
            return false;
        }
    }
    if (!dir.sync()) {
        abandon(dir, save, journal);
        return false;
    }
    for (const JournalEntry& f : files) {
        if (!dir.rename(f.temp, f.target)) {
            abandon(dir, save, journal);
            return false;
        }
    }
    if (!dir.sync() || !dir.remove(journal)) {
        abandon(dir, save, journal);
        return false;
    }
    // Done: the journal is gone. What follows only tidies up; a backup left here goes at
    // the next recovery.
    dir.sync();
    for (const JournalEntry& f : files) {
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
    const PuzzleSet set = puzzleSet(storeFolder, name);
    auto fail = [&](SetWriteError error, const QString& path) -> SetWriteResult {
        qCDebug(lcStore) << "Set" << name << "not written:" << int(error) << path;
        return Failure<SetWriteError>{error, path, {}};
    };
    if (checkSetName(name) != SetNameProblem::None) {
        return fail(SetWriteError::BadName, set.profilePath);
    }

    for (const PictureSource& source : pictures) {
        if (!source.bytes && source.path.isEmpty()) {
            return fail(SetWriteError::SourceUnreadable, source.path);
        }
    }

    const QFileInfo folderInfo(storeFolder);
    if (!folderInfo.isDir() && !QDir().mkpath(storeFolder)) {
        return fail(SetWriteError::StoreFolderMissing, storeFolder);
    }
    recoverInterruptedSaves(storeFolder);
    const StoreDir dir(storeFolder);
    if (!dir.isOpen()) {
        return fail(SetWriteError::WriteFailed, storeFolder);
    }

    const QByteArray stem = QFile::encodeName(name);
    SaveJournal save;
    for (const char* ending : {"-1.jpg", "-2.jpg", ".dat"}) {
        JournalEntry entry;
        entry.target = stem + ending;
        save.files.push_back(std::move(entry));
    }
    std::vector<JournalEntry>& files = save.files;
    const QString paths[] = {set.basePath, set.alteredPath, set.profilePath};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A link at a set's name is replaced like a file; a folder or the like is not.
        struct stat st {};
        if (::fstatat(dir.fd(), files[i].target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            return fail(SetWriteError::TargetNotAFile, paths[i]);
        }
    }

    // Keys 0 .. n-1, then "num", over the keys the existing profile keeps.
    const std::optional<QByteArray> kept =
        keepOldKeys ? keptProfile(dir, files[2].target) : std::optional(emptyProfile());
    if (!kept) {
        return fail(SetWriteError::SourceUnreadable, set.profilePath);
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
        return fail(SetWriteError::WriteFailed, storeFolder);
    }

    auto discardTemps = [&] {
        for (const JournalEntry& f : files) {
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
                discardTemps();
                return fail(SetWriteError::SourceUnreadable, sourcePath);
            }
        }
        const QByteArray& data = i < 2 ? (copied ? QByteArray() : *pictures[i].bytes) : *profile;
        files[i].temp = freeName(dir, kSaveTempEnding);
        bool readOk = true;
        if (!writeNewFile(dir, files[i].temp, copied ? &source : nullptr, data, readOk, files[i])) {
            if (!dir.exists(files[i].temp))
                files[i].temp.clear();
            discardTemps();
            return fail(readOk ? SetWriteError::WriteFailed : SetWriteError::SourceUnreadable,
                        readOk ? storeFolder : sourcePath);
        }
    }

    if (!replaceAll(dir, save)) {
        return fail(SetWriteError::WriteFailed, storeFolder);
    }
    return set;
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
            if (saveFileOwner(name, kSaveJournalEnding))
                journals.append(name);
            else if (saveFileOwner(name, kSaveTempEnding) || saveFileOwner(name, kSaveBackupEnding))
                leftovers.append(name);
        }
        ::closedir(listing);
    }
    struct stat folder {};
    if (::fstat(dir.fd(), &folder) != 0)
        return;

    QSet<qint64> unfinished; // processes whose journal stays
    for (const QByteArray& journal : journals) {
        const qint64 pid = saveFileOwner(journal, kSaveJournalEnding);
        const Fd fd(::openat(dir.fd(), journal.constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        // A save in progress holds its journal locked.
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            unfinished.insert(pid);
            continue;
        }
        // Another recovery may have finished it while this one waited.
        struct stat held {
        }, now{};
        if (::fstat(fd.get(), &held) != 0 ||
            ::fstatat(dir.fd(), journal.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            held.st_ino != now.st_ino)
            continue;
        QByteArray text;
        if (S_ISREG(held.st_mode) && held.st_size <= 64 * 1024) {
            text.resize(qsizetype(held.st_size) + 1);
            const ssize_t n = ::read(fd.get(), text.data(), size_t(text.size()));
            text.truncate(n > 0 ? qsizetype(n) : 0);
        }
        // Only a journal this user's save wrote into this very folder is acted on: one that
        // came with a copied or unpacked store, or that another user left, stays as it is.
        const std::optional<SaveJournal> save = parseSaveJournal(text);
        const bool ours = save && held.st_uid == ::geteuid() &&
                          saveFileOwner(save->files.front().temp, kSaveTempEnding) == pid &&
                          (save->version < 2 || (save->owner == ::geteuid() &&
                                                 save->storeDevice == quint64(folder.st_dev) &&
                                                 save->storeInode == quint64(folder.st_ino)));
        if (!ours) {
            qCWarning(lcStore) << "Left alone a save journal that this store's saves didn't write:"
                               << QString::fromLocal8Bit(journal);
            unfinished.insert(pid);
            continue;
        }
        if (!rollBack(dir, *save) || !dir.remove(journal) || !dir.sync())
            unfinished.insert(pid);
    }

    // Temporaries and backups of processes that are gone and left no journal to act on.
    // This process's own are left alone: one of its saves may be under way.
    for (const QByteArray& name : leftovers) {
        const qint64 pid =
            std::max(saveFileOwner(name, kSaveTempEnding), saveFileOwner(name, kSaveBackupEnding));
        if (pid != QCoreApplication::applicationPid() && !unfinished.contains(pid) &&
            processIsGone(pid))
            dir.remove(name);
    }
}

StoreStepHook setStoreStepHook(StoreStepHook hook) {
    return std::exchange(stepHook(), std::move(hook));
}

} // namespace kv
