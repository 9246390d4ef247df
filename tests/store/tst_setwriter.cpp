#include "store/profile.h"
#include "store/savejournal.h"
#include "store/setwriter.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using kvtest::filesIn;
using kvtest::readAll;
using kvtest::writeAll;

Q_DECLARE_METATYPE(kv::RegionTwips)
Q_DECLARE_METATYPE(kv::SetNameProblem)
Q_DECLARE_METATYPE(kv::SetWriteError)

namespace {

// n boxes of 300 x 150 twips, the i-th at (15 i, 30 i).
std::vector<RegionTwips> boxes(int n) {
    std::vector<RegionTwips> list;
    for (int i = 0; i < n; ++i)
        list.push_back({15.f * i, 30.f * i, 300, 150});
    return list;
}

QByteArray profileText(int n, int extraKeys = 0) {
    QByteArray text = "[bmp]\r\n";
    for (int i = 0; i < n + extraKeys; ++i)
        text += QByteArray::number(i) + '=' + QByteArray::number(15 * i) + ',' +
                QByteArray::number(30 * i) + ",300,150\r\n";
    return text + "num=" + QByteArray::number(n) + "\r\n";
}

// Every file of a folder with its content; links show where they lead.
using Snapshot = QMap<QString, QByteArray>;
Snapshot snapshot(const QString& folder) {
    Snapshot files;
    for (const QString& name : filesIn(folder)) {
        const QFileInfo info(QDir(folder).filePath(name));
        files.insert(name, info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                            : readAll(info.filePath()));
    }
    return files;
}

// Runs `work` in a child process whose store steps are counted: the child dies (as if
// killed) just before step `killAt`. With `noHardLinks` the file system refuses links.
// Returns true when the child was stopped, false when it finished first.
bool runKilledAt(int killAt, bool noHardLinks, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int step = 0;
        setStoreStepHook([&](StoreStep kind) {
            if (++step == killAt)
                ::_exit(9);
            if (noHardLinks && kind == StoreStep::Link) {
                errno = EPERM;
                return false;
            }
            return true;
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 9;
}

// Runs `work` in a child process that dies (as if killed) just before its `killAt`-th rename
// in the store: the journal's own rename is the first, the set's files follow.
void runKilledAtRename(int killAt, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int renames = 0;
        setStoreStepHook([&](StoreStep kind) {
            if (kind == StoreStep::Rename && ++renames == killAt)
                ::_exit(9);
            return true;
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

QString journalIn(const QString& folder) {
    for (const QString& name : filesIn(folder)) {
        if (name.endsWith(".journal"))
            return QDir(folder).filePath(name);
    }
    return {};
}

// Copies every file of a folder, times included, as a copy or an unpacked archive would.
bool copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : filesIn(from)) {
        const QString source = QDir(from).filePath(name), copy = QDir(to).filePath(name);
        struct stat st {};
        if (!QFile::copy(source, copy) || ::stat(QFile::encodeName(source), &st) != 0)
            return false;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::utimensat(AT_FDCWD, QFile::encodeName(copy), times, 0) != 0)
            return false;
    }
    return true;
}

// The ways a journal in the tests below differs from one the store bears out.
enum class Forged {
    None,
    EarlierNewFileGone,  // names a bundled picture as a new file whose temporary is gone
    EarlierBackupOver,   // would rename a stray backup over a bundled picture
    WrongTarget,         // names a bundled picture where the save wrote abc-1.jpg
    DigestDiffers,       // the new content's digest doesn't match what is there
    AnotherUser,         // written by another user's save
    CopiedStore,         // the store was copied, journal and all, to another folder
    CopiedStoreRelabeled // the same, with the journal claiming the copy's folder
};
QByteArray hexName(const QByteArray& name) {
    return name.toHex();
}

} // namespace

Q_DECLARE_METATYPE(Forged)

class TestSetWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString base_, altered_;

    QString store() const { return dir_.filePath(QStringLiteral("bmp")); }

    // Makes the store an empty folder; returns whether it is one.
    [[nodiscard]] bool emptyStore() const {
        QDir(store()).removeRecursively();
        return QDir().mkpath(store());
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        base_ = dir_.filePath(QStringLiteral("base.jpg"));
        altered_ = dir_.filePath(QStringLiteral("altered.jpg"));
        // The writer copies bytes; it doesn't look inside the pictures.
        QVERIFY(writeAll(base_, QByteArray("base picture bytes\0\xff\xd8", 21)));
        QVERIFY(writeAll(altered_, QByteArray(200000, 'a')));
    }
    void init() { QVERIFY(emptyStore()); }

    void setName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SetNameProblem>("problem");
        QTest::newRow("plain") << "abc" << SetNameProblem::None;
        QTest::newRow("Chinese") << "我的找茬图" << SetNameProblem::None;
        QTest::newRow("inner blank and dot") << "my set.v2" << SetNameProblem::None;
        QTest::newRow("leading blank") << " abc" << SetNameProblem::None;
        QTest::newRow("empty") << "" << SetNameProblem::Empty;
        QTest::newRow("dot") << "." << SetNameProblem::DotName;
        QTest::newRow("dot dot") << ".." << SetNameProblem::DotName;
        QTest::newRow("path up") << "../abc" << SetNameProblem::BadCharacter;
        QTest::newRow("slash") << "a/b" << SetNameProblem::BadCharacter;
        QTest::newRow("backslash") << "a\\b" << SetNameProblem::BadCharacter;
        for (const char* c : {":", "*", "?", "\"", "<", ">", "|"})
            QTest::addRow("character %s", c)
                << QStringLiteral("a%1b").arg(QLatin1String(c)) << SetNameProblem::BadCharacter;
        QTest::newRow("tab") << "a\tb" << SetNameProblem::BadCharacter;
        QTest::newRow("newline") << "a\nb" << SetNameProblem::BadCharacter;
        QTest::newRow("NUL") << QString(QChar(0)) + "a" << SetNameProblem::BadCharacter;
        QTest::newRow("DEL") << "a\x7f" << SetNameProblem::BadCharacter;
        QTest::newRow("ending in a dot") << "abc." << SetNameProblem::EndsWithDotOrBlank;
        QTest::newRow("ending in a blank") << "abc " << SetNameProblem::EndsWithDotOrBlank;
        QTest::newRow("blanks only") << "   " << SetNameProblem::EndsWithDotOrBlank;
        QTest::newRow("longest") << QString(249, 'a') << SetNameProblem::None;
        QTest::newRow("too long") << QString(250, 'a') << SetNameProblem::TooLong;
        // 84 Chinese characters are 252 bytes in UTF-8.
        QTest::newRow("too long in bytes") << QString(84, QChar(0x56fe)) << SetNameProblem::TooLong;
    }
    void setName() {
        QFETCH(QString, name);
        QFETCH(SetNameProblem, problem);
        QCOMPARE(checkSetName(name), problem);
    }

