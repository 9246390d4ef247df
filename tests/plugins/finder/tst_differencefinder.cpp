// Finding the differences of a picture pair: every visible change found once, tightly, and
// nothing where only recompression noise differs.

#include "maker/boxdrawing.h"
#include "plugins/finder/finder.h"
#include "store/canvas.h"
#include "store/numtext.h"
#include "store/profile.h"
#include "store/puzzlestore.h"
#include "texts/messages.h"

#include "hostilepictures.h"
#include "picturepairs.h"
#include "setfixture.h"
#include "testfiles.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kv;
using kvtest::Edit;

namespace {

// Canvas pixels per picture pixel, the larger of the two axes.
double pictureToCanvas(QSize picture) {
    return std::max(double(canvasSizePx().width()) / picture.width(),
                    double(canvasSizePx().height()) / picture.height());
}

QRectF asRectF(const QRect& r) {
    return QRectF(r.left(), r.top(), r.width(), r.height());
}

// How a found set of boxes matches the known changes of a pair.
struct Match {
    int visible = 0;    // changes a player can see
    int found = 0;      // of those, covered by exactly one box that holds their plain core
    int falseBoxes = 0; // boxes that touch no change
    QStringList problems;
};

// A change counts as visible when it has a fair number of plainly changed pixels (at
// least a 4 x 4 canvas-pixel patch worth).
bool visible(const kvtest::Change& change, QSize picture) {
    const double perCanvasPixel = 1.0 / pictureToCanvas(picture);
    return change.plainPixels >= 16 * perCanvasPixel * perCanvasPixel;
}

Match match(const std::vector<kvtest::Change>& changes, const std::vector<RegionTwips>& boxes,
            QSize picture) {
    Match m;
    // Slack for tightness: the padding plus three canvas pixels, in picture pixels.
    const double slackX =
        (kFoundBoxPaddingPx + 3) * picture.width() / double(canvasSizePx().width());
    const double slackY =
        (kFoundBoxPaddingPx + 3) * picture.height() / double(canvasSizePx().height());
    std::vector<bool> used(boxes.size(), false);
    for (const kvtest::Change& change : changes) {
        const QRectF extent = asRectF(change.extent);
        std::vector<size_t> over;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (twipsToPicture(boxes[i].toRectF(), picture).intersects(extent)) {
                over.push_back(i);
                used[i] = true;
            }
        if (!visible(change, picture))
            continue;
        ++m.visible;
        const QString name = kvtest::editName(change.edit);
        if (over.size() != 1) {
            m.problems << QStringLiteral("%1: %2 boxes").arg(name).arg(over.size());
            continue;
        }
        const QRectF box = twipsToPicture(boxes[over[0]].toRectF(), picture);
        const QRectF core = asRectF(change.core);
        const QRectF outer = extent.adjusted(-slackX, -slackY, slackX, slackY);
        // The core must be inside, up to a pixel that the pressable area cut off.
        const QRectF pressable(
            0, 0, picture.width() * double(kPressableWidthTwips) / kCanvasWidthTwips,
            picture.height() * double(kPressableHeightTwips) / kCanvasHeightTwips);
        if (!box.adjusted(-1, -1, 1, 1).contains(core & pressable)) {
            const QRectF missed = core & pressable;
            m.problems << QStringLiteral("%1: box misses part of the change (by %2 %3 %4 %5)")
                              .arg(name)
                              .arg(box.left() - missed.left())
                              .arg(box.top() - missed.top())
                              .arg(missed.right() - box.right())
                              .arg(missed.bottom() - box.bottom());
            continue;
        }
        if (!outer.contains(box)) {
            const double sx = double(canvasSizePx().width()) / picture.width();
            const double sy = double(canvasSizePx().height()) / picture.height();
            m.problems << QStringLiteral("%1: box not tight (by %2 %3 %4 %5 canvas pixels)")
                              .arg(name)
                              .arg((extent.left() - box.left()) * sx, 0, 'f', 1)
                              .arg((extent.top() - box.top()) * sy, 0, 'f', 1)
                              .arg((box.right() - extent.right()) * sx, 0, 'f', 1)
                              .arg((box.bottom() - extent.bottom()) * sy, 0, 'f', 1);
            continue;
        }
        ++m.found;
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        if (!used[i]) {
            ++m.falseBoxes;
            const QRectF r = twipsToPicture(boxes[i].toRectF(), picture);
            m.problems << QStringLiteral("box over no change at %1,%2 %3x%4")
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height());
        }
    return m;
}

std::vector<RegionTwips> findInPair(const kvtest::PicturePair& pair, QSize* working = nullptr) {
    const QImage base = kvtest::decodeJpeg(pair.baseJpeg);
    const QImage altered = kvtest::decodeJpeg(pair.alteredJpeg);
    const QSize size = workingSize();
    if (working)
        *working = size;
    return findDifferences(base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                           altered.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool pressable(const RegionTwips& box) {
    return regionCanBePressed(Region{std::int16_t(box.left), std::int16_t(box.top),
                                     std::int16_t(box.width), std::int16_t(box.height)});
}

} // namespace

class TestDifferenceFinder : public QObject {
    Q_OBJECT
  private slots:
    // Every kind of edit at once, on pairs of several sizes: each visible change gets one
    // tight box, and no box lands where only noise differs.
    void everyKindOfEdit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("working size, seed 1") << QSize(898, 914) << 1u;
        QTest::newRow("working size, seed 2") << QSize(898, 914) << 2u;
        QTest::newRow("camera 4:3, shrunk") << QSize(1600, 1200) << 3u;
        QTest::newRow("smaller than the canvas") << QSize(420, 400) << 4u;
    }
    void everyKindOfEdit() {
        QFETCH(QSize, size);
        QFETCH(quint32, seed);
        const kvtest::PicturePair pair = kvtest::makePair(size, kvtest::allEdits(), seed);
        const std::vector<RegionTwips> boxes = findInPair(pair);
        const Match m = match(pair.changes, boxes, size);
        QVERIFY2(m.problems.isEmpty(), qPrintable(m.problems.join(QStringLiteral("; "))));
        QVERIFY(m.visible >= 9);
        for (const RegionTwips& box : boxes) {
            QVERIFY(box.width >= kMinimumBoxSideTwips && box.height >= kMinimumBoxSideTwips);
            QVERIFY(box.left + box.width <= kPressableWidthTwips);
            QVERIFY(box.top + box.height <= kPressableHeightTwips);
            QVERIFY(pressable(box));
            // Whole canvas pixels, as a hand-drawn box.
            QCOMPARE(std::fmod(box.left, float(kTwipsPerPixel)), 0.0f);
            QCOMPARE(std::fmod(box.width, float(kTwipsPerPixel)), 0.0f);
        }
    }

    // Over many pairs: the share of visible changes found and the false boxes per pair.
    void quality() {
        int visible = 0, found = 0, falseBoxes = 0;
        const int pairs = 12;
        for (quint32 seed = 100; seed < 100 + pairs; ++seed) {
            const kvtest::PicturePair pair =
                kvtest::makePair(QSize(1200, 900), kvtest::allEdits(), seed);
            const Match m = match(pair.changes, findInPair(pair), QSize(1200, 900));
            visible += m.visible;
            found += m.found;
            falseBoxes += m.falseBoxes;
            if (!m.problems.isEmpty())
                qInfo().noquote() << "seed" << seed << m.problems.join(QStringLiteral("; "));
        }
        qInfo("found %d of %d visible changes (%.1f %%), %.2f false boxes per pair", found, visible,
              100.0 * found / visible, double(falseBoxes) / pairs);
        QVERIFY(found >= 0.95 * visible);
        QVERIFY(falseBoxes <= pairs);
    }

    void threeChangesGiveThreeBoxes() {
        const kvtest::PicturePair pair =
            kvtest::makePair(QSize(898, 914), {Edit::Recoloured, Edit::Removed, Edit::Blob}, 7);
        const std::vector<RegionTwips> boxes = findInPair(pair);
        const Match m = match(pair.changes, boxes, QSize(898, 914));
        QVERIFY2(m.problems.isEmpty(), qPrintable(m.problems.join(QStringLiteral("; "))));
        QCOMPARE(boxes.size(), size_t(3));
    }

    // Only noise: the same picture, and the same picture saved again at quality 85.
    void noiseAloneGivesNoBox() {
        QRandomGenerator rng(11);
        const QImage scene = kvtest::randomScene(QSize(898, 914), rng);
        const QImage base = kvtest::decodeJpeg(kvtest::encodeJpeg(scene, 92));
        QVERIFY(findDifferences(base, base).empty());
        for (int quality : {85, 75}) {
            const QImage again = kvtest::decodeJpeg(kvtest::encodeJpeg(base, quality));
            const auto boxes = findDifferences(base, again);
            QVERIFY2(boxes.empty(),
                     qPrintable(
                         QStringLiteral("%1 boxes at quality %2").arg(boxes.size()).arg(quality)));
        }
    }

    // A base softened once and compared with several altered pictures gives each the boxes
    // the two pictures give (the painter compares its base with each round's altered picture).
    void aBaseSoftenedOnceGivesTheSameBoxes() {
        const QSize size = workingSize();
        const QImage base =
            kvtest::decodeJpeg(kvtest::makePair(size, kvtest::allEdits(), 5).baseJpeg);
        const kv::SoftenedBase softened(base);
        QCOMPARE(softened.size(), size);
        int boxes = 0;
        for (quint32 seed : {5u, 6u}) {
            // The same base with seed 5's changes, and with another's (a base of its own).
            const kvtest::PicturePair pair = kvtest::makePair(size, kvtest::allEdits(), seed);
            for (const QByteArray& jpeg : {pair.alteredJpeg, pair.baseJpeg}) {
                const QImage altered = kvtest::decodeJpeg(jpeg);
                const std::vector<RegionTwips> once = findDifferences(softened, altered);
                const std::vector<RegionTwips> both = findDifferences(base, altered);
                QCOMPARE(once.size(), both.size());
                for (size_t i = 0; i < once.size(); ++i) {
                    QCOMPARE(once[i].left, both[i].left);
                    QCOMPARE(once[i].top, both[i].top);
                    QCOMPARE(once[i].width, both[i].width);
                    QCOMPARE(once[i].height, both[i].height);
                }
                boxes += int(once.size());
            }
        }
        QVERIFY(boxes > 0);
        // Of another size, or made of nothing: no boxes, as from two pictures.
        QVERIFY(findDifferences(softened, base.scaled(size / 2)).empty());
        QVERIFY(findDifferences(kv::SoftenedBase(), base).empty());
        QVERIFY(findDifferences(kv::SoftenedBase(QImage()), base).empty());
    }

    void differentSizesGiveNoBox() {
        QImage a(898, 914, QImage::Format_RGB32), b(900, 914, QImage::Format_RGB32);
        a.fill(Qt::white);
        b.fill(Qt::black);
        QVERIFY(findDifferences(a, b).empty());
        QVERIFY(findDifferences(QImage(), QImage()).empty());
    }

    // Two changes apart stay two boxes; two that touch are one change.
    void nearChangesStayApart_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("expected");
        QTest::newRow("20 pixels apart") << 20 << 2;
        QTest::newRow("touching") << 0 << 1;
    }
    void nearChangesStayApart() {
        QFETCH(int, gap);
        QFETCH(int, expected);
        QImage base(898, 914, QImage::Format_RGB32);
        base.fill(QColor(90, 140, 200));
        QImage altered = base.copy();
        {
            QPainter painter(&altered);
            painter.fillRect(QRect(300, 300, 60, 60), QColor(230, 200, 40));
            painter.fillRect(QRect(360 + gap, 300, 60, 60), QColor(200, 40, 40));
        }
        altered = kvtest::decodeJpeg(kvtest::encodeJpeg(altered, 85));
        QCOMPARE(int(findDifferences(base, altered).size()), expected);
    }

