// The set generator: the same seed writes the same files, a rewrite leaves no stale
// keys, and changed pixels map to canvas boxes that cover them inside the canvas.

#include "scenes/generator.h"

#include "store/canvas.h"
#include "store/profile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::scenes;

// The slots share no state: those that write use temporary folders that delete themselves, so they
// can run in any order. Themes 0, 1 and 2 are picked by position, so the theme list needs at least
// three entries.
class TestSetGen : public QObject {
    Q_OBJECT
  private slots:
    // Draws seed 7 twice from scratch and compares the written files byte for byte, so a clock
    // value or unseeded random number reaching the output would fail here.
    void sameSeedSameFiles() {
        const ThemeInfo theme = themes().at(0);
        QString error;
        const auto first = generateSet(theme, 7, &error);
        QVERIFY2(first, qPrintable(error));
        const auto second = generateSet(theme, 7, &error);
        QVERIFY2(second, qPrintable(error));

        // With a single folder the second write would land on the first, and the files would be
        // compared with themselves.
        QTemporaryDir a, b;
        QVERIFY(writeSet(*first, a.path(), &error));
        QVERIFY(writeSet(*second, b.path(), &error));
        // Sorting by name gives both listings the same order, so they compare as lists and one
        // list of names serves both folders.
        const QStringList files = QDir(a.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        QCOMPARE(QDir(b.path()).entryList(QDir::Files, QDir::Name), files);
        for (const QString& file : files)
            QVERIFY2(kvtest::readAll(a.filePath(file)) == kvtest::readAll(b.filePath(file)),
                     qPrintable(file));

        // Another seed draws another scene.
        const auto other = generateSet(theme, 8, &error);
        QVERIFY2(other, qPrintable(error));
        QVERIFY(other->baseJpeg != first->baseJpeg);
    }

    // Plants keys 0 to 19, then writes a real set over them. Keys count from 0, so a set of 12
    // regions would use 0 to 11, and key 12 is the first that must have vanished.
    void rewriteLeavesNoStaleKeys() {
        const ThemeInfo theme = themes().at(1);
        QString error;
        const auto set = generateSet(theme, 1, &error);
        QVERIFY2(set, qPrintable(error));
        QTemporaryDir store;
        const PuzzleSet files = puzzleSet(store.path(), theme.setName);
        // An earlier set of the same name with more regions than this one.
        for (int i = 0; i < 20; ++i)
            QVERIFY(WriteProfileValue("bmp", QString::number(i), "1,1,1,1", files.profilePath));
        QVERIFY(writeSet(*set, store.path(), &error));
        const int count = int(set->differences.size());
        QCOMPARE(ReadProfileValue("bmp", "num", "", files.profilePath), QString::number(count));
        // Getting the default back shows the key is absent. This proves something only while the
        // set has fewer than 20 regions, since key 20 was never planted.
        QCOMPARE(ReadProfileValue("bmp", QString::number(count), "gone", files.profilePath),
                 QStringLiteral("gone"));
        QVERIFY(ReadProfileValue("bmp", "0", "", files.profilePath) != "1,1,1,1");
    }

    void writeFailsWithoutFolder() {
        QString error;
        const auto set = generateSet(themes().at(2), 1, &error);
        QVERIFY2(set, qPrintable(error));
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        // Opening for writing is what creates the file on disk; without it the path below could
        // simply be made as folders.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A path through an ordinary file cannot become a folder.
        QVERIFY(!writeSet(*set, dir.filePath("file/bmp"), &error));
        QVERIFY(!error.isEmpty());
    }

    void regionForPixels_data() {
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("expected"); // twips
        const QSize twice = canvasSizePx() * 2;
        // 1 picture pixel = 7.5 twips across and 7.5 down at twice the panel size.
        QTest::newRow("inner box")
            << QRect(100, 200, 60, 80) << twice << 0 << QRect(750, 1500, 450, 600);
        QTest::newRow("margin") << QRect(100, 200, 60, 80) << twice << 2
                                << QRect(735, 1485, 480, 630);
        // 10 pixels are only 75 twips, so the box grows to 300 around its centre: 105 * 7.5 - 150
        // = 637.5, expected as 638.
        QTest::newRow("widened to the smallest box")
            << QRect(100, 200, 10, 10) << twice << 0 << QRect(638, 1388, 300, 300);
        // The margin reaches to -3 and is cut at 0, leaving 63 pixels, or 472.5 twips, rounded up
        // to 473.
        QTest::newRow("clamped at the top left")
            << QRect(0, 0, 60, 60) << twice << 3 << QRect(0, 0, 473, 473);
        // Widening here would cross the edge, so the box is shifted instead of cut: 6735 - 300 =
        // 6435 across and 6855 - 300 = 6555 down.
        QTest::newRow("small box at the bottom right")
            << QRect(890, 906, 8, 8) << twice << 3 << QRect(6435, 6555, 300, 300);
        QTest::newRow("small box at the top left")
            << QRect(2, 2, 10, 10) << twice << 3 << QRect(0, 0, 300, 300);
        // The scales differ by axis, and edges round outward: left 3367.5 becomes 3367, right is
        // 4041, hence width 674.
        QTest::newRow("another picture size")
            << QRect(500, 600, 100, 100) << QSize(1000, 1200) << 0 << QRect(3367, 3427, 674, 572);
    }
    void regionForPixels() {
        QFETCH(QRect, pixels);
        QFETCH(QSize, picture);
        QFETCH(int, margin);
        QFETCH(QRect, expected);
        // Qualified because the slot of the same name hides the function inside the class.
        const Region r = kv::scenes::regionForPixels(pixels, picture, margin);
        QCOMPARE(QRect(r.left, r.top, r.width, r.height), expected);
        QVERIFY(QRect(0, 0, kCanvasWidthTwips, kCanvasHeightTwips)
                    .contains(QRect(r.left, r.top, r.width, r.height)));
        // The box covers the pixels it was made for.
        QVERIFY(twipsToPicture(r.toRectF(), picture, PictureEdges::Outward)
                    .toRect()
                    .contains(pixels.intersected(QRect({}, picture))));
    }
};

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    TestSetGen test;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_generator.moc"
