#include "store/setwriter.h"

#include "store/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <signal.h>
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

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Renames `from` to `to`, replacing a file at `to` in one step.
bool renameOver(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    return !ec;
}

// A file name in `folder` that is free now: hidden, and never matching "*.dat", so a
// leftover can't show up as a set. `ending` is ".tmp" for new content and ".bak" for the
// previous file of a set while it is being replaced.
QString freeTempName(const QDir& folder, const char* ending = ".tmp") {
    static int serial = 0;
    for (;;) {
        const QString candidate = folder.filePath(QStringLiteral(".kelvadore-%1-%2%3")
                                                      .arg(QCoreApplication::applicationPid())
                                                      .arg(++serial)
                                                      .arg(QLatin1String(ending)));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// Removes new-content temporaries that a save killed part way left behind: those of
// processes that no longer run. Backups (".bak") are left alone, since after a crash one
// may hold the only copy of a file.
void removeStaleTemps(const QDir& folder) {
    const QStringList temps =
        folder.entryList({QStringLiteral(".kelvadore-*-*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& name : temps) {
        bool ok = false;
        const qint64 pid = name.section(u'-', 1, 1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

// Creates a new temporary file in `folder` holding `source`'s bytes (none when `source`
// is empty). Returns its path, or an empty text with `error` set.
QString writeTemp(const QDir& folder, const QString& source, SetWriteError& error,
                  QString& errorPath) {
    QFile in(source);
    if (!source.isEmpty() && !in.open(QIODevice::ReadOnly)) {
        error = SetWriteError::SourceUnreadable;
        errorPath = source;
        return {};
    }
    const QString temp = freeTempName(folder);
    QFile out(temp);
    // NewOnly: never follow or reuse something that appeared under that name meanwhile.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = SetWriteError::WriteFailed;
        errorPath = folder.path();
        return {};
    }
    bool readOk = true, writeOk = true;
    if (in.isOpen()) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0) {
                readOk = false;
                break;
            }
            if (n == 0)
                break;
            if (out.write(buffer, n) != n) {
                writeOk = false;
                break;
            }
        }
    }
    // On disk before it is renamed into place, so a crash can't leave an empty file there.
    writeOk =
        writeOk && out.flush() && out.error() == QFileDevice::NoError && ::fsync(out.handle()) == 0;
    out.close();
    writeOk = writeOk && out.error() == QFileDevice::NoError;
    if (!readOk || !writeOk) {
        QFile::remove(temp);
        error = readOk ? SetWriteError::WriteFailed : SetWriteError::SourceUnreadable;
        errorPath = readOk ? folder.path() : source;
        return {};
    }
    return temp;
}

// One file of the set on its way into place.
struct Placement {
    QString temp;   // the new content, in the store folder
    QString target; // where it goes
    QString backup; // the file that was at target, while the set is being replaced
    bool placed = false;
};

// Moves every temp to its target; on a failure, puts back what was there before.
bool placeAll(std::vector<Placement>& files, const QDir& folder, QString& errorPath) {
    bool ok = true;
    for (Placement& f : files) {
        if (QFileInfo::exists(f.target) || QFileInfo(f.target).isSymLink()) {
            // A second name for the old file keeps it while the new one replaces it in one
            // rename, so the set's file is never missing. File systems without hard links
            // move it aside instead.
            f.backup = freeTempName(folder, ".bak");
            std::error_code ec;
            std::filesystem::create_hard_link(fsPath(f.target), fsPath(f.backup), ec);
            if (ec && !renameOver(f.target, f.backup)) {
                f.backup.clear();
                ok = false;
            }
        }
        if (ok && !renameOver(f.temp, f.target))
            ok = false;
        if (!ok) {
            errorPath = f.target;
            if (!f.backup.isEmpty() && renameOver(f.backup, f.target))
                f.backup.clear();
            break;
        }
        f.placed = true;
    }
    if (!ok) {
        for (Placement& f : files) {
            if (!f.placed)
                continue;
            // Back in one rename where there was a file; away where there was none.
            if (f.backup.isEmpty())
                QFile::remove(f.target);
            else if (renameOver(f.backup, f.target))
                f.backup.clear();
        }
    }
    for (const Placement& f : files) {
        if (!f.placed)
            QFile::remove(f.temp);
        if (ok && !f.backup.isEmpty())
            QFile::remove(f.backup);
    }
    return ok;
}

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
    SetWriteResult result;
    result.set = puzzleSet(storeFolder, name);
    if (checkSetName(name) != SetNameProblem::None) {
        result.error = SetWriteError::BadName;
        result.path = result.set.profilePath;
        return result;
    }

    for (const QString& source : {basePicture, alteredPicture}) {
        if (source.isEmpty()) {
            result.error = SetWriteError::SourceUnreadable;
            result.path = source;
            return result;
        }
    }

    const QFileInfo folderInfo(storeFolder);
    if (!folderInfo.isDir() && !QDir().mkpath(storeFolder)) {
        result.error = SetWriteError::StoreFolderMissing;
        result.path = storeFolder;
        return result;
    }
    const QDir folder(storeFolder);
    removeStaleTemps(folder);

    for (const QString& target :
         {result.set.basePath, result.set.alteredPath, result.set.profilePath}) {
        const QFileInfo info(target);
        if (info.exists() && !info.isFile()) {
            result.error = SetWriteError::TargetNotAFile;
            result.path = target;
            return result;
        }
    }

    std::vector<Placement> files;
    auto discardTemps = [&files] {
        for (const Placement& f : files)
            QFile::remove(f.temp);
    };
    auto addTemp = [&](const QString& source, const QString& target) {
        const QString temp = writeTemp(folder, source, result.error, result.path);
        if (temp.isEmpty())
            return false;
        files.push_back(Placement{temp, target, {}, false});
        return true;
    };

    // The profile starts as a copy of the existing one, so that keys of an earlier save
    // that this one doesn't rewrite stay as they were.
    const QString oldProfile =
        QFileInfo::exists(result.set.profilePath) ? result.set.profilePath : QString();
    if (!addTemp(basePicture, result.set.basePath) ||
        !addTemp(alteredPicture, result.set.alteredPath) ||
        !addTemp(oldProfile, result.set.profilePath)) {
        discardTemps();
        return result;
    }

    // Keys 0 .. n-1, then "num", in one write of the temporary profile.
    QList<ProfileEntry> entries;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionTwips& r = regions[i];
        entries.append({QByteArray::number(qulonglong(i)),
                        regionText(r.left, r.top, r.width, r.height).toUtf8()});
    }
    entries.append({kCountKey, QByteArray::number(qulonglong(regions.size()))});
    if (!writeProfileValues(kSetSection, entries, files.back().temp)) {
        result.error = SetWriteError::WriteFailed;
        result.path = storeFolder;
        discardTemps();
        return result;
    }

    if (!placeAll(files, folder, result.path)) {
        result.error = SetWriteError::WriteFailed;
        return result;
    }
    result.path.clear();
    return result;
}

} // namespace kv
