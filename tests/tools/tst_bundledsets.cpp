// Checks every puzzle set that ships with the game, through the store's own reader and by
// comparing the two pictures pixel by pixel.

#include "setfixture.h"
#include "store/canvas.h"
#include "store/numtext.h"
#include "store/profile.h"
#include "store/puzzlestore.h"
#include "testmain.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kv;

namespace {

// KV_BUNDLED_SETS_DIR is pasted into QStringLiteral, so the build has to define it as a quoted
// string literal.
const QString kSetsDir = QStringLiteral(KV_BUNDLED_SETS_DIR);

// Regions of a set as the game reads them; fails the test on any region that does not
// read completely.
QList<Region> readRegions(const PuzzleSet& set) {
    // The list comes back empty both when the count does not parse and when a region is
    // incomplete. No check is made in here, so a caller has to test the size of the result.
    QList<Region> regions;
    const auto count = toInt16(ReadProfileValue(QStringLiteral("bmp"), QStringLiteral("num"),
                                                QStringLiteral("10"), set.profilePath));
    if (!count)
        return regions;
    for (int i = 0; i < *count; ++i) {
        const RegionFields f = parseRegionText(ReadProfileValue(
            QStringLiteral("bmp"), QString::number(i), QString(), set.profilePath));
        // One incomplete region discards the regions already read as well. profile() then sees a
        // size that differs from the count, and pictures() sees fewer than its ten.
        if (!f.complete())
            return {};
        regions << f.region();
    }
    return regions;
}

// The two pictures averaged over blocks of kBlock x kBlock pixels; the largest channel
// difference per block. Averaging keeps a real change and drops most JPEG noise.
constexpr int kBlock = 4;
// Blocks are stored row by row: with 224 columns, block (3, 2) is value[451]. at() checks no
// bounds, so callers keep bx below columns and by below rows.
struct BlockDiff {
    int columns = 0, rows = 0;
    std::vector<int> value;
    int at(int bx, int by) const { return value[size_t(by) * columns + bx]; }
};
BlockDiff blockDifference(const QImage& a, const QImage& b) {
    BlockDiff d;
    // Whole blocks only. A picture 899 pixels wide gives 224 columns, and its last 3 pixel columns
    // are not compared.
    d.columns = a.width() / kBlock;
    d.rows = a.height() / kBlock;
    d.value.resize(size_t(d.columns) * d.rows);
    for (int by = 0; by < d.rows; ++by)
        for (int bx = 0; bx < d.columns; ++bx) {
            // The sums keep their sign until the block is finished, so differences of +8 and -8
            // cancel out, while an even shift of 40 over all 16 pixels still gives 40.
            int sum[3] = {0, 0, 0};
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                    const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                    sum[0] += qRed(pa) - qRed(pb);
                    sum[1] += qGreen(pa) - qGreen(pb);
                    sum[2] += qBlue(pa) - qBlue(pb);
                }
            int best = 0;
            // Integer division rounds down: a channel sum of 495 gives 30, which the test for more
            // than 30 in pictures() does not count.
            for (int s : sum)
                best = std::max(best, std::abs(s) / (kBlock * kBlock));
            d.value[size_t(by) * d.columns + bx] = best;
        }
    return d;
}

