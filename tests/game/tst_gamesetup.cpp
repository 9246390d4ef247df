/*
 * Checks how a picture set, from files or from memory, becomes either a prepared set or a refusal
 * with a message for the player. The file tests write a good set into store_, in some cases damage
 * or rename it, and pass the profile's file name to prepareSet; the memory tests hand a PictureSet
 * to its other overload. Later tests deal a game from a prepared set and check how regions in
 * twips map to picture pixels. The file tests share store_, which is not emptied between them, so
 * each set there needs its own name.
 */
#include "bytenames.h"
#include "game/gamesetup.h"
#include "hostilepictures.h"
#include "setfixture.h"
#include "store/canvas.h"
#include "store/profile.h"
#include "testfiles.h"
#include "testmain.h"
#include "texts/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace kv;
using namespace kvtest;

namespace {

// What the player reads for a refused set (empty for an accepted one).
QString messageOf(const kv::SetupResult& r) {
    // The failure is read only when there is one, so this may be called on any result, as the
    // QVERIFY2 lines do before they know the outcome.
    return r ? QString() : kv::setupMessage(r.failure());
}

// The panel at its design size, and pictures at twice that.
const QSize kPanel = canvasSizePx();
// Because the source is larger than the panel, a prepared image of panel size proves that it was
// scaled, and naturalSize can be told apart from it.
const QSize kPictureSize = canvasSizePx() * 2;

} // namespace

class TestGameSetup : public QObject {
    Q_OBJECT
    QTemporaryDir store_;
    // Lies beside the store, not in it, to hold the real files behind links that lead out of the
    // store.
    QTemporaryDir outside_;
    // Numbers the rows of unplayableSets, giving each its own set name and its own file name in
    // outside_.
    int rows_ = 0;

    // Writes a good set of `count` regions named `name`; returns whether it was written.
    [[nodiscard]] bool writeGoodSet(const QString& name, int count = 10) {
        // The base is plain green and the altered copy is red inside the regions, so the two
        // differ just where the profile says. The profile gets the same regions and their count,
        // so the set agrees with itself until a test damages it.
        const QImage base = plainPicture(kPictureSize, Qt::darkGreen);
        const auto regions = rowOfRegions(count);
        return writeSet(store_.path(), name, base, alteredPicture(base, regions, Qt::red),
                        regionTexts(regions), QString::number(count));
    }

  private slots:
    // Runs once after the last test, before store_ is destroyed. windowsNamedSetPlays leaves names
    // that are not UTF-8, which may not survive a trip through QString, so the files are removed
    // by their raw bytes.
    void cleanupTestCase() { kvtest::removeFilesByBytes(store_.path()); }

    void goodSetPrepares() {
        QVERIFY(writeGoodSet("good"));
        // A set is named by its profile, ending included, as it would be listed from the folder.
        const SetupResult r = prepareSet(store_.path(), "good.dat", kPanel);
        QVERIFY2(r.ok(), qPrintable(messageOf(r)));
        QCOMPARE(r->regionCount, 10);
        QCOMPARE(int(r->regions.size()), 10);
        // The regions stay in canvas twips; only the pictures are scaled to the panel.
        QCOMPARE(r->regions[1], (Region{1080, 600, 600, 600}));
        QCOMPARE(r->base.image.size(), kPanel);
        // The size before scaling is kept because dealGame works out the picture scale from it.
        QCOMPARE(r->base.naturalSize, kPictureSize);
        QCOMPARE(r->altered.image.size(), kPanel);
    }

    void profileWithoutCountPlaysTenRegions() {
        const QImage base = plainPicture(kPictureSize, Qt::darkGreen);
        const auto regions = rowOfRegions(10);
        // An empty count is given in place of a number. The set must still play with ten regions,
        // the number written here.
        QVERIFY(writeSet(store_.path(), "nonum", base, alteredPicture(base, regions, Qt::red),
                         regionTexts(regions), QString()));
        const SetupResult r = prepareSet(store_.path(), "nonum.dat", kPanel);
        QVERIFY2(r.ok(), qPrintable(messageOf(r)));
        QCOMPARE(r->regionCount, 10);
    }

