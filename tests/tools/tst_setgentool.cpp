// The set tool's numbered sets: --count sets from consecutive seeds, the themes in turn,
// each named after its theme, level and seed, playable from a store; bad options and sets
// the store refuses write nothing.

#include "store/numtext.h"
#include "store/profile.h"
#include "store/puzzlestore.h"
#include "testmain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

const QString kTool = QStringLiteral(KV_SETGEN_TOOL);

// Returns the tool's exit code, or -1 if it did not start, crashed or ran longer than ten minutes.
// The tests expect 0, 1 or 2, so -1 cannot pass for a result. On a failed start or a timeout
// errorText is left as it was.
int runTool(const QStringList& arguments, QString* errorText = nullptr) {
    QProcess tool;
    tool.start(kTool, arguments);
    if (!tool.waitForFinished(600000))
        return -1;
    // Decoded as UTF-8 because the messages can hold Chinese set names, which
    // refusedSetLeavesNoHalfSet() looks for.
    if (errorText)
        *errorText = QString::fromUtf8(tool.readAllStandardError());
    // An exit code means something only after a normal exit, so a crash is reported as -1 whatever
    // the code says.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

} // namespace

class TestSetGenTool : public QObject {
    Q_OBJECT
  private slots:
    // Seed 778 with a count of 3 must give the seeds 778, 779 and 780, each with a different theme
    // in its name.
    void numberedSetsAtALevel() {
        QTemporaryDir store;
        QString errors;
        QCOMPARE(runTool({"--out", store.path(), "--seed", "778", "--count", "3", "--level",
                          QStringLiteral("困难")},
                         &errors),
                 0);
        // Both lists are sorted before they are compared, so the test depends neither on the order
        // listSets() returns nor on how the Chinese names collate.
        QStringList entries = listSets(store.path());
        entries.sort();
        QStringList expected{QStringLiteral("花园-困难-778.dat"),
                             QStringLiteral("街道-困难-779.dat"),
                             QStringLiteral("厨房-困难-780.dat")};
        expected.sort();
        QCOMPARE(entries, expected);
        for (const QString& entry : listSets(store.path())) {
            const PuzzleSet set = puzzleSet(store.path(), setNameFromEntry(entry));
            QVERIFY(QFile::exists(set.basePath));
            QVERIFY(QFile::exists(set.alteredPath));
            const auto count = toInt16(ReadProfileValue("bmp", "num", "0", set.profilePath));
            // The optional is tested first, as an unreadable count must fail here and not be
            // dereferenced.
            QVERIFY(count && *count >= 10);
        }
        // A second run with other seeds adds sets and overwrites none.
        QCOMPARE(runTool({"--out", store.path(), "--seed", "781", "--count", "1"}), 0);
        // Three sets from the first run plus one new one. Without --level the name has no level
        // part, hence 花园-781.
        QCOMPARE(listSets(store.path()).size(), 4);
        QVERIFY(listSets(store.path()).contains(QStringLiteral("花园-781.dat")));
    }

    // A set the store refuses (one of its file names taken by a folder) is written not at
    // all: no picture without its profile, no file left half way, earlier files untouched.
    void refusedSetLeavesNoHalfSet_data() {
        QTest::addColumn<QString>("blocked"); // the set file that is a folder
        QTest::addColumn<bool>("earlierFiles");
        QTest::newRow("altered picture") << QStringLiteral("-2.jpg") << false;
        QTest::newRow("profile") << QStringLiteral(".dat") << false;
        QTest::newRow("altered picture, earlier files kept") << QStringLiteral("-2.jpg") << true;
    }
    // Puts a folder where one of the set's files belongs, runs the tool for that one set, and
    // compares the store before and after.
    void refusedSetLeavesNoHalfSet() {
        QFETCH(QString, blocked);
        QFETCH(bool, earlierFiles);
        QTemporaryDir store;
        const QString name = QStringLiteral("花园-781");
        // A folder of that name cannot be opened as a file, which makes the write fail even for a
        // user whom file permissions would not stop. The name has to match what the tool builds
        // for seed 781 without a level.
        QVERIFY(QDir(store.path()).mkdir(name + blocked));
        const QByteArray earlierBase("an earlier picture");
        const QByteArray earlierProfile("[bmp]\r\nnum=3\r\n");
        const PuzzleSet set = puzzleSet(store.path(), name);
        if (earlierFiles) {
            // Neither file is a real picture or a usable set; they are there to be compared byte
            // for byte afterwards. Each QFile closes at the end of its turn, so the bytes are on
            // disk before the tool starts.
            for (const auto& [path, bytes] : {std::pair{set.basePath, earlierBase},
                                              std::pair{set.profilePath, earlierProfile}}) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            }
        }
        // Reads the folder afresh on each call. Hidden and system entries are included so that a
        // leftover temporary file shows up, and sorting by name makes two listings comparable.
        const auto filesNow = [&] {
            return QDir(store.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        };
        const QStringList before = filesNow();

        QString errors;
        // A refused set ends with 1, while options that make no sense end with 2, as
        // badOptionsWriteNothing() expects.
        QCOMPARE(runTool({"--out", store.path(), "--seed", "781", "--count", "1"}, &errors), 1);
        QVERIFY2(errors.contains(name + blocked), qPrintable(errors));
        // Compares names only. The contents of the earlier files are checked separately below.
        QCOMPARE(filesNow(), before);
        if (earlierFiles) {
            for (const auto& [path, bytes] : {std::pair{set.basePath, earlierBase},
                                              std::pair{set.profilePath, earlierProfile}}) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), bytes);
            }
        }
    }

    void badOptionsWriteNothing_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("unknown level") << QStringList{"--level", QStringLiteral("极难")};
        QTest::newRow("count zero") << QStringList{"--count", "0"};
        QTest::newRow("count not a number") << QStringList{"--count", "many"};
        // 4294967295 is the largest 32-bit unsigned number, so the second set would need a seed
        // that does not fit.
        QTest::newRow("seeds past the last") << QStringList{"--seed", "4294967295", "--count", "2"};
    }
    void badOptionsWriteNothing() {
        QFETCH(QStringList, options);
        QTemporaryDir store;
        QString errors;
        // The output folder is a good one, so the option from the row is the only reason to
        // refuse.
        QCOMPARE(runTool(QStringList{"--out", store.path()} + options, &errors), 2);
        QVERIFY2(errors.contains("usage"), qPrintable(errors));
        QVERIFY(QDir(store.path()).entryList(QDir::Files).isEmpty());
    }
};

KV_TEST_MAIN(TestSetGenTool)
#include "tst_setgentool.moc"
