/*
 * Checks how puzzle sets are found in their store folders, which folders are listed and which
 * takes new sets, and how regions in twips relate to canvas and picture pixels. For sets the path
 * runs from listSets, which gives decoded names, through findStoreEntry, which leads from such a
 * name back to the bytes on disk, to openStoreFile, which opens a file by those bytes. The file
 * tests build real folders with links, pipes and permissions, while the geometry tests are pure
 * arithmetic at 15 twips to a pixel.
 */
#include "bytenames.h"
#include "store/canvas.h"
#include "store/puzzlestore.h"
#include "store/storefiles.h"
#include "testfiles.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
// Lets Region be the type of a test table column. The macro has to stand outside any namespace,
// hence the full name.
Q_DECLARE_METATYPE(kv::Region)

namespace {
// "测试" in code page 936, as zip files from Chinese Windows carry it.
const QByteArray kGbName("\xb2\xe2\xca\xd4");
} // namespace

// Has no fields: slots that need files make their own temporary folder, so they don't depend on
// the order they run in.
class TestPuzzleStore : public QObject {
    Q_OBJECT
  private slots:
    void listsOnlyProfiles() {
        QTemporaryDir dir;
        // The ending counts in either case but must be the last one, so x.dat.bak is out, as are
        // pictures without a profile.
        for (const char* name : {"abc.dat", "abc-1.jpg", "abc-2.jpg", "notes.txt", "UPPER.DAT",
                                 "x.dat.bak", "火车.dat"})
            QVERIFY(kvtest::touch(dir.filePath(QString::fromUtf8(name))));
        // A folder is left out even when its name fits.
        QDir(dir.path()).mkdir(QStringLiteral("folder.dat"));
        QStringList sets = listSets(dir.path());
        // The tests sort before comparing, so they don't fix the order in which a folder is
        // listed. The sort is by character code, which puts UPPER before abc.
        sets.sort();
        QCOMPARE(sets, (QStringList{"UPPER.DAT", "abc.dat", QStringLiteral("火车.dat")}));
    }

    // A pipe or device named *.dat is no set: reading it would block or never end.
    void specialFilesAreNotListed() {
        QTemporaryDir dir;
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe.dat")).constData(), 0600) == 0);
        // The link itself is no device, so the listing must look at what it leads to.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.dat")));
        QVERIFY(kvtest::touch(dir.filePath("real.dat")));
        QCOMPARE(listSets(dir.path()), QStringList{QStringLiteral("real.dat")});
    }

