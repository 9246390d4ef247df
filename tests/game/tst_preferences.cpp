// The preferences file: values survive a new opening, the file is replaced whole, and a
// damaged or unwritable file gives no records without failing or being written over.

#include "game/preferences.h"

#include "configfolder.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using namespace kv;

class TestPreferences : public QObject {
    Q_OBJECT
    kvtest::TemporaryConfigFolder config_;

  private slots:
    void init() { QVERIFY(config_.renew()); }

    void fileIsInTheUsersConfigFolder() {
        QVERIFY(preferencesFile().startsWith(config_.path() + u'/'));
        QVERIFY(preferencesFile().endsWith(u".ini"));
    }

    void soundIsOnUntilSwitchedOff() {
        QVERIFY(soundOn());
        QVERIFY(!QFile::exists(preferencesFile()));
        QVERIFY(setSoundOn(false));
        QVERIFY(!soundOn());
        QVERIFY(setSoundOn(true));
        QVERIFY(soundOn());
    }

    void bestTimesPerSet() {
        QCOMPARE(bestTime("abc"), std::nullopt);
        QVERIFY(storeBestTime("abc", 31));
        QVERIFY(storeBestTime("海边", 12));
        QCOMPARE(bestTime("abc"), std::optional(31));
        QCOMPARE(bestTime("海边"), std::optional(12));
        QVERIFY(storeBestTime("abc", 25));
        QCOMPARE(bestTime("abc"), std::optional(25));
        QCOMPARE(bestTime("ABC"), std::nullopt);
        // The records are plain INI text.
        const QByteArray text = kvtest::readAll(preferencesFile());
        QVERIFY(text.contains("[best]"));
        QVERIFY(text.contains("abc=25"));
    }

    // The same name in the program's store and in the user's: two records.
    void recordsOfTheSameNameInTwoStores() {
        QVERIFY(storeBestTime("花园", 30, RecordStore::Program));
        QCOMPARE(bestTime("花园", RecordStore::User, true), std::nullopt);
        QVERIFY(storeBestTime("花园", 12, RecordStore::User));
        QCOMPARE(bestTime("花园", RecordStore::Program), std::optional(30));
        QCOMPARE(bestTime("花园", RecordStore::User, true), std::optional(12));
        QVERIFY(storeBestTime("花园", 28, RecordStore::Program));
        QCOMPARE(bestTime("花园", RecordStore::User, true), std::optional(12));
    }

    // A file of an earlier version, with records by name alone: each counts for the
    // program's set of that name, or for the user's set when the program has none of that
    // name. A record of the set's own store comes first, better or not.
    void earlierRecords_data() {
        QTest::addColumn<bool>("userStore");
        QTest::addColumn<bool>("programStoreHasSet");
        QTest::addColumn<QByteArray>("extra"); // lines after the earlier record
        QTest::addColumn<int>("best");         // -1: none
        QTest::newRow("program's set") << false << true << QByteArray() << 25;
        QTest::newRow("user's set, the program has one too") << true << true << QByteArray() << -1;
        QTest::newRow("user's set alone") << true << false << QByteArray() << 25;
        QTest::newRow("user's set alone, with its own record")
            << true << false << QByteArray("[best-user]\nabc=40\n") << 40;
    }
    void earlierRecords() {
        QFETCH(bool, userStore);
        QFETCH(bool, programStoreHasSet);
        QFETCH(QByteArray, extra);
        QFETCH(int, best);
        QVERIFY(kvtest::writeAllMakingFolder(preferencesFile(), "[best]\nabc=25\n" + extra));
        const RecordStore store = userStore ? RecordStore::User : RecordStore::Program;
        QCOMPARE(bestTime("abc", store, programStoreHasSet).value_or(-1), best);
        // A new record of the user's set leaves the earlier one to the program's set.
        QVERIFY(storeBestTime("abc", 7, store));
        QCOMPARE(bestTime("abc", store, programStoreHasSet), std::optional(7));
        if (userStore)
            QCOMPARE(bestTime("abc", RecordStore::Program), std::optional(25));
    }