// One row per set, shared by profile() and pictures(). The row is labelled with the store entry
// and carries the set name taken from it. An empty folder would give no rows at all, which
// eightThemedSets() catches by asking for at least eight entries.
void addSetRows() {
    QTest::addColumn<QString>("name");
    for (const QString& entry : listSets(kSetsDir))
        QTest::newRow(qPrintable(entry)) << setNameFromEntry(entry);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class TestBundledSets : public QObject {
    Q_OBJECT
  private slots:
    // Eight is a lower bound, so adding a set does not break this. The file checks come before the
    // name check, so a missing picture is reported by its path.
    void eightThemedSets() {
        const QStringList entries = listSets(kSetsDir);
        QVERIFY2(entries.size() >= 8, qPrintable(entries.join(u' ')));
        for (const QString& entry : entries) {
            const PuzzleSet set = puzzleSet(kSetsDir, setNameFromEntry(entry));
            QVERIFY2(QFile::exists(set.basePath), qPrintable(set.basePath));
            QVERIFY2(QFile::exists(set.alteredPath), qPrintable(set.alteredPath));
            // Chinese names, as the game's own users would give them.
            QVERIFY(std::any_of(set.name.begin(), set.name.end(),
                                [](QChar c) { return c.script() == QChar::Script_Han; }));
        }
    }

    void profile_data() { addSetRows(); }
    void profile() {
        QFETCH(QString, name);
        const PuzzleSet set = puzzleSet(kSetsDir, name);
        const auto count = toInt16(ReadProfileValue(QStringLiteral("bmp"), QStringLiteral("num"),
                                                    QStringLiteral("0"), set.profilePath));
        // Must come before the count is dereferenced below: toInt16 gives back an empty value for
        // text it cannot read.
        QVERIFY(count);
        QVERIFY2(*count >= 12 && *count <= 16, qPrintable(QString::number(*count)));
        const QList<Region> regions = readRegions(set);
        // Also the check that every region was complete, since readRegions() returns an empty list
        // otherwise.
        QCOMPARE(regions.size(), *count);
        const QRect canvas(0, 0, kCanvasWidthTwips, kCanvasHeightTwips);
        for (int i = 0; i < regions.size(); ++i) {
            const QRect r(regions[i].left, regions[i].top, regions[i].width, regions[i].height);
            QVERIFY2(r.width() > 0 && r.height() > 0, qPrintable(QString::number(i)));
            QVERIFY2(canvas.contains(r), qPrintable(QString::number(i)));
            // Comparing with earlier regions only tests each pair once. Regions may touch: a QRect
            // at 0 with width 10 and one at 10 share no pixel, so they do not intersect.
            for (int j = 0; j < i; ++j) {
                const QRect other(regions[j].left, regions[j].top, regions[j].width,
                                  regions[j].height);
                QVERIFY2(!r.intersects(other),
                         qPrintable(QStringLiteral("%1 and %2").arg(j).arg(i)));
            }
        }

        // Laid out as the maker writes it: the region keys in order, then "num".
        QFile file(set.profilePath);
        // Opened without QIODevice::Text, so the carriage returns survive on every platform and
        // the CRLF line ends can be compared below.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.value(0), QByteArray("[bmp]\r"));
        for (int i = 0; i < *count; ++i)
            QVERIFY(lines.value(i + 1).startsWith(QByteArray::number(i) + '='));
        QCOMPARE(lines.value(*count + 1), QByteArray("num=") + QByteArray::number(*count) + '\r');
    }

    void pictures_data() { addSetRows(); }
    void pictures() {
        QFETCH(QString, name);
        const PuzzleSet set = puzzleSet(kSetsDir, name);
        const QImage base(set.basePath, "JPG");
        const QImage altered(set.alteredPath, "JPG");
        QVERIFY(!base.isNull() && !altered.isNull());
        // Has to hold before blockDifference() runs, because that takes its block counts from the
        // first picture and reads the same pixels from the second.
        QCOMPARE(altered.size(), base.size());
        // At least twice the size the panel shows them at.
        QVERIFY(base.width() >= 2 * canvasSizePx().width() &&
                base.height() >= 2 * canvasSizePx().height());

        const QList<Region> regions = readRegions(set);
        QVERIFY(regions.size() >= 10);
        const BlockDiff diff = blockDifference(base, altered);
        // One flag per block, set for each block that a region reaches, whether or not it changed
        // there. What stays false is the area that must match.
        std::vector<bool> touched(diff.value.size(), false);
        for (int i = 0; i < regions.size(); ++i) {
            const QRect px =
                twipsToPicture(regions[i].toRectF(), base.size(), PictureEdges::Outward).toRect();
            int strongest = 0, changed = 0;
            // QRect::bottom() is the last row inside the rectangle, hence <=. A region with top 10
            // and height 40 ends at 49 and covers block rows 2 to 12. The test against rows is
            // needed because a region may reach into the leftover pixels that belong to no block.
            for (int by = px.top() / kBlock; by <= px.bottom() / kBlock && by < diff.rows; ++by)
                for (int bx = px.left() / kBlock; bx <= px.right() / kBlock && bx < diff.columns;
                     ++bx) {
                    // A block that is only partly covered counts as touched too, so a change
                    // running up to the region's edge is not taken for a difference outside it.
                    touched[size_t(by) * diff.columns + bx] = true;
                    strongest = std::max(strongest, diff.at(bx, by));
                    // The comparison adds 1 or 0. Eight such blocks are 128 picture pixels.
                    changed += diff.at(bx, by) > 30;
                }
            // Visible: a plain change over a few blocks, not a stray pixel.
            QVERIFY2(strongest >= 50 && changed >= 8,
                     qPrintable(QStringLiteral("region %1: strongest %2, changed blocks %3")
                                    .arg(i)
                                    .arg(strongest)
                                    .arg(changed)));
        }
        // Outside every region only JPEG noise.
        int worst = 0;
        // Takes the maximum, not an average, so a single stray block outside the regions is enough
        // to fail.
        for (size_t i = 0; i < diff.value.size(); ++i)
            if (!touched[i])
                worst = std::max(worst, diff.value[i]);
        QVERIFY2(worst <= 12,
                 qPrintable(QStringLiteral("difference %1 outside the regions").arg(worst)));
    }
};

KV_TEST_MAIN(TestBundledSets)
#include "tst_bundledsets.moc"