    void unplayableSets_data() {
        // The damage is either a keyword handled in unplayableSets or a key=value pair to be
        // written into the profile.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("words"); // part of the message
        QTest::newRow("base picture missing") << "no base"
                                              << "原始图片";
        QTest::newRow("altered picture missing") << "no altered"
                                                 << "找茬图片";
        QTest::newRow("base picture not a picture") << "text base"
                                                    << "原始图片";
        QTest::newRow("altered picture empty") << "empty altered"
                                               << "找茬图片";
        // The file claims 1600 million pixels, so it has to be refused by its stated size before
        // memory for them is asked for. The message repeats the claimed size.
        QTest::newRow("base picture claims 40000 x 40000") << "bomb base"
                                                           << "-1.jpg 太大(40000×40000 像素";
        QTest::newRow("altered picture cut short") << "cut altered"
                                                   << "-2.jpg 不完整";
        QTest::newRow("num not a number") << "num=abc"
                                          << "不是有效的数字";
        // 4 and -2 are readable numbers and fail the minimum of five, while abc and 40000 are not
        // accepted as numbers at all; 40000 is above the 16-bit maximum of 32767.
        QTest::newRow("num below five") << "num=4"
                                        << "至少需要 5 处";
        QTest::newRow("num negative") << "num=-2"
                                      << "至少需要 5 处";
        QTest::newRow("num too large") << "num=40000"
                                       << "不是有效的数字";
        // The good set has keys 0 to 9. A count of 11 also asks for key 10, and the message names
        // the region by that zero-based key.
        QTest::newRow("region key missing") << "num=11"
                                            << "第 10 处";
        QTest::newRow("region with three numbers") << "3=1,2,3"
                                                   << "第 3 处";
        // Four readable numbers are not enough: a region must have a positive width and height, or
        // no press could ever fall inside it.
        QTest::newRow("region with zero width") << "4=100,100,0,100"
                                                << "第 4 处";
        QTest::newRow("region with negative height") << "0=100,100,100,-5"
                                                     << "第 0 处";
        QTest::newRow("region not numbers") << "2=a,b,c,d"
                                            << "第 2 处";
        QTest::newRow("profile gone") << "no profile"
                                      << "找不到";
        QTest::newRow("profile of 4 MB and more") << "huge profile"
                                                  << "超过 4 MB";
        // The two links are refused with different words: a profile outside the store is reported
        // as not found, a picture as lying outside the picture folder.
        QTest::newRow("profile a link out of the store") << "profile out"
                                                         << "找不到";
        QTest::newRow("base picture a link out of the store") << "base out"
                                                              << "图库文件夹之外";
    }
    void unplayableSets() {
        QFETCH(QString, damage);
        QFETCH(QString, words);
        // A fresh set for every row.
        const QString name = QStringLiteral("坏的") + QString::number(++rows_);
        // The set is good at first, so the single damage done below is the only reason for a
        // refusal.
        QVERIFY(writeGoodSet(name));
        const PuzzleSet files = puzzleSet(store_.path(), name);
        if (damage == "no base")
            QFile::remove(files.basePath);
        else if (damage == "no altered")
            QFile::remove(files.alteredPath);
        else if (damage == "text base")
            QVERIFY(writeAll(files.basePath, "this is not a picture"));
        else if (damage == "empty altered")
            QVERIFY(writeAll(files.alteredPath, {}));
        else if (damage == "bomb base")
            QVERIFY(writeAll(files.basePath, progressiveBomb()));
        else if (damage == "cut altered") {
            // Cutting 100 bytes off the end keeps the header and its size readable, so the loss
            // shows only when the picture data is decoded.
            QFile f(files.alteredPath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() - 100));
        } else if (damage == "no profile")
            QFile::remove(files.profilePath);
        else if (damage == "huge profile")
            QVERIFY(writeAll(files.profilePath,
                             readAll(files.profilePath) + QByteArray(kProfileMaxBytes, '\n')));
        else if (damage == "profile out" || damage == "base out") {
            // The same file, moved out of the store, with a link to it left in its place.
            const QString path = damage == "base out" ? files.basePath : files.profilePath;
            // The row number is unused in outside_, so the rename cannot meet a file left by
            // another row.
            const QString moved = outside_.filePath(QString::number(rows_));
            QVERIFY(QFile::rename(path, moved));
            // The link's target is a whole, valid file, so only its place outside the store can be
            // the reason for the refusal.
            QVERIFY(QFile::link(moved, path));
        } else {
            // For example "4=100,100,0,100" gives key 4 and value 100,100,0,100. Any damage not
            // named above lands here, so it must contain an equals sign or the second part does
            // not exist.
            const auto kv = damage.split('=');
            QVERIFY(WriteProfileValue("bmp", kv[0], kv[1], files.profilePath));
        }
        const SetupResult r = prepareSet(store_.path(), name + ".dat", kPanel);
        QVERIFY(!r.ok());
        // The message must name the set as well as the trouble, so that the player knows which one
        // to mend.
        QVERIFY2(messageOf(r).contains(name), qPrintable(messageOf(r)));
        QVERIFY2(messageOf(r).contains(words), qPrintable(messageOf(r)));
    }

    // A set unpacked from a Windows zip, its names in code page 936, plays by its
    // decoded name; a link to a set file inside the store is followed.
    void windowsNamedSetPlays() {
        // Written under an ASCII name first, since the helper takes a QString and could not be
        // given the raw bytes; the files are renamed below.
        QVERIFY(writeGoodSet("gb"));
        // From here on paths are byte strings for the system calls, because QFile would encode a
        // QString name and not produce these bytes.
        const QByteArray folder = QFile::encodeName(store_.path()) + '/';
        const QByteArray gbName("\xb2\xe2\xca\xd4"); // 测试
        for (const char* ending : {".dat", "-1.jpg", "-2.jpg"})
            QCOMPARE(::rename((folder + "gb" + ending).constData(),
                              (folder + gbName + ending).constData()),
                     0);
        // The link targets have no folder part, so they are resolved from the folder that holds
        // the links and stay inside the store.
        for (const char* ending : {".dat", "-1.jpg", "-2.jpg"})
            QCOMPARE(
                ::symlink((gbName + ending).constData(), (folder + "alias" + ending).constData()),
                0);
        // The first entry must be matched to the bytes on disk by decoding them; the second has a
        // plain name but leads to a file with such bytes.
        for (const QString& entry : {QStringLiteral("测试.dat"), QStringLiteral("alias.dat")}) {
            const SetupResult r = prepareSet(store_.path(), entry, kPanel);
            QVERIFY2(r.ok(), qPrintable(messageOf(r)));
            QCOMPARE(r->regionCount, 10);
            QCOMPARE(r->base.naturalSize, kPictureSize);
        }
    }

    // Notepad's "UTF-8" puts a byte order mark before the section.
    void profileWithByteOrderMarkPlays() {
        QVERIFY(writeGoodSet("bom"));
        const QString profile = puzzleSet(store_.path(), "bom").profilePath;
        // The old contents are read in full before writeAll replaces the file. If the three mark
        // bytes were taken as text, the first line would no longer begin with the section's
        // bracket.
        QVERIFY(writeAll(profile, "\xEF\xBB\xBF" + readAll(profile)));
        const SetupResult r = prepareSet(store_.path(), "bom.dat", kPanel);
        QVERIFY2(r.ok(), qPrintable(messageOf(r)));
        QCOMPARE(r->regionCount, 10);
    }

    void decodesToThePanelSize() {
        const QString path = store_.filePath("big.jpg");
        QVERIFY(plainPicture(QSize(4000, 3000), Qt::blue).save(path, "JPG", 90));
        // The target has other proportions than 4000 x 3000, and the result must have exactly the
        // target size: the picture is stretched, not fitted with its own proportions.
        const auto picture = decodeForPanel(path, kPictureSize);
        QVERIFY2(picture, qPrintable(picture ? QString() : pictureFaultReason(picture.failure())));
        QCOMPARE(picture->image.size(), kPictureSize);
        QCOMPARE(picture->naturalSize, QSize(4000, 3000));
        const QColor c = picture->image.pixelColor(400, 400);
        // JPEG loses a little colour, so blue is tested with a margin and not for an exact value.
        QVERIFY(c.blue() > 240 && c.red() < 15 && c.green() < 15);
    }

    // A set held in memory goes through the same checks as a set of files.
    void setInMemoryPrepares() {
        const QImage base = plainPicture(kPictureSize, Qt::darkGreen);
        // The same row of regions as in the files, narrowed to the 16-bit fields of Region, so the
        // prepared set can be compared with it directly.
        std::vector<Region> regions;
        for (const QRect& r : rowOfRegions(10))
            regions.push_back(Region{std::int16_t(r.x()), std::int16_t(r.y()),
                                     std::int16_t(r.width()), std::int16_t(r.height())});
        const PictureSet pictures{QStringLiteral("新图"), base,
                                  alteredPicture(base, rowOfRegions(10), Qt::red), regions};
        const SetupResult r = prepareSet(pictures, kPanel);
        QVERIFY2(r.ok(), qPrintable(messageOf(r)));
        QCOMPARE(r->regionCount, 10);
        QCOMPARE(r->regions, regions);
        QCOMPARE(r->base.image.size(), kPanel);
        QCOMPARE(r->base.naturalSize, kPictureSize);
        QCOMPARE(r->altered.image.size(), kPanel);
        // The altered picture's mark survives the stretch to the panel.
        const QPointF corner = twipsToPicture(regions[0].toRectF(), kPanel).topLeft();
        // Five pixels in from the corner the sample is clear of the edge, where scaling may blend
        // red with the green around it.
        const QColor mark = r->altered.image.pixelColor(int(corner.x()) + 5, int(corner.y()) + 5);
        QVERIFY(mark.red() > 200 && mark.green() < 60);
        // Nothing was read from disk, so the prepared set must carry no path that later code could
        // take for a file.
        QVERIFY(r->files.basePath.isEmpty());
    }

    void unplayableSetsInMemory_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("words"); // part of the message
        QTest::newRow("four regions") << "four"
                                      << "至少需要 5 处";
        // The test moves the region's left edge to 7000 twips, past the canvas width of 6735,
        // though its size remains valid.
        QTest::newRow("region outside the canvas") << "outside"
                                                   << "第 3 处";
        QTest::newRow("region of zero width") << "thin"
                                              << "第 0 处";
        QTest::newRow("no base picture") << "no base"
                                         << "原始图片";
        QTest::newRow("no altered picture") << "no altered"
                                            << "找茬图片";
    }
    void unplayableSetsInMemory() {
        QFETCH(QString, damage);
        QFETCH(QString, words);
        const QImage base = plainPicture(kPictureSize, Qt::darkGreen);
        // One picture serves as both. The words checked at the end tie each refusal to the damage
        // made, not to the pictures being alike.
        PictureSet pictures{QStringLiteral("新图"), base, base, {}};
        // Only the "four" row changes the number of regions; with ten, the indexes 3 and 0 changed
        // below exist.
        for (const QRect& r : rowOfRegions(damage == "four" ? 4 : 10))
            pictures.regions.push_back(Region{std::int16_t(r.x()), std::int16_t(r.y()),
                                              std::int16_t(r.width()), std::int16_t(r.height())});
        if (damage == "outside")
            pictures.regions[3].left = 7000;
        else if (damage == "thin")
            pictures.regions[0].width = 0;
        else if (damage == "no base")
            pictures.base = QImage();
        else if (damage == "no altered")
            pictures.altered = QImage();
        const SetupResult r = prepareSet(pictures, kPanel);
        QVERIFY(!r.ok());
        QVERIFY2(messageOf(r).contains(QStringLiteral("新图")), qPrintable(messageOf(r)));
        QVERIFY2(messageOf(r).contains(words), qPrintable(messageOf(r)));
    }

    void dealsFiveRegionsOfTheSet() {
        // Twelve regions for a game of five, so the deal has to choose and the picked indexes can
        // differ from the slots they fill.
        QVERIFY(writeGoodSet("deal", 12));
        const SetupResult r = prepareSet(store_.path(), "deal.dat", kPanel);
        QVERIFY(r.ok());
        GameState state;
        RandomSource random([t = std::uint64_t(0)]() mutable { return t++; });
        dealGame(state, *r, random);
        // The count in the state is that of the whole set, the range of the draw, and not the five
        // dealt.
        QCOMPARE(state.regionCount, 12);
        // The scale is the picture's natural width in twips over the canvas width, so it must come
        // from naturalSize and not from the image already reduced to the panel.
        QCOMPARE(state.scaleX,
                 float(kPictureSize.width() * double(kTwipsPerPixel) / kCanvasWidthTwips));
        QCOMPARE(state.scaleY,
                 float(kPictureSize.height() * double(kTwipsPerPixel) / kCanvasHeightTwips));
        for (int i = 0; i < 5; ++i) {
            // Slot i holds the region with index picked[i]; if picked were 7, 2 and so on, slot 0
            // would hold region 7. The at call throws if an index is outside the set.
            const Region& want = r->regions.at(state.picked[i]);
            QCOMPARE(state.regionLeft[i], want.left);
            QCOMPARE(state.regionTop[i], want.top);
            QCOMPARE(state.regionWidth[i], want.width);
            QCOMPARE(state.regionHeight[i], want.height);
        }
    }

    void regionMapsProportionallyOntoEachPicture() {
        GameState state;
        // Integer division: half of 6735 is 3367, the number that returns in the expected left
        // edge.
        state.regionLeft[0] = kCanvasWidthTwips / 2;
        state.regionTop[0] = 0;
        state.regionWidth[0] = 1347;
        state.regionHeight[0] = kCanvasHeightTwips;
        // 1347 pixels over 6735 twips is 0.2 pixels a twip, so the width of 1347 twips becomes
        // 269.4. The result keeps its fraction, as rounding here would shift the paste against the
        // picture.
        const QRectF big = pictureRectForRegion(QImage(1347, 1371, QImage::Format_RGB32), state, 0);
        QCOMPARE(big, QRectF(1347.0 * 3367 / kCanvasWidthTwips, 0, 269.4, 1371));
    }

    // A zoomed view decodes only part of the altered picture: each region is pasted from
    // that part as far as it covers the region, and not at all when it misses it.
    void pastesComeFromThePartDecoded() {
        GameState state;
        // In order: wholly inside the part, before it, across its far edge, beyond it, and
        // touching its near edge at 1000 without covering anything.
        const QRect regions[kDifferencesPerGame] = {{1500, 1500, 500, 500},
                                                    {0, 0, 500, 500},
                                                    {2800, 2800, 400, 400},
                                                    {5000, 100, 300, 300},
                                                    {900, 900, 100, 100}};
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            state.regionLeft[i] = std::int16_t(regions[i].x());
            state.regionTop[i] = std::int16_t(regions[i].y());
            state.regionWidth[i] = std::int16_t(regions[i].width());
            state.regionHeight[i] = std::int16_t(regions[i].height());
        }
        // 400 x 400 pixels over canvas twips 1000 .. 3000 both ways: 0.2 pixels a twip.
        const std::vector<RegionPaste> pastes =
            regionPastes(state, QSize(400, 400), QRectF(1000, 1000, 2000, 2000));
        // Regions 1, 3 and 4 give no entry at all, so the position in this list is not the region
        // index.
        QCOMPARE(pastes.size(), size_t(2));
        QCOMPARE(pastes[0].twips, QRectF(1500, 1500, 500, 500));
        // The source is counted from the part's own corner: (1500 - 1000) * 0.2 = 100, and 500
        // twips make 100 pixels.
        QCOMPARE(pastes[0].source, QRectF(100, 100, 100, 100));
        // The region runs to 3200 but the part ends at 3000, so 200 twips are left. The source is
        // cut to match, starting at (2800 - 1000) * 0.2 = 360 and 40 pixels wide; cutting only one
        // of the two would stretch the paste.
        QCOMPARE(pastes[1].twips, QRectF(2800, 2800, 200, 200));
        QCOMPARE(pastes[1].source, QRectF(360, 360, 40, 40));
        // The whole canvas: every region, as pictureRectForRegion maps it.
        const std::vector<RegionPaste> whole = regionPastes(state, QSize(449, 457));
        QCOMPARE(whole.size(), size_t(kDifferencesPerGame));
        // Only rectangles are compared, so the pixels are left unset. The size must equal the one
        // given to regionPastes, or the two mappings would have different scales.
        const QImage picture(449, 457, QImage::Format_RGB32);
        // With nothing left out, the list follows the region order and can be compared index by
        // index.
        for (int i = 0; i < kDifferencesPerGame; ++i)
            QCOMPARE(whole[size_t(i)].source, pictureRectForRegion(picture, state, i));
    }
};

KV_TEST_MAIN(TestGameSetup)
#include "tst_gamesetup.moc"
