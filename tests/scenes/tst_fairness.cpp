// Puzzles drawn for play, a few hundred seeds per level, judged on their pictures as the
// game shows them: every box holds a change a player can see, nothing changes outside the
// boxes, the boxes lie inside the canvas and apart, at least ten of them. And the levels
// differ as promised: bigger changes at the easy level, smaller at the hard one.

#include "scenes/generator.h"

#include "setfixture.h"
#include "store/canvas.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kv;
using namespace kv::scenes;

namespace {

constexpr int kSeedsPerLevel = 200;

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QRgb at(const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// The largest channel difference of the two pictures averaged over a 4 x 4 block.
int blockDifference(const QImage& a, const QImage& b, int bx, int by) {
    int sum[3] = {0, 0, 0};
    for (int y = by * 4; y < by * 4 + 4; ++y)
        for (int x = bx * 4; x < bx * 4 + 4; ++x) {
            const QRgb pa = at(a, x, y), pb = at(b, x, y);
            sum[0] += qRed(pa) - qRed(pb);
            sum[1] += qGreen(pa) - qGreen(pb);
            sum[2] += qBlue(pa) - qBlue(pb);
        }
    int best = 0;
    for (int s : sum)
        best = std::max(best, std::abs(s) / 16);
    return best;
}

struct Measure {
    int plainPixels = 0; // pixels in the box changed by more than 40
    int boxArea = 0;     // the box in square twips
};

double mean(const std::vector<Measure>& measures, int Measure::*field) {
    double total = 0;
    for (const Measure& m : measures)
        total += m.*field;
    return measures.empty() ? 0 : total / double(measures.size());
}

// Judges one puzzle; returns an empty text when it is fair, else what is wrong. Adds what
// each box holds to `measures`.
QString judge(const GeneratedScene& scene, std::vector<Measure>& measures) {
    const QImage& a = scene.basePicture;
    const QImage& b = scene.alteredPicture;
    if (a.isNull() || a.size() != b.size() || a.width() < kPictureWidth ||
        a.height() < kPictureHeight || a.format() != QImage::Format_RGB32 ||
        b.format() != QImage::Format_RGB32)
        return QStringLiteral("pictures missing or of the wrong size or format");
    const std::vector<Region> regions = scene.regions();
    if (regions.size() < 10)
        return QStringLiteral("only %1 regions").arg(regions.size());

    const QRect canvas(0, 0, kCanvasWidthTwips, kCanvasHeightTwips);
    std::vector<bool> inside(size_t(a.width()) * a.height(), false);
    for (size_t i = 0; i < regions.size(); ++i) {
        const QRect r(regions[i].left, regions[i].top, regions[i].width, regions[i].height);
        if (r.width() <= 0 || r.height() <= 0 || !canvas.contains(r))
            return QStringLiteral("region %1 is not inside the canvas").arg(i);
        for (size_t j = 0; j < i; ++j) {
            const QRect other(regions[j].left, regions[j].top, regions[j].width, regions[j].height);
            if (r.intersects(other))
                return QStringLiteral("regions %1 and %2 overlap").arg(j).arg(i);
        }

        const QRect px =
            twipsToPicture(regions[i].toRectF(), a.size(), PictureEdges::Outward).toRect();
        Measure m;
        m.boxArea = r.width() * r.height();
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                inside[size_t(y) * a.width() + x] = true;
                m.plainPixels += channelDifference(at(a, x, y), at(b, x, y)) > 40;
            }
        int strongest = 0, changedBlocks = 0;
        for (int by = px.top() / 4; by <= px.bottom() / 4 && by < a.height() / 4; ++by)
            for (int bx = px.left() / 4; bx <= px.right() / 4 && bx < a.width() / 4; ++bx) {
                const int d = blockDifference(a, b, bx, by);
                strongest = std::max(strongest, d);
                changedBlocks += d > 30;
            }
        if (m.plainPixels < 30 || strongest < 50 || changedBlocks < 8)
            return QStringLiteral("region %1 is too faint: %2 pixels, strongest block %3, "
                                  "%4 changed blocks")
                .arg(i)
                .arg(m.plainPixels)
                .arg(strongest)
                .arg(changedBlocks);
        measures.push_back(m);
    }
    // Outside the boxes at most the faint rim of an antialiased edge may differ, never a
    // change a player could see.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!inside[size_t(y) * a.width() + x]) {
                const int d = channelDifference(at(a, x, y), at(b, x, y));
                if (d > 16)
                    return QStringLiteral("changed by %1 outside the boxes at %2,%3")
                        .arg(d)
                        .arg(x)
                        .arg(y);
            }
    return {};
}

} // namespace

class TestFairness : public QObject {
    Q_OBJECT
  private slots:
    void everyPuzzleIsFair_data() {
        QTest::addColumn<Level>("level");
        QTest::addColumn<quint32>("firstSeed");
        QTest::newRow("easy") << Level::Easy << quint32(1000);
        QTest::newRow("normal") << Level::Normal << quint32(5000);
        QTest::newRow("hard") << Level::Hard << quint32(9000);
    }
    void everyPuzzleIsFair() {
        QFETCH(Level, level);
        QFETCH(quint32, firstSeed);
        std::vector<Measure> measures;
        int retried = 0;
        for (quint32 seed = firstSeed; seed < firstSeed + kSeedsPerLevel; ++seed) {
            QString error;
            const auto scene = drawPuzzle(level, seed, &error);
            QVERIFY2(scene, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(error)));
            QCOMPARE(scene->level, level);
            retried += scene->seed != seed;
            const QString why = judge(*scene, measures);
            QVERIFY2(why.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2").arg(scene->seed).arg(why)));
        }
        // A seed now and then gives way to the next one; most draw a puzzle at once.
        QVERIFY2(retried < kSeedsPerLevel / 4, qPrintable(QString::number(retried)));
    }

    // Changes are bigger at the easy level and smaller at the hard one, box by box on
    // average over a few dozen puzzles of every theme.
    void levelsDiffer() {
        constexpr quint32 kSeeds = 24;
        double plain[3], area[3];
        for (Level level : kLevels) {
            std::vector<Measure> measures;
            for (quint32 seed = 20000; seed < 20000 + kSeeds; ++seed) {
                QString error;
                const auto scene = drawPuzzle(level, seed, &error);
                QVERIFY2(scene, qPrintable(error));
                QVERIFY(judge(*scene, measures).isEmpty());
            }
            plain[int(level)] = mean(measures, &Measure::plainPixels);
            area[int(level)] = mean(measures, &Measure::boxArea);
            qInfo("%s: %.0f plainly changed pixels and %.0f square twips per box",
                  qPrintable(levelName(level)), plain[int(level)], area[int(level)]);
        }
        const int easy = int(Level::Easy), normal = int(Level::Normal), hard = int(Level::Hard);
        QVERIFY(plain[easy] > 1.5 * plain[normal]);
        QVERIFY(plain[normal] > 1.5 * plain[hard]);
        QVERIFY(area[easy] > area[normal]);
        QVERIFY(area[normal] > area[hard]);
    }
};

KV_TEST_MAIN(TestFairness)
#include "tst_fairness.moc"