    // Boxes stay pressable: a thin change gets a box of at least 3 x 3 pixels, a change
    // under the panel's frame gets none, one reaching under it is cut at the frame.
    void boxesStayPressable_data() {
        QTest::addColumn<QRect>("change"); // in canvas pixels, drawn on a working-size picture
        QTest::addColumn<bool>("boxed");
        QTest::addColumn<RegionTwips>("box");
        QTest::newRow("thin line")
            << QRect(100, 100, 1, 30) << true << RegionTwips{1455, 1455, 105, 540};
        QTest::newRow("under the right frame") << QRect(447, 200, 2, 40) << false << RegionTwips{};
        QTest::newRow("reaching under the right frame")
            << QRect(420, 200, 29, 40) << true << RegionTwips{6255, 2955, 420, 690};
        QTest::newRow("corner at the top left")
            << QRect(0, 0, 20, 20) << true << RegionTwips{0, 0, 345, 345};
    }
    void boxesStayPressable() {
        QFETCH(QRect, change);
        QFETCH(bool, boxed);
        QFETCH(RegionTwips, box);
        QImage base(workingSize(), QImage::Format_RGB32);
        base.fill(QColor(200, 200, 200));
        QImage altered = base.copy();
        QPainter(&altered).fillRect(QRect(change.topLeft() * 2, change.size() * 2),
                                    QColor(20, 20, 20));
        const auto boxes = findDifferences(base, altered);
        QCOMPARE(boxes.size(), size_t(boxed ? 1 : 0));
        if (boxed) {
            QCOMPARE(boxes[0], box);
            QVERIFY(pressable(boxes[0]));
        }
    }