    // Sets unpacked from a Windows zip keep their code page 936 names; they list decoded
    // and are opened by their bytes.
    void windowsNamesListDecoded() {
        QTemporaryDir dir;
        // Declared after dir and therefore destroyed before it, while the folder still exists.
        const kvtest::ByteNamedFilesRemover remover(dir.path());
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), kGbName + ".dat", "[bmp]\r\nnum=12\r\n"));
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), kGbName + "-1.jpg", "base"));
        QVERIFY(kvtest::touch(dir.filePath(QStringLiteral("火车.dat"))));
        QStringList sets = listSets(dir.path());
        sets.sort();
        QCOMPARE(sets, (QStringList{QStringLiteral("测试.dat"), QStringLiteral("火车.dat")}));

        // Leads back from the text shown in the list to the name on disk, which can't be had by
        // encoding the text as UTF-8.
        const auto entry = findStoreEntry(dir.path(), QStringLiteral("测试.dat"));
        QVERIFY(entry);
        QCOMPARE(entry->fileName, kGbName + ".dat");
        // The suffix is put on the bytes of the set name, so the picture is looked for in the same
        // encoding as the profile.
        QCOMPARE(entry->setFileName("-1.jpg"), kGbName + "-1.jpg");
        QFile base;
        QCOMPARE(openStoreFile(dir.path(), entry->setFileName("-1.jpg"), base),
                 StoreFileError::None);
        QCOMPARE(base.readAll(), QByteArray("base"));
        QFile missing;
        // No second picture was written, and its absence is reported as Missing rather than as
        // some other error.
        QCOMPARE(openStoreFile(dir.path(), entry->setFileName("-2.jpg"), missing),
                 StoreFileError::Missing);
    }

    void fileNameDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // null: not decodable
        QTest::newRow("ASCII") << QByteArray("abc.dat") << QStringLiteral("abc.dat");
        // Bytes that are valid UTF-8 are taken as such, before the Chinese code page is
        // considered.
        QTest::newRow("UTF-8 stays UTF-8")
            << QByteArray("\xe6\xb5\x8b.dat") << QStringLiteral("测.dat");
        QTest::newRow("code page 936") << kGbName << QStringLiteral("测试");
        // This is the first of the four-byte codes in GB18030, which plain code page 936 does not
        // have.
        QTest::newRow("GB18030 four bytes")
            << QByteArray("\x81\x30\x81\x30") << QStringLiteral("\u0080");
        // The last byte opens a pair whose second half is absent, so the whole name is refused,
        // not just its end.
        QTest::newRow("cut double byte") << QByteArray("ab\xb2") << QString();
        QTest::newRow("neither") << QByteArray("\xff\xfe") << QString();
    }
    void fileNameDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const std::optional<QString> decoded = decodeFileName(bytes);
        // A null text in the table stands for no result; the texts made by QStringLiteral are not
        // null.
        QCOMPARE(decoded.has_value(), !text.isNull());
        if (decoded)
            QCOMPARE(*decoded, text);
    }

    // When a Windows name decodes to the text of a UTF-8 name beside it, the list shows the
    // UTF-8 one, which the entry then opens.
    void sameTextTwiceListsOnce() {
        QTemporaryDir dir;
        const kvtest::ByteNamedFilesRemover remover(dir.path());
        // The two names differ as bytes, so both files can exist side by side, yet they decode to
        // the same text.
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), kGbName + ".dat", "windows"));
        QVERIFY(
            kvtest::writeByteNamedFile(dir.path(), QStringLiteral("测试.dat").toUtf8(), "utf-8"));
        QCOMPARE(listSets(dir.path()), QStringList{QStringLiteral("测试.dat")});
        const auto entry = findStoreEntry(dir.path(), QStringLiteral("测试.dat"));
        QVERIFY(entry);
        // The bytes tell which of the two files was picked, as the decoded text is the same for
        // both.
        QCOMPARE(entry->fileName, QStringLiteral("测试.dat").toUtf8());
    }

    // Entries that can never play are left out: no set name, a set name too long for its
    // picture files, a name that decodes neither way.
    void unplayableNamesLeftOut() {
        QTemporaryDir dir;
        const kvtest::ByteNamedFilesRemover remover(dir.path());
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), ".dat"));
        QVERIFY(kvtest::writeByteNamedFile(
            dir.path(), QByteArray(250, 'a') + ".dat")); // "-1.jpg" would make 256 bytes
        // The longest set name that still works: 249 bytes and the 6 of "-1.jpg" make 255, the
        // usual limit for a file name on Linux.
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), QByteArray(249, 'b') + ".dat"));
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), "\xff\xfe.dat"));
        // A leading dot doesn't hide a set: its name is .hidden, which isn't empty.
        QVERIFY(kvtest::writeByteNamedFile(dir.path(), ".hidden.dat"));
        QStringList sets = listSets(dir.path());
        sets.sort();
        QCOMPARE(sets, (QStringList{".hidden.dat", QString(249, 'b') + ".dat"}));
    }

    // A link is a set only when it leads to a regular file inside the store.
    void linksOutOfTheStore() {
        // The store is a folder inside the temporary one, so that there is room for files outside
        // the store.
        QTemporaryDir outer;
        const QString store = outer.filePath("bmp");
        QVERIFY(QDir().mkpath(store + "/sub"));
        // The content is a valid profile, so links to it can be refused for where they lead and
        // not for what they hold.
        QVERIFY(kvtest::writeByteNamedFile(outer.path(), "secret.txt", "[bmp]\r\nnum=10\r\n"));
        QVERIFY(kvtest::writeByteNamedFile(store, "real.dat", "[bmp]\r\n"));
        QVERIFY(kvtest::writeByteNamedFile(store + "/sub", "deeper.dat", "[bmp]\r\n"));
        QVERIFY(QFile::link(outer.filePath("secret.txt"), store + "/out.dat"));
        // A relative target counts from the folder of the link, so this leads out of the store
        // just as the absolute link does.
        QVERIFY(QFile::link("../secret.txt", store + "/relative-out.dat"));
        QVERIFY(QFile::link("real.dat", store + "/alias.dat"));
        // A target in a subfolder is still inside the store, so this link counts as a set.
        QVERIFY(QFile::link("sub/deeper.dat", store + "/inner.dat"));
        // QFile::link makes the link although its target doesn't exist.
        QVERIFY(QFile::link("nowhere.dat", store + "/dangling.dat"));
        QVERIFY(QFile::link("sub", store + "/folder.dat"));
        QStringList sets = listSets(store);
        sets.sort();
        QCOMPARE(sets, (QStringList{"alias.dat", "inner.dat", "real.dat"}));

        QFile file;
        QCOMPARE(openStoreFile(store, "out.dat", file), StoreFileError::OutsideStore);
        QCOMPARE(openStoreFile(store, "relative-out.dat", file), StoreFileError::OutsideStore);
        QCOMPARE(openStoreFile(store, "dangling.dat", file), StoreFileError::Missing);
        QCOMPARE(openStoreFile(store, "folder.dat", file), StoreFileError::NotAFile);
        // The file exists, but a name with a path in it is no entry of the store and is reported
        // as Missing, not as OutsideStore.
        QCOMPARE(openStoreFile(store, "../secret.txt", file), StoreFileError::Missing);
        QVERIFY(!file.isOpen());
        // The same QFile is used after all the failures, which must have left it closed and fit to
        // open.
        QCOMPARE(openStoreFile(store, "alias.dat", file), StoreFileError::None);
        QCOMPARE(file.readAll(), QByteArray("[bmp]\r\n"));
    }

    // A store reached through a link (an installed program's bmp) still holds its own sets.
    void storeFolderBehindALink() {
        QTemporaryDir outer;
        QVERIFY(QDir().mkpath(outer.filePath("real")));
        QVERIFY(kvtest::writeByteNamedFile(outer.filePath("real"), "a.dat", "[bmp]\r\n"));
        QVERIFY(kvtest::writeByteNamedFile(outer.filePath("real"), "b-data.txt", "[bmp]\r\n"));
        // The link's target resolves to a path under real, while the store is addressed as bmp.
        // Both have to be resolved before they are compared, or b.dat would seem to lie outside.
        QVERIFY(QFile::link("b-data.txt", outer.filePath("real/b.dat")));
        QVERIFY(QFile::link("real", outer.filePath("bmp")));
        QStringList sets = listSets(outer.filePath("bmp"));
        sets.sort();
        QCOMPARE(sets, (QStringList{"a.dat", "b.dat"}));
    }

    void storeWithoutProfilesListsNothing() {
        QTemporaryDir dir;
        for (const char* name : {"readme.txt", "a-1.jpg", "a-2.jpg"})
            QVERIFY(kvtest::touch(dir.filePath(QString::fromLatin1(name))));
        QVERIFY(listSets(dir.path()).isEmpty());
    }

    void missingStoreListsNothing() {
        QTemporaryDir dir;
        QVERIFY(listSets(dir.filePath(QStringLiteral("bmp"))).isEmpty());
        // QDir takes an empty path as the current folder, whose sets must not turn up here.
        QVERIFY(listSets(QString()).isEmpty());
    }

    // Whether the program folder is writable is passed in as a flag, so plain made-up paths are
    // enough for these rows.
    void storeChoice_data() {
        QTest::addColumn<bool>("programWritable");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("saving");
        const QString program = QStringLiteral("/usr/lib/kelvadore/bmp");
        const QString user = QStringLiteral("/home/u/.local/share/Kelvadore/bmp");
        // The user's folder is not even listed when the program's own can take new sets.
        QTest::newRow("writable program folder: one store")
            << true << user << QStringList{program} << program;
        QTest::newRow("read-only program folder: program's sets, then the user's")
            << false << user << QStringList{program, user} << user;
        // With no other folder to offer, saving still names the program's store, although it can't
        // be written.
        QTest::newRow("read-only, no user data folder")
            << false << QString() << QStringList{program} << program;
        // The paths differ by a trailing slash. Compared as plain text they would count as two
        // stores, and the sets would be listed twice.
        QTest::newRow("user store is the program store")
            << false << program + QStringLiteral("/") << QStringList{program} << program;
    }
    void storeChoice() {
        QFETCH(bool, programWritable);
        QFETCH(QString, user);
        QFETCH(QStringList, listed);
        QFETCH(QString, saving);
        const StoreFolders stores =
            chooseStoreFolders(QStringLiteral("/usr/lib/kelvadore/bmp"), programWritable, user);
        QCOMPARE(stores.listed, listed);
        QCOMPARE(stores.saving, saving);
    }

    void storeWritable_data() {
        QTest::addColumn<QString>("path"); // under a fresh folder
        QTest::addColumn<bool>("writable");
        QTest::newRow("existing folder") << "bmp" << true;
        // A folder that doesn't exist yet is judged by whether it could be created, here below the
        // fresh temporary folder.
        QTest::newRow("missing, saving creates it") << "missing/bmp" << true;
        QTest::newRow("a file, not a folder") << "file" << false;
        // No folder can be created below a plain file, whatever its permissions are.
        QTest::newRow("below a file") << "file/bmp" << false;
        QTest::newRow("below a read-only folder") << "locked/bmp" << false;
        QTest::newRow("read-only folder") << "locked" << false;
        QTest::newRow("no path") << "" << false;
    }
    void storeWritable() {
        QFETCH(QString, path);
        QFETCH(bool, writable);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bmp")));
        QVERIFY(kvtest::touch(dir.filePath(QStringLiteral("file"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString locked = dir.filePath(QStringLiteral("locked"));
        // Without write permission the folder can still be entered and looked into, but nothing
        // can be created in it.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        // Runs on any way out of the slot, failed checks included, and before dir is destroyed, so
        // the folder is writable again when it is cleaned up.
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Permission bits don't hold root back, so the locked rows would give another answer.
        // Failing with a clear message is better than a puzzling mismatch.
        if (path.startsWith(QLatin1String("locked")) && ::geteuid() == 0)
            QFAIL("root may write anywhere: CTest runs this test as an ordinary user "
                  "(support/as_user.sh)");
        // The empty path is passed on as it is, because joining it to the temporary folder would
        // name that folder, which is writable.
        QCOMPARE(storeIsWritable(path.isEmpty() ? QString() : dir.filePath(path)), writable);
    }

    void userStoreUnderDataHome() {
        // The user's store follows XDG_DATA_HOME and is the game's application data folder.
        QTemporaryDir home;
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        const QString before = QCoreApplication::applicationName();
        // Qt builds the application data folder from the application name. It is set for this one
        // query and put back before userStoreFolder runs, whose answer therefore can't depend on
        // it.
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadore"));
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCoreApplication::setApplicationName(before);
        const QString user = userStoreFolder();
        // Put back before the checks, since a failing one leaves the slot at once and later tests
        // would see the changed variable.
        qputenv("XDG_DATA_HOME", old);
        QCOMPARE(user, home.path() + QStringLiteral("/Kelvadore/bmp"));
        QCOMPARE(user, appData + QStringLiteral("/bmp"));
        // Not created by asking.
        QVERIFY(!QFileInfo::exists(user));
    }

    // The stores of the running program: bmp beside the executable alone where this test's
    // folder is writable; where it is not (the test run as an ordinary user in a build
    // folder of root's), the user's store after it, which takes the new sets.
    void runningProgramStores() {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/bmp");
        const QString user = userStoreFolder();
        // Creating bmp in a folder takes both write and search permission on that folder, so both
        // are asked for.
        const bool writable =
            ::access(QFile::encodeName(QCoreApplication::applicationDirPath()), W_OK | X_OK) == 0;
        const StoreFolders expected =
            writable ? StoreFolders{{program}, program} : StoreFolders{{program, user}, user};
        QCOMPARE(storeFolders(), expected);
        QCOMPARE(storeFolder(), writable ? program : user);
    }

    void listsStoreByStore() {
        QTemporaryDir program, user;
        QVERIFY(kvtest::touch(program.filePath("b.dat")));
        QVERIFY(kvtest::touch(user.filePath("a.dat")));
        QVERIFY(kvtest::touch(user.filePath("b.dat")));
        // Both stores hold a b.dat. Across stores the two are kept as separate entries, so three
        // files give three entries.
        const QList<SetEntry> entries = listSets(QStringList{program.path(), user.path()});
        QCOMPARE(entries.size(), 3);
        // The program's store was passed first and so comes first, though its entry sorts after
        // the user's a.dat.
        QCOMPARE(entries[0], (SetEntry{program.path(), "b.dat"}));
        QCOMPARE(entries[1].folder, user.path());
        QCOMPARE(entries[2].folder, user.path());
        // The order of the stores is fixed but the order within one is not, so the user's two
        // names are sorted before comparing.
        QStringList userEntries{entries[1].entry, entries[2].entry};
        userEntries.sort();
        QCOMPARE(userEntries, (QStringList{"a.dat", "b.dat"}));
    }

    void missingOrEmptyStoresListNothing_data() {
        QTest::addColumn<bool>("programExists");
        QTest::addColumn<bool>("userExists");
        QTest::newRow("both missing") << false << false;
        QTest::newRow("both empty") << true << true;
        QTest::newRow("program empty, user missing") << true << false;
    }
    // Creates just the stores the row asks for; the paths of the others stay without a folder.
    void missingOrEmptyStoresListNothing() {
        QFETCH(bool, programExists);
        QFETCH(bool, userExists);
        QTemporaryDir dir;
        const QString program = dir.filePath("program/bmp"), user = dir.filePath("user/bmp");
        if (programExists)
            QVERIFY(QDir().mkpath(program));
        if (userExists)
            QVERIFY(QDir().mkpath(user));
        QVERIFY(listSets(QStringList{program, user}).isEmpty());
    }

    void setFilesFromEntry() {
        QCOMPARE(setNameFromEntry(QStringLiteral("abc.dat")), QStringLiteral("abc"));
        // The ending is recognised in capitals too, and the name keeps its spelling.
        QCOMPARE(setNameFromEntry(QStringLiteral("UPPER.DAT")), QStringLiteral("UPPER"));
        QCOMPARE(setNameFromEntry(QStringLiteral(".dat")), QString());
        // The three paths are put together from folder and name; none of these files has to exist.
        const PuzzleSet set = puzzleSet(QStringLiteral("/opt/kv/bmp"), QStringLiteral("abc"));
        QCOMPARE(set.profilePath, QStringLiteral("/opt/kv/bmp/abc.dat"));
        QCOMPARE(set.basePath, QStringLiteral("/opt/kv/bmp/abc-1.jpg"));
        QCOMPARE(set.alteredPath, QStringLiteral("/opt/kv/bmp/abc-2.jpg"));
        QCOMPARE(storeFolderFor(QStringLiteral("/opt/kv")), QStringLiteral("/opt/kv/bmp"));
    }

    void parseRegion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("fields"); // -99999 marks a missing field
        QTest::addColumn<bool>("complete");
        // Lies outside the range of a 16-bit field, -32768 to 32767, so it can't be mistaken for a
        // parsed number.
        const int none = -99999;
        QTest::newRow("plain") << "1815,2130,900,735" << QList<int>{1815, 2130, 900, 735} << true;
        // A half goes to the even neighbour: 100.5 gives 100 here, while 101.5 in the next row
        // gives 102. Always rounding halves up would give 101 here.
        QTest::newRow("half to even")
            << "100.5,200,300,400" << QList<int>{100, 200, 300, 400} << true;
        QTest::newRow("half up to even")
            << "101.5,200,300,400" << QList<int>{102, 200, 300, 400} << true;
        QTest::newRow("extra fields ignored") << "1,2,3,4,5" << QList<int>{1, 2, 3, 4} << true;
        QTest::newRow("three fields") << "1,2,3" << QList<int>{1, 2, 3, none} << false;
        QTest::newRow("empty") << "" << QList<int>{none, none, none, none} << false;
        // A field that can't be read leaves the others in place, so the later numbers are not
        // shifted forward.
        QTest::newRow("one bad field") << "a,2,3,4" << QList<int>{none, 2, 3, 4} << false;
        // The zero is read and kept, but a region without area does not count as complete.
        QTest::newRow("zero width") << "1,2,0,4" << QList<int>{1, 2, 0, 4} << false;
        QTest::newRow("negative height") << "1,2,3,-4" << QList<int>{1, 2, 3, -4} << false;
        // 40000 is above 32767, the largest value a field can hold, so the field is left unset
        // rather than wrapped to a negative number.
        QTest::newRow("out of range") << "40000,2,3,4" << QList<int>{none, 2, 3, 4} << false;
    }
    void parseRegion() {
        QFETCH(QString, text);
        QFETCH(QList<int>, fields);
        QFETCH(bool, complete);
        const RegionFields r = parseRegionText(text);
        // Puts the fields in the order of the table, so that one loop can compare them all.
        const std::optional<std::int16_t> got[] = {r.left, r.top, r.width, r.height};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(got[i] ? int(*got[i]) : -99999, fields[i]);
        QCOMPARE(r.complete(), complete);
    }

    void regionCanBePressed_data() {
        QTest::addColumn<Region>("region");
        QTest::addColumn<bool>("pressable");
        QTest::newRow("ordinary") << Region{1815, 2130, 900, 735} << true;
        // The region runs from pixel 50 to pixel 51, as 750 / 15 = 50. Its edges don't count as
        // inside, and no whole pixel position lies between them.
        QTest::newRow("one pixel between two pixels") << Region{750, 750, 15, 15} << false;
        // Now the edges are at pixels 50 and 52, which leaves pixel 51 inside.
        QTest::newRow("two pixels wide holds one") << Region{750, 750, 30, 30} << true;
        // One twip makes the difference: position 15, which is pixel 1, lies inside 0 to 16 but
        // not inside 0 to 15.
        QTest::newRow("just past a pixel") << Region{0, 0, 16, 16} << true;
        QTest::newRow("outside the canvas") << Region{9000, 9000, 300, 300} << false;
        QTest::newRow("past the right edge") << Region{6720, 0, 300, 300} << false;
        // The left edge is at 6640 / 15 = 442.67, so the visible columns 443 and 444 are inside.
        QTest::newRow("reaching in from the right") << Region{6640, 0, 300, 300} << true;
        // The panel's 2-pixel frame covers canvas pixels 445 to 448 and 453 to 456.
        QTest::newRow("last visible column to the edge") << Region{6660, 300, 75, 600} << false;
        // 6700 / 15 = 446.67, so the region starts beyond column 444, the last one not covered by
        // the frame.
        QTest::newRow("under the right frame") << Region{6700, 0, 300, 300} << false;
        // 6795 / 15 = 453, the first row under the frame.
        QTest::newRow("under the bottom frame") << Region{300, 6795, 300, 60} << false;
        // The edges are at rows 451 and 453, so row 452, the last visible one, is inside.
        QTest::newRow("last two visible rows") << Region{300, 6765, 300, 30} << true;
        QTest::newRow("reaching in from the top left") << Region{-100, -100, 200, 200} << true;
        // The region ends at -500 + 400 = -100, still above the top row.
        QTest::newRow("all above the canvas") << Region{0, -500, 300, 400} << false;
        QTest::newRow("zero width") << Region{100, 100, 0, 300} << false;
    }
    void regionCanBePressed() {
        QFETCH(Region, region);
        QFETCH(bool, pressable);
        // The qualifier is needed: inside the class the plain name means this slot, not the
        // function under test.
        QCOMPARE(kv::regionCanBePressed(region), pressable);
    }

    void regionTextAsTheMakerWrites() {
        QCOMPARE(regionText(1815, 2130, 900, 735), QStringLiteral("1815,2130,900,735"));
        // Fractions are written as far as needed, and whole numbers get no decimal point.
        QCOMPARE(regionText(1522.5f, 0, 15, 7.5f), QStringLiteral("1522.5,0,15,7.5"));
    }

    void canvasInPixels() {
        QCOMPARE(canvasSizePx(), QSize(449, 457));
        // Four pixels less each way than the canvas, for the 2-pixel frame on both sides: 449 - 4
        // = 445 and 457 - 4 = 453.
        QCOMPARE(pressableSizePx(), QSize(445, 453));
        // Divides all four numbers by 15, the position as well as the size: 120 / 15 = 8 and 6735
        // / 15 = 449.
        QCOMPARE(twipsRect(120, 720, 6735, 6855), QRect(8, 48, 449, 457));
        QCOMPARE(pointToTwips(QPointF(10, 2.5)), QPointF(150, 37.5));
    }

    // Pictures are stretched over the whole canvas, whatever their size.
    void twipsOnAPicture_data() {
        QTest::addColumn<QRectF>("twips");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("exact");  // picture pixels, unrounded
        QTest::addColumn<QRect>("covered"); // whole picture pixels
        const QSize panel = canvasSizePx();
        // A panel pixel is two picture pixels here, so 1500 twips are 100 panel pixels and 200
        // picture pixels.
        QTest::newRow("twice the panel") << QRectF(1500, 3000, 600, 150) << panel * 2
                                         << QRectF(200, 400, 80, 20) << QRect(200, 400, 80, 20);
        // Width and height are scaled separately, so a picture of other proportions is still
        // covered exactly.
        QTest::newRow("the whole canvas on a picture of another shape")
            << QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips) << QSize(1000, 1200)
            << QRectF(0, 0, 1000, 1200) << QRect(0, 0, 1000, 1200);
        // Twips 10 to 11 are 0.67 to 0.73 of a pixel. Rounded outward, they cover the whole of
        // pixel 0.
        QTest::newRow("parts of pixels round outward")
            << QRectF(10, 10, 1, 1) << panel << QRectF(10 / 15.0, 10 / 15.0, 1 / 15.0, 1 / 15.0)
            << QRect(0, 0, 1, 1);
        // The exact rectangle runs on past the picture. The covered one stops at its edge: 449 -
        // 440 = 9 columns and, from row 453.33 rounded down, 457 - 453 = 4 rows.
        QTest::newRow("cut at the picture's edge")
            << QRectF(6600, 6800, 300, 300) << panel << QRectF(440, 6800 / 15.0, 20, 20)
            << QRect(440, 453, 9, 4);
        QTest::newRow("off the canvas")
            << QRectF(-600, -600, 300, 300) << panel << QRectF(-40, -40, 20, 20) << QRect();
    }
    void twipsOnAPicture() {
        QFETCH(QRectF, twips);
        QFETCH(QSize, picture);
        QFETCH(QRectF, exact);
        QFETCH(QRect, covered);
        QCOMPARE(twipsToPicture(twips, picture), exact);
        const QRect pixels = twipsToPicture(twips, picture, PictureEdges::Outward).toRect();
        // Where nothing is covered, only emptiness is compared, as the position of an empty
        // rectangle tells nothing.
        QCOMPARE(pixels.isEmpty(), covered.isEmpty());
        if (covered.isEmpty())
            return;
        QCOMPARE(pixels, covered);
        // And back: the pixels cover the twips they show, as far as the picture reaches.
        const QRectF back = twipsOverPicture(pixels, picture);
        // The twips are cut to the canvas first, because what lay beyond the picture was dropped
        // on the way and can't come back.
        QVERIFY(
            back.contains(twips.intersected(QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips))));
    }

    void picturePixelsInTwips_data() {
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("twips");
        const QSize panel = canvasSizePx();
        QTest::newRow("first pixel") << QRect(0, 0, 1, 1) << panel << QRect(0, 0, 15, 15);
        QTest::newRow("last pixel") << QRect(448, 456, 1, 1) << panel << QRect(6720, 6840, 15, 15);
        // A picture pixel is 7.5 twips here. Columns 1 to 3 span 7.5 to 22.5 twips, widened to 7
        // to 23, and row 3 spans 22.5 to 30, widened to 22 to 30.
        QTest::newRow("half-pixel twips round outward")
            << QRect(1, 3, 2, 1) << panel * 2 << QRect(7, 22, 16, 8);
        // Pixels outside the picture are converted as well, not cut: -15 to -7.5 twips widens to
        // -15 to -7, which is 8 wide.
        QTest::newRow("beyond the picture")
            << QRect(-2, 0, 1, 1) << panel * 2 << QRect(-15, 0, 8, 8);
    }
    void picturePixelsInTwips() {
        QFETCH(QRect, pixels);
        QFETCH(QSize, picture);
        QFETCH(QRect, twips);
        QCOMPARE(twipsOverPicture(pixels, picture), twips);
    }
};

// The tests ask QCoreApplication for the program's folder, which needs an application object but
// no display.
KV_TEST_GUILESS_MAIN(TestPuzzleStore)
#include "tst_puzzlestore.moc"