    void newSet() {
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        QVERIFY(result.ok());
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        QCOMPARE(readAll(result->profilePath), profileText(10));
        QCOMPARE(readAll(result->basePath), readAll(base_));
        QCOMPARE(readAll(result->alteredPath), readAll(altered_));
        QCOMPARE(result->profilePath, QDir(store()).filePath("abc.dat"));
    }

    void regionNumbers_data() {
        QTest::addColumn<RegionTwips>("box");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("whole twips")
            << RegionTwips{1815, 2130, 900, 735} << QByteArray("0=1815,2130,900,735");
        QTest::newRow("fractions")
            << RegionTwips{1522.5f, 0.25f, 100, 6735} << QByteArray("0=1522.5,0.25,100,6735");
    }
    void regionNumbers() {
        QFETCH(RegionTwips, box);
        QFETCH(QByteArray, line);
        QVERIFY(writePuzzleSet(store(), "r", base_, altered_, {box}).ok());
        QCOMPARE(readAll(QDir(store()).filePath("r.dat")), "[bmp]\r\n" + line + "\r\nnum=1\r\n");
    }

    // A smaller set saved over a larger one rewrites its keys in place; the keys past the
    // new count stay, unread, and "num" bounds the set.
    void smallerSetOverLarger() {
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(12)).ok());
        QVERIFY(writePuzzleSet(store(), "abc", altered_, base_, boxes(10)).ok());
        const QString dat = QDir(store()).filePath("abc.dat");
        QCOMPARE(readAll(dat), profileText(10, 2));
        QCOMPARE(readAll(QDir(store()).filePath("abc-1.jpg")), readAll(altered_));
        QCOMPARE(readAll(QDir(store()).filePath("abc-2.jpg")), readAll(base_));
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
    }

    // A set drawn in memory: its bytes become the pictures, and its profile starts afresh,
    // so none of the keys of an earlier, larger set stays.
    void setFromMemoryOverLarger() {
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(12)).ok());
        const QByteArray base("drawn base\0\xff", 12), altered(70000, 'z');
        const SetWriteResult result = writePuzzleSetBytes(store(), "abc", base, altered, boxes(10));
        QVERIFY(result.ok());
        QCOMPARE(readAll(result->profilePath), profileText(10));
        QCOMPARE(readAll(result->basePath), base);
        QCOMPARE(readAll(result->alteredPath), altered);
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
    }

    // Replacing a set swaps files rather than rewriting them: a reader holding the old
    // profile open keeps reading the old content, and the name gets the new one.
    void replacedFileIsSwappedInOneStep() {
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(12)).ok());
        QFile old(QDir(store()).filePath("abc.dat"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(10)).ok());
        QCOMPARE(old.readAll(), profileText(12));
        QCOMPARE(readAll(old.fileName()), profileText(10, 2));
    }

    // Temporaries a killed save left behind go at the next save; backups, which may hold
    // the only copy of a file after a crash, stay.
    void staleTemporariesRemoved() {
        const qint64 deadPid = 4200000; // above the kernel's largest pid (2^22)
        const QString staleTemp = QStringLiteral(".kelvadore-%1-7.tmp").arg(deadPid);
        const QString staleBackup = QStringLiteral(".kelvadore-%1-8.bak").arg(deadPid);
        const QString ownTemp =
            QStringLiteral(".kelvadore-%1-99999.tmp").arg(QCoreApplication::applicationPid());
        for (const QString& name : {staleTemp, staleBackup, ownTemp})
            QVERIFY(writeAll(QDir(store()).filePath(name), "left over"));
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(10)).ok());
        QStringList expected{ownTemp, staleBackup, "abc-1.jpg", "abc-2.jpg", "abc.dat"};
        expected.sort();
        QCOMPARE(filesIn(store()), expected);
    }

    // A save killed at any rename, link, removal or sync leaves, once the store is listed
    // again, the whole old set or the whole new one, and nothing else.
    void killedSaveLeavesOldOrNewSet_data() {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("noHardLinks");
        QTest::newRow("new set") << false << false;
        QTest::newRow("replacing a set") << true << false;
        QTest::newRow("replacing, no hard links") << true << true;
    }
    void killedSaveLeavesOldOrNewSet() {
        QFETCH(bool, replacing);
        QFETCH(bool, noHardLinks);
        // Returns whether the store was emptied and, when replacing, the old set written.
        auto setUp = [&] {
            return emptyStore() &&
                   (!replacing || writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok());
        };
        auto save = [&] { (void)writePuzzleSet(store(), "abc", base_, altered_, boxes(10)); };
        QVERIFY(setUp());
        const Snapshot before = snapshot(store());
        save();
        const Snapshot after = snapshot(store());
        QCOMPARE(after.keys(), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        QVERIFY(before != after);

        bool sawOld = false, sawNew = false;
        int step = 1;
        for (;; ++step) {
            QVERIFY(setUp());
            const bool killed = runKilledAt(step, noHardLinks, save);
            listSets(store()); // the next listing puts things right
            const Snapshot now = snapshot(store());
            if (!killed) {
                QCOMPARE(now, after);
                break;
            }
            if (now == before) {
                QVERIFY2(!sawNew,
                         qPrintable(QStringLiteral("old set back after step %1").arg(step)));
                sawOld = true;
            } else {
                QVERIFY2(now == after, qPrintable(QStringLiteral("killed before step %1: %2")
                                                      .arg(step)
                                                      .arg(now.keys().join(' '))));
                sawNew = true;
            }
        }
        QVERIFY(sawOld && sawNew);
        QVERIFY(step > 10);
    }

    // Recovery itself killed part way is finished by the next one, with the same outcome
    // as a recovery that ran through.
    void killedRecoveryIsFinishedLater() {
        // Returns whether the store was emptied and the old set written.
        auto setUp = [&] {
            return emptyStore() && writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok();
        };
        QVERIFY(setUp());
        const Snapshot before = snapshot(store());
        auto save = [&] { (void)writePuzzleSet(store(), "abc", base_, altered_, boxes(10)); };
        auto recover = [&] { recoverInterruptedSaves(store()); };
        int steps = 0;
        setStoreStepHook([&](StoreStep) { return ++steps, true; });
        save();
        setStoreStepHook({});
        const Snapshot after = snapshot(store());

        int recoveryKills = 0;
        for (int killSave = 1; killSave <= steps; ++killSave) {
            QVERIFY(setUp());
            QVERIFY(runKilledAt(killSave, false, save));
            // Where no journal was left, recovery only removes temporaries.
            const QStringList left = filesIn(store());
            if (!std::any_of(left.begin(), left.end(),
                             [](const QString& name) { return name.endsWith(".journal"); }))
                continue;
            recover();
            const Snapshot outcome = snapshot(store());
            QVERIFY(outcome == before || outcome == after);
            for (int killRecovery = 1;; ++killRecovery) {
                QVERIFY(setUp());
                QVERIFY(runKilledAt(killSave, false, save));
                const bool stopped = runKilledAt(killRecovery, false, recover);
                recover();
                QCOMPARE(snapshot(store()), outcome);
                if (!stopped)
                    break;
                ++recoveryKills;
            }
        }
        QVERIFY(recoveryKills > 10);
    }

    // A step that fails in a running save (a full disk, an I/O error) puts the old set back
    // at once, with nothing left behind.
    void failedStepRestoresOldSet() {
        // Returns whether the store was emptied and the old set written.
        auto setUp = [&] {
            return emptyStore() && writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok();
        };
        QVERIFY(setUp());
        const Snapshot before = snapshot(store());
        int steps = 0;
        setStoreStepHook([&](StoreStep) { return ++steps, true; });
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(10)).ok());
        setStoreStepHook({});
        const Snapshot after = snapshot(store());

        int failures = 0;
        for (int failAt = 1; failAt <= steps; ++failAt) {
            QVERIFY(setUp());
            int step = 0;
            setStoreStepHook([&](StoreStep) { return ++step != failAt; });
            const SetWriteResult result =
                writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
            setStoreStepHook({});
            if (result.ok()) {
                // Only the tidying after the save is done may fail unnoticed.
                Snapshot now = snapshot(store());
                now.removeIf([](auto it) { return it.key().endsWith(".old"); });
                QCOMPARE(now, after);
                continue;
            }
            ++failures;
            QCOMPARE(result.code(), SetWriteError::WriteFailed);
            QCOMPARE(snapshot(store()), before);
        }
        QVERIFY(failures > 10);
    }

    // Recovery leaves alone a save that another window or process is running.
    void recoveryLeavesARunningSaveAlone() {
        QVERIFY(writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok());
        bool recovered = false;
        setStoreStepHook([&](StoreStep step) {
            if (step == StoreStep::Link && !recovered) {
                recovered = true;
                recoverInterruptedSaves(store());
            }
            return true;
        });
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        setStoreStepHook({});
        QVERIFY(recovered);
        QVERIFY(result.ok());
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        QCOMPARE(readAll(result->profilePath), profileText(10, 2));
        QCOMPARE(readAll(result->basePath), readAll(base_));
    }

    // A journal that the store doesn't bear out is never acted on: whatever it names, the
    // store's files stay as they are. Each case starts from a genuine journal of a save
    // killed after replacing abc-1.jpg (the control row shows recovery putting the old set
    // back from it) and changes one thing, or is a hand-made journal of an earlier version.
    void forgedJournalChangesNothing_data() {
        QTest::addColumn<Forged>("forged");
        QTest::newRow("genuine (control)") << Forged::None;
        QTest::newRow("earlier version, new file gone") << Forged::EarlierNewFileGone;
        QTest::newRow("earlier version, stray backup") << Forged::EarlierBackupOver;
        QTest::newRow("wrong target") << Forged::WrongTarget;
        QTest::newRow("content differs") << Forged::DigestDiffers;
        QTest::newRow("another user's save") << Forged::AnotherUser;
        QTest::newRow("copied store") << Forged::CopiedStore;
        QTest::newRow("copied store, journal relabeled") << Forged::CopiedStoreRelabeled;
    }
    void forgedJournalChangesNothing() {
        QFETCH(Forged, forged);
        const QString bundled = QStringLiteral("\u82b1\u56ed-1.jpg"); // 花园-1.jpg
        QVERIFY(writeAll(QDir(store()).filePath(bundled), "a bundled picture"));
        QVERIFY(writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok());
        const Snapshot oldSet = snapshot(store());
        runKilledAtRename(
            3, [&] { (void)writePuzzleSet(store(), "abc", base_, altered_, boxes(10)); });
        const QString journalPath = journalIn(store());
        QVERIFY(!journalPath.isEmpty());
        const std::optional<SaveJournal> genuine = parseSaveJournal(readAll(journalPath));
        QVERIFY(genuine && genuine->version == 2 && genuine->files.size() == 3);
        QCOMPARE(genuine->files[0].target, QByteArray("abc-1.jpg"));
        const QByteArray pid = QFileInfo(journalPath).fileName().split('-')[1].toUtf8();

        QString folder = store();
        SaveJournal journal = *genuine;
        QByteArray text;
        switch (forged) {
        case Forged::None:
            break;
        case Forged::EarlierNewFileGone:
            text = "kelvadore save 1\n" + hexName(bundled.toUtf8()) + ' ' +
                   hexName(".kelvadore-" + pid + "-900.tmp") + " -\nend\n";
            break;
        case Forged::EarlierBackupOver: {
            const QByteArray stray = ".kelvadore-" + pid + "-901.old";
            QVERIFY(writeAll(QDir(store()).filePath(stray), "stray"));
            text = "kelvadore save 1\n" + hexName(bundled.toUtf8()) + ' ' +
                   hexName(".kelvadore-" + pid + "-900.tmp") + ' ' + hexName(stray) + "\nend\n";
            break;
        }
        case Forged::WrongTarget:
            journal.files[0].target = bundled.toUtf8();
            break;
        case Forged::DigestDiffers:
            journal.files[0].digest[0] = char(journal.files[0].digest[0] ^ 1);
            break;
        case Forged::AnotherUser:
            journal.owner = ::geteuid() + 1;
            break;
        case Forged::CopiedStore:
        case Forged::CopiedStoreRelabeled: {
            folder = dir_.filePath("copied");
            QDir(folder).removeRecursively();
            QVERIFY(copyFolder(store(), folder));
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(folder), &st), 0);
            if (forged == Forged::CopiedStoreRelabeled) {
                journal.storeDevice = st.st_dev;
                journal.storeInode = st.st_ino;
            }
            break;
        }
        }
        if (text.isEmpty())
            text = saveJournalText(journal);
        const QString journalHere = QDir(folder).filePath(QFileInfo(journalPath).fileName());
        QFile::remove(journalHere);
        QVERIFY(writeAll(journalHere, text));

        const Snapshot before = snapshot(folder);
        listSets(folder); // any listing runs recovery
        if (forged == Forged::None) {
            QCOMPARE(snapshot(folder), oldSet);
            return;
        }
        QCOMPARE(snapshot(folder), before);
        recoverInterruptedSaves(folder);
        QCOMPARE(snapshot(folder), before);
        if (folder != store()) {
            // The original store, still holding its genuine journal, recovers.
            listSets(store());
            QCOMPARE(snapshot(store()), oldSet);
            QDir(folder).removeRecursively();
        }
    }

    // A journal of an earlier version is finished where that only takes removing the save's
    // own hidden files: the save was stopped before it replaced any of the set's files.
    void earlierJournalBeforeAnyReplacementIsFinished() {
        QVERIFY(writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok());
        const Snapshot oldSet = snapshot(store());
        runKilledAtRename(
            2, [&] { (void)writePuzzleSet(store(), "abc", base_, altered_, boxes(10)); });
        const QString journalPath = journalIn(store());
        QVERIFY(!journalPath.isEmpty());
        const std::optional<SaveJournal> genuine = parseSaveJournal(readAll(journalPath));
        QVERIFY(genuine);
        QByteArray text = "kelvadore save 1\n";
        for (const JournalEntry& f : genuine->files)
            text += f.target.toHex() + ' ' + f.temp.toHex() + ' ' + f.backup.toHex() + '\n';
        QVERIFY(writeAll(journalPath, text + "end\n"));
        QVERIFY(snapshot(store()) != oldSet);
        listSets(store());
        QCOMPARE(snapshot(store()), oldSet);
    }

    // A profile that is a link, into the store or out of it, is replaced by the set's own
    // file; what it led to is neither read nor changed.
    void linkedProfileIsReplacedNotRead() {
        const QString outside = dir_.filePath("private.txt");
        const QByteArray secret = "[bmp]\r\n20=1,1,1,1\r\nnum=21\r\n[mail]\r\npassword=x\r\n";
        QVERIFY(writeAll(outside, secret));
        const PuzzleSet set = puzzleSet(store(), "abc");
        QVERIFY(QFile::link(outside, set.profilePath));
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        QVERIFY(result.ok());
        QVERIFY(!QFileInfo(set.profilePath).isSymLink());
        QCOMPARE(readAll(set.profilePath), profileText(10));
        QCOMPARE(readAll(outside), secret);
    }

    // Of an existing profile only the set's own keys carry over: comments, other sections,
    // other keys and later sections of the same name are left out.
    void onlyTheSetsKeysCarryOver() {
        const PuzzleSet set = puzzleSet(store(), "abc");
        QVERIFY(writeAll(set.profilePath, "\xEF\xBB\xBF; made on Windows\r\n[other]\r\nx=1\r\n"
                                          "[BMP]\r\nauthor=\xc4\xe3\r\n0=9,9,9,9\r\n"
                                          "11 = 1,1,1,1\r\nNUM=12\r\n[bmp]\r\n12=5,5,5,5\r\n"));
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(10)).ok());
        QByteArray expected = "[bmp]\r\n0=0,0,300,150\r\n11=1,1,1,1\r\nNUM=10\r\n";
        for (int i = 1; i < 10; ++i)
            expected += QByteArray::number(i) + '=' + QByteArray::number(15 * i) + ',' +
                        QByteArray::number(30 * i) + ",300,150\r\n";
        QCOMPARE(readAll(set.profilePath), expected);
    }

    // A profile too large to be a set is not read; the save stops with the set as it was.
    void tooLargeProfileStopsTheSave() {
        const PuzzleSet set = puzzleSet(store(), "abc");
        const QByteArray huge = "[bmp]\r\nnum=10\r\n" + QByteArray(kProfileMaxBytes, '\n');
        QVERIFY(writeAll(set.profilePath, huge));
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        QCOMPARE(result.code(), SetWriteError::SourceUnreadable);
        QCOMPARE(result.failure().subject, set.profilePath);
        QCOMPARE(filesIn(store()), QStringList{"abc.dat"});
        QCOMPARE(QFileInfo(set.profilePath).size(), huge.size());
    }

    void missingStoreFolderIsCreated() {
        const QString folder = dir_.filePath("new/deeper/bmp");
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(writePuzzleSet(folder, "abc", base_, altered_, boxes(10)).ok());
        QCOMPARE(filesIn(folder), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        QDir(dir_.filePath("new")).removeRecursively();
    }

    void storeFolderThatCannotBe() {
        const QString file = dir_.filePath("plainfile");
        QVERIFY(writeAll(file, "x"));
        const SetWriteResult result = writePuzzleSet(file, "abc", base_, altered_, boxes(10));
        QCOMPARE(result.code(), SetWriteError::StoreFolderMissing);
        QCOMPARE(result.failure().subject, file);
        QCOMPARE(readAll(file), QByteArray("x"));
    }

    void badNameWritesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("up and out") << "../escaped";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
    }
    void badNameWritesNothing() {
        QFETCH(QString, name);
        const QStringList outside = filesIn(dir_.path());
        const SetWriteResult result = writePuzzleSet(store(), name, base_, altered_, boxes(10));
        QCOMPARE(result.code(), SetWriteError::BadName);
        QVERIFY(filesIn(store()).isEmpty());
        QCOMPARE(filesIn(dir_.path()), outside);
    }

    // An existing set stays exactly as it was after a save that fails, and no temporary
    // file is left behind.
    void failedSaveKeepsExistingSet_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("altered");
        QTest::addColumn<SetWriteError>("error");
        QTest::newRow("altered picture missing")
            << base_ << dir_.filePath("gone.jpg") << SetWriteError::SourceUnreadable;
        QTest::newRow("base picture missing")
            << dir_.filePath("gone.jpg") << altered_ << SetWriteError::SourceUnreadable;
        QTest::newRow("base picture not chosen")
            << QString() << altered_ << SetWriteError::SourceUnreadable;
        QTest::newRow("base picture is a folder")
            << dir_.path() << altered_ << SetWriteError::SourceUnreadable;
    }
    void failedSaveKeepsExistingSet() {
        QFETCH(QString, base);
        QFETCH(QString, altered);
        QFETCH(SetWriteError, error);
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(12)).ok());
        const QByteArray profile = readAll(QDir(store()).filePath("abc.dat"));

        const SetWriteResult result = writePuzzleSet(store(), "abc", base, altered, boxes(10));
        QCOMPARE(result.code(), error);
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        QCOMPARE(readAll(QDir(store()).filePath("abc.dat")), profile);
        QCOMPARE(readAll(QDir(store()).filePath("abc-1.jpg")), readAll(base_));
        QCOMPARE(readAll(QDir(store()).filePath("abc-2.jpg")), readAll(altered_));
    }

    // Running out of room part way (as on a full disk) after the base picture was written
    // fails the whole save.
    void fullDiskKeepsExistingSet() {
        QVERIFY(writePuzzleSet(store(), "abc", altered_, base_, boxes(12)).ok());
        const QStringList before = filesIn(store());
        const QByteArray profile = readAll(QDir(store()).filePath("abc.dat"));

        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096; // the base picture fits, the altered one doesn't
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(result.code(), SetWriteError::WriteFailed);
        QCOMPARE(result.failure().subject, store());
        QCOMPARE(filesIn(store()), before);
        QCOMPARE(readAll(QDir(store()).filePath("abc.dat")), profile);
        QCOMPARE(readAll(QDir(store()).filePath("abc-1.jpg")), readAll(altered_));
        QCOMPARE(readAll(QDir(store()).filePath("abc-2.jpg")), readAll(base_));
    }

    void readOnlyStore() {
        if (::geteuid() == 0)
            QFAIL("root may write anywhere: CTest runs this test as an ordinary user "
                  "(support/as_user.sh)");
        QVERIFY(QFile::setPermissions(store(), QFile::ReadOwner | QFile::ExeOwner));
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        QFile::setPermissions(store(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(result.code(), SetWriteError::WriteFailed);
        QVERIFY(filesIn(store()).isEmpty());
    }

    void nameTakenByFolder() {
        QVERIFY(QDir(store()).mkdir("abc-2.jpg"));
        const SetWriteResult result = writePuzzleSet(store(), "abc", base_, altered_, boxes(10));
        QCOMPARE(result.code(), SetWriteError::TargetNotAFile);
        QCOMPARE(result.failure().subject, QDir(store()).filePath("abc-2.jpg"));
        QCOMPARE(filesIn(store()), QStringList{"abc-2.jpg"});
    }

    // Saving again with the store's own pictures chosen (after opening abc-1.jpg and
    // abc-2.jpg from the store) keeps them intact.
    void picturesFromTheStoreItself() {
        QVERIFY(writePuzzleSet(store(), "abc", base_, altered_, boxes(10)).ok());
        const PuzzleSet set = puzzleSet(store(), "abc");
        QVERIFY(writePuzzleSet(store(), "abc", set.basePath, set.alteredPath, boxes(11)).ok());
        QCOMPARE(readAll(set.basePath), readAll(base_));
        QCOMPARE(readAll(set.alteredPath), readAll(altered_));
        // A key the earlier profile lacked goes at the end of the section.
        QCOMPARE(readAll(set.profilePath),
                 profileText(10).replace("num=10", "num=11") + "10=150,300,300,150\r\n");
    }
};

KV_TEST_GUILESS_MAIN(TestSetWriter)
#include "tst_setwriter.moc"