    // The sets that ship with the game: their generator knows every change, and each set's
    // regions cover exactly those. Every region gets a box, every box lies close around
    // the change under one region, and no box lands elsewhere. A change made of parts far
    // apart (a sun's rays around an unchanged disc) may get a box per part.
    void bundledSets_data() {
        QTest::addColumn<QString>("name");
        const QStringList entries = listSets(QStringLiteral(KV_BUNDLED_SETS_DIR));
        QVERIFY(entries.size() >= 8);
        for (const QString& entry : entries)
            QTest::newRow(qPrintable(entry)) << setNameFromEntry(entry);
    }
    void bundledSets() {
        QFETCH(QString, name);
        const PuzzleSet set = puzzleSet(QStringLiteral(KV_BUNDLED_SETS_DIR), name);
        const auto count = toInt16(ReadProfileValue(QStringLiteral("bmp"), QStringLiteral("num"),
                                                    QString(), set.profilePath));
        QVERIFY(count && *count >= 10);
        std::vector<QRect> regions;
        for (int i = 0; i < *count; ++i) {
            const RegionFields f = parseRegionText(ReadProfileValue(
                QStringLiteral("bmp"), QString::number(i), QString(), set.profilePath));
            QVERIFY(f.complete());
            regions.emplace_back(*f.left, *f.top, *f.width, *f.height);
        }
        const PairDifferences found = findDifferencesInFiles(set.basePath, set.alteredPath);
        QCOMPARE(int(found.code()), int(PairProblem::None));
        const auto asRect = [](const RegionTwips& b) {
            return QRect(int(b.left), int(b.top), int(b.width), int(b.height));
        };
        // Three canvas pixels of room on top of the region's own margin.
        const int room = 3 * kTwipsPerPixel;
        std::vector<int> boxesOver(regions.size(), 0);
        for (const RegionTwips& b : found->boxes) {
            const QRect box = asRect(b);
            int regionsUnder = 0;
            for (size_t i = 0; i < regions.size(); ++i)
                if (box.intersects(regions[i])) {
                    ++regionsUnder;
                    ++boxesOver[i];
                    QVERIFY2(regions[i].adjusted(-room, -room, room, room).contains(box),
                             qPrintable(QStringLiteral("region %1 (%2,%3 %4x%5) box %6,%7 %8x%9")
                                            .arg(i)
                                            .arg(regions[i].x())
                                            .arg(regions[i].y())
                                            .arg(regions[i].width())
                                            .arg(regions[i].height())
                                            .arg(box.x())
                                            .arg(box.y())
                                            .arg(box.width())
                                            .arg(box.height())));
                }
            QVERIFY2(regionsUnder == 1, qPrintable(QStringLiteral("box %1,%2 over %3 regions")
                                                       .arg(box.x())
                                                       .arg(box.y())
                                                       .arg(regionsUnder)));
        }
        int split = 0;
        for (size_t i = 0; i < regions.size(); ++i) {
            QVERIFY2(boxesOver[i] >= 1, qPrintable(QStringLiteral("region %1 not found").arg(i)));
            split += boxesOver[i] > 1;
        }
        if (split > 0)
            qInfo("%d of %d changes came out in several boxes", split, int(regions.size()));
        // Most changes are one piece and come out as one box.
        QVERIFY(split * 4 <= int(regions.size()));
    }