    // Characters QSettings takes as separators or escapes are part of the name, and names
    // that differ only by them stay apart.
    void setNamesWithSeparators() {
        const QStringList names{"a\\b", "a/b", "a%2Fb", "a", "b", "%", ""};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(storeBestTime(names[i], 10 + i));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(bestTime(names[i]), std::optional(10 + i));
    }

    // Unreadable values (edited by hand) count as none.
    void oddValues() {
        QVERIFY(kvtest::writeAllMakingFolder(preferencesFile(),
                                             "[best]\nx=fast\ny=-4\nz=\n[play]\nsound=maybe\n"));
        QCOMPARE(bestTime("x"), std::nullopt);
        QCOMPARE(bestTime("y"), std::nullopt);
        QCOMPARE(bestTime("z"), std::nullopt);
        QVERIFY(soundOn());
    }

    // A file that can't be used: no records, nothing stored, the file as it was.
    void unusableFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary junk") << QByteArray("\x01\x02\xff\xfe junk\n[best\nabc");
        QTest::newRow("line without a value") << QByteArray("[best]\nabc=12\nhalf a line\n");
    }
    void unusableFile() {
        QFETCH(QByteArray, bytes);
        QVERIFY(kvtest::writeAllMakingFolder(preferencesFile(), bytes));
        QCOMPARE(bestTime("abc"), std::nullopt);
        QVERIFY(soundOn());
        QVERIFY(!storeBestTime("abc", 9));
        QVERIFY(!setSoundOn(false));
        QCOMPARE(kvtest::readAll(preferencesFile()), bytes);
        QCOMPARE(QDir(QFileInfo(preferencesFile()).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden)
                     .size(),
                 1);
    }

    void folderInTheWay() {
        QVERIFY(QDir().mkpath(preferencesFile()));
        QCOMPARE(bestTime("abc"), std::nullopt);
        QVERIFY(!storeBestTime("abc", 9));
        QVERIFY(QFileInfo(preferencesFile()).isDir());
    }

    // The configuration folder can't be made: a file holds its place.
    void configFolderCannotBeMade() {
        const QString folder = QFileInfo(preferencesFile()).absolutePath();
        QVERIFY(kvtest::writeAllMakingFolder(folder, "not a folder"));
        QVERIFY(!storeBestTime("abc", 9));
        QVERIFY(!setSoundOn(false));
        QCOMPARE(bestTime("abc"), std::nullopt);
        QVERIFY(soundOn());
        QCOMPARE(kvtest::readAll(folder), QByteArray("not a folder"));
    }

    void readOnlyFileKeepsItsRecords() {
        if (::geteuid() == 0)
            QFAIL("root may write anywhere: CTest runs this test as an ordinary user "
                  "(support/as_user.sh)");
        QVERIFY(storeBestTime("abc", 20));
        const QByteArray before = kvtest::readAll(preferencesFile());
        QVERIFY(QFile::setPermissions(preferencesFile(), QFile::ReadOwner));
        QVERIFY(!storeBestTime("abc", 5));
        QCOMPARE(bestTime("abc"), std::optional(20));
        QCOMPARE(kvtest::readAll(preferencesFile()), before);
        QFile::setPermissions(preferencesFile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // A write replaces the file whole: what was there and is not touched stays, and no
    // temporary file is left behind.
    void writesKeepOtherValues() {
        QVERIFY(storeBestTime("abc", 20));
        QVERIFY(setSoundOn(false));
        QVERIFY(storeBestTime("def", 7));
        QCOMPARE(bestTime("abc"), std::optional(20));
        QVERIFY(!soundOn());
        const QStringList files =
            QDir(QFileInfo(preferencesFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{QFileInfo(preferencesFile()).fileName()});
    }
};

KV_TEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