    // The files of a pair: each problem named, a refused picture with the reason the game
    // gives, no boxes.
    void pairFiles_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("altered");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("reason"); // the start of faultReason, for a refused picture
        QTest::newRow("both fine") << "a.jpg"
                                   << "b.jpg" << int(PairProblem::None) << QString();
        QTest::newRow("no base chosen") << ""
                                        << "b.jpg" << int(PairProblem::BaseNotChosen) << QString();
        QTest::newRow("no altered chosen") << "a.jpg"
                                           << "" << int(PairProblem::AlteredNotChosen) << QString();
        QTest::newRow("base missing") << "gone.jpg"
                                      << "b.jpg" << int(PairProblem::BaseMissing) << QString();
        QTest::newRow("altered missing")
            << "a.jpg"
            << "gone.jpg" << int(PairProblem::AlteredMissing) << QString();
        QTest::newRow("base damaged")
            << "bad.jpg"
            << "b.jpg" << int(PairProblem::BaseUnreadable) << QStringLiteral("无法读取");
        QTest::newRow("altered damaged")
            << "a.jpg"
            << "bad.jpg" << int(PairProblem::AlteredUnreadable) << QStringLiteral("无法读取");
        // Told as too large, not as pictures of different sizes.
        QTest::newRow("base too large") << "bomb.jpg"
                                        << "b.jpg" << int(PairProblem::BaseUnreadable)
                                        << QStringLiteral("太大(40000×40000 像素");
        QTest::newRow("altered cut short")
            << "a.jpg"
            << "cut.jpg" << int(PairProblem::AlteredUnreadable) << QStringLiteral("不完整");
        QTest::newRow("sizes differ") << "a.jpg"
                                      << "wide.jpg" << int(PairProblem::SizesDiffer) << QString();
    }
    void pairFiles() {
        QFETCH(QString, base);
        QFETCH(QString, altered);
        QFETCH(int, problem);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const kvtest::PicturePair pair = kvtest::makePair(
            QSize(898, 914), {Edit::Added, Edit::Recoloured, Edit::Mirrored, Edit::Blob}, 5);
        QVERIFY(kvtest::writeAll(dir.filePath("a.jpg"), pair.baseJpeg));
        QVERIFY(kvtest::writeAll(dir.filePath("b.jpg"), pair.alteredJpeg));
        QVERIFY(kvtest::writeAll(dir.filePath("bad.jpg"), "not a picture at all"));
        QVERIFY(kvtest::writeJpeg(dir.filePath("wide.jpg"), {900, 914}, Qt::white));
        QVERIFY(kvtest::writeAll(dir.filePath("bomb.jpg"), kvtest::progressiveBomb()));
        QVERIFY(kvtest::writeAll(dir.filePath("cut.jpg"),
                                 pair.alteredJpeg.left(pair.alteredJpeg.size() / 2)));
        const auto path = [&](const QString& name) {
            return name.isEmpty() ? QString() : dir.filePath(name);
        };
        const PairDifferences found = findDifferencesInFiles(path(base), path(altered));
        QCOMPARE(int(found.code()), problem);
        if (found) {
            QCOMPARE(found->pictureSize, QSize(898, 914));
            QCOMPARE(found->boxes.size(), size_t(4));
            return;
        }
        const Failure<PairProblem>& failure = found.failure();
        if (!reason.isEmpty()) {
            const QString why = pictureFaultReason(pictureFailureFrom(failure.details));
            QVERIFY2(why.startsWith(reason), qPrintable(why));
        }
        if (failure.code == PairProblem::SizesDiffer)
            QCOMPARE(failure.details.mid(2), QStringList({"900", "914"}));
    }
};

KV_TEST_MAIN(TestDifferenceFinder)
#include "tst_differencefinder.moc"
