// Puzzles from the player's photos, without windows: the folders searched, the search with
// its bounds (depth, count, entries, time, link loops), the size check from the header, the
// choice that never takes the last photo again, refused photos skipped, and the supply that
// makes puzzles on a worker thread.

#include "game/photosource.h"
#include "store/canvas.h"
#include "testfiles.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace kv;
using namespace kvtest;

Q_DECLARE_METATYPE(kv::PhotoSearchLimits)

namespace {

QByteArray encoded(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture file of `size` at `path` (JPEG or PNG by its ending), its folder made.
[[nodiscard]] bool writePhoto(const QString& path, QSize size) {
    return writeAllMakingFolder(
        path,
        encoded(size, path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "JPEG"));
}

// A JPEG whose frame header comes after `metadata` bytes of application segments (as a
// camera's data and colour profile put it), beyond the first read.
QByteArray jpegAfterMetadata(QSize size, int metadata) {
    const QByteArray plain = encoded(size, "JPEG");
    QByteArray segments;
    while (metadata > 0) {
        const int content = std::min(metadata, 65533);
        segments += QByteArray("\xFF\xE1", 2);
        segments += char((content + 2) >> 8);
        segments += char((content + 2) & 0xFF);
        segments += QByteArray(content, 'x');
        metadata -= content;
    }
    return plain.left(2) + segments + plain.mid(2);
}

// A painter that accepts every photo except those named in `refused`, counting its calls.
struct FakePainter {
    QStringList refused;
    std::shared_ptr<std::atomic_int> calls = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
    std::shared_ptr<QStringList> tried = std::make_shared<QStringList>();

    PhotoPainter painter() const {
        return [*this](const QString& path, scenes::Level, quint32, QString&) {
            ++*calls;
            {
                const QMutexLocker lock(mutex.get());
                *tried << path;
            }
            PhotoPuzzle puzzle;
            if (refused.contains(QFileInfo(path).fileName())) {
                puzzle.problem = PhotoProblem::TooPlain;
                return std::optional<PhotoPuzzle>(puzzle);
            }
            puzzle.base = QImage(449, 457, QImage::Format_RGB32);
            puzzle.base.fill(Qt::white);
            puzzle.altered = puzzle.base;
            for (int i = 0; i < 10; ++i)
                puzzle.boxes.push_back(RegionTwips{float(300 + 600 * i), 300, 500, 500});
            return std::optional<PhotoPuzzle>(puzzle);
        };
    }
};

QStringList names(const QStringList& paths) {
    QStringList list;
    for (const QString& path : paths)
        list << QFileInfo(path).fileName();
    list.sort();
    return list;
}

} // namespace

class TestPhotoSource : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString tree_; // the search tree below

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A pictures folder as a player keeps it: photos, pictures too small, files that only
        // look like pictures, hidden things, deep folders and a link back up.
        tree_ = dir_.filePath(QStringLiteral("Pictures"));
        const QDir t(tree_);
        QVERIFY(writePhoto(t.filePath("holiday.jpg"), QSize(1000, 800)));
        QVERIFY(writePhoto(t.filePath("PORTRAIT.PNG"), QSize(600, 900)));
        QVERIFY(writePhoto(t.filePath("icon.png"), QSize(64, 64)));
        QVERIFY(writePhoto(t.filePath("screen.jpg"), QSize(799, 600)));
        QVERIFY(writePhoto(t.filePath("wide.jpeg"), QSize(1200, 599)));
        QVERIFY(writeAll(t.filePath("notes.jpg"), "not a picture at all"));
        QVERIFY(writeAll(t.filePath("readme.txt"), "photos of the trip"));
        QVERIFY(writePhoto(t.filePath("photo.bmp"), QSize(1000, 800)));
        QVERIFY(writePhoto(t.filePath(".hidden/secret.jpg"), QSize(1000, 800)));
        QVERIFY(writePhoto(t.filePath("2024/summer/beach.jpg"), QSize(1024, 768)));
        QVERIFY(writePhoto(t.filePath("a/b/c/d/level4.jpg"), QSize(1024, 768)));
        QVERIFY(writePhoto(t.filePath("a/b/c/d/e/level5.jpg"), QSize(1024, 768)));
        QVERIFY(QFile::link(tree_, t.filePath("2024/loop")));
        QVERIFY(QFile::link(t.filePath("holiday.jpg"), t.filePath("same-holiday.jpg")));
    }

    // The pictures folder first, then the wallpapers of each data folder of the system.
    void foldersSearched() {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QStringList folders = photoFolders();
        QVERIFY(!folders.isEmpty());
        QCOMPARE(folders.first(), pictures);
        QCOMPARE(picturesFolder(), pictures);
        for (const QString& data :
             QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            QVERIFY(folders.contains(QDir(data).filePath("backgrounds")));
            QVERIFY(folders.contains(QDir(data).filePath("wallpapers")));
        }
    }

    // Only JPEG and PNG files of at least 800 x 600 (either way round), within four folder
    // levels, each once; the link loop ends.
    void searchFindsPhotosOnly() {
        const PhotoSearch search = findPhotos({tree_});
        QCOMPARE(names(search.photos),
                 QStringList({"PORTRAIT.PNG", "beach.jpg", "holiday.jpg", "level4.jpg"}));
        QVERIFY(!search.cut);
        // Nearest first: the folder's own photos before those in its sub-folders.
        QVERIFY(QFileInfo(search.photos.last()).fileName() == "level4.jpg");
        // A folder missing or listed twice changes nothing.
        const PhotoSearch twice =
            findPhotos({tree_, dir_.filePath("missing"), tree_ + QStringLiteral("/2024/loop")});
        QCOMPARE(names(twice.photos), names(search.photos));
    }

    // Each bound ends the search early, keeping what was found.
    void searchBounds_data() {
        QTest::addColumn<PhotoSearchLimits>("limits");
        QTest::addColumn<int>("most");
        QTest::addColumn<QStringList>("mustFind");
        QTest::newRow("depth 0") << PhotoSearchLimits{0, 1000, 20000, 60000} << 2
                                 << QStringList{"PORTRAIT.PNG", "holiday.jpg"};
        QTest::newRow("depth 2") << PhotoSearchLimits{2, 1000, 20000, 60000} << 3
                                 << QStringList{"PORTRAIT.PNG", "beach.jpg", "holiday.jpg"};
        QTest::newRow("one photo") << PhotoSearchLimits{4, 1, 20000, 60000} << 1 << QStringList{};
        QTest::newRow("three entries")
            << PhotoSearchLimits{4, 1000, 3, 60000} << 2 << QStringList{};
        QTest::newRow("no time") << PhotoSearchLimits{4, 1000, 20000, 0} << 0 << QStringList{};
    }
    void searchBounds() {
        QFETCH(PhotoSearchLimits, limits);
        QFETCH(int, most);
        QFETCH(QStringList, mustFind);
        const PhotoSearch search = findPhotos({tree_}, limits);
        QVERIFY(search.photos.size() <= most);
        const QStringList found = names(search.photos);
        for (const QString& name : mustFind)
            QVERIFY2(found.contains(name), qPrintable(found.join(u' ')));
        const bool bounded = limits.depth >= 4;
        QCOMPARE(search.cut, bounded);
    }

    // A folder of many files is looked at only as far as the entry bound allows, and a
    // search cancelled from another thread stops at once.
    void largeFolderAndCancelling() {
        QTemporaryDir many;
        for (int i = 0; i < 3000; ++i)
            QVERIFY(touch(many.filePath(QStringLiteral("file%1.jpg").arg(i))));
        QVERIFY(writePhoto(many.filePath("zz-real.jpg"), QSize(1000, 800)));
        const PhotoSearch bounded =
            findPhotos({many.path()}, PhotoSearchLimits{4, 1000, 100, 60000});
        QVERIFY(bounded.cut);
        QVERIFY(bounded.photos.size() <= 1);
        const std::atomic_bool cancelled = true;
        const PhotoSearch stopped = findPhotos({many.path()}, {}, &cancelled);
        QVERIFY(stopped.cut);
        QVERIFY(stopped.photos.isEmpty());
    }

    void sizeFromHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg") << encoded(QSize(1000, 800), "JPEG") << QSize(1000, 800);
        QTest::newRow("png") << encoded(QSize(640, 1280), "PNG") << QSize(640, 1280);
        QTest::newRow("jpeg after 200 KB of metadata")
            << jpegAfterMetadata(QSize(1024, 768), 200 * 1024) << QSize(1024, 768);
        QTest::newRow("jpeg after 2 MB of metadata")
            << jpegAfterMetadata(QSize(1024, 768), 2 * 1024 * 1024) << QSize();
        QTest::newRow("jpeg cut after its header")
            << encoded(QSize(900, 700), "JPEG").left(700) << QSize(900, 700);
        QTest::newRow("png header only")
            << encoded(QSize(900, 700), "PNG").left(24) << QSize(900, 700);
        QTest::newRow("text") << QByteArray("hello, world") << QSize();
        QTest::newRow("bmp") << encoded(QSize(900, 700), "BMP") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
    }
    void sizeFromHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QString path = dir_.filePath(QStringLiteral("header.bin"));
        QVERIFY(writeAll(path, bytes));
        QCOMPARE(photoSizeFromHeader(path), size);
    }

    // Whatever the seed, the last photo never comes first while there are others, and every
    // other photo comes once.
    void orderNeverRepeatsTheLast() {
        const QStringList photos{"a.jpg", "b.jpg", "c.jpg"};
        QSet<QString> firsts;
        for (quint32 seed = 0; seed < 200; ++seed) {
            QStringList order = photoOrder(photos, "b.jpg", seed);
            QVERIFY(!order.contains("b.jpg"));
            order.sort();
            QCOMPARE(order, QStringList({"a.jpg", "c.jpg"}));
            firsts.insert(photoOrder(photos, "b.jpg", seed).first());
        }
        QCOMPARE(firsts.size(), 2); // both others come first for some seed
        // The same seed, the same order.
        QCOMPARE(photoOrder(photos, {}, 7), photoOrder(photos, {}, 7));
        // The one photo there is comes again.
        QCOMPARE(photoOrder({"a.jpg"}, "a.jpg", 3), QStringList{"a.jpg"});
    }

    // Refused photos are skipped for the next; at most `tries` are painted, none after the time
    // bound; no photos or no painter say so.
    void refusedPhotosSkipped() {
        const QStringList photos{"plain1.jpg", "plain2.jpg", "good.jpg"};
        for (quint32 seed = 0; seed < 20; ++seed) {
            FakePainter fake{{"plain1.jpg", "plain2.jpg"}};
            const PhotoGame game =
                makePhotoGame(photos, {}, scenes::Level::Hard, seed, fake.painter());
            QCOMPARE(game.problem, PhotoGameProblem::None);
            QCOMPARE(game.path, QStringLiteral("good.jpg"));
            QCOMPARE(game.level, scenes::Level::Hard);
            QCOMPARE(game.refused.size() + 1, qsizetype(*fake.calls));
            QCOMPARE(game.puzzle.boxes.size(), std::size_t(10));
        }
        FakePainter allPlain{{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"}};
        const PhotoGame none =
            makePhotoGame(allPlain.refused, {}, scenes::Level::Easy, 1, allPlain.painter(), 4);
        QCOMPARE(none.problem, PhotoGameProblem::NoneAccepted);
        QCOMPARE(*allPlain.calls, 4);
        QCOMPARE(none.refused.size(), 4);
        // When only the photo of the game before works, it comes again, after the others.
        FakePainter onlyLast{{"plain1.jpg", "plain2.jpg"}};
        const PhotoGame again =
            makePhotoGame(photos, "good.jpg", scenes::Level::Normal, 3, onlyLast.painter());
        QCOMPARE(again.problem, PhotoGameProblem::None);
        QCOMPARE(again.path, QStringLiteral("good.jpg"));
        QCOMPARE(again.refused.size(), 2);
        QCOMPARE(onlyLast.tried->last(), QStringLiteral("good.jpg"));
        // Past the time bound no further photo is painted.
        FakePainter late{allPlain.refused};
        const PhotoGame timedOut = makePhotoGame(late.refused, {}, scenes::Level::Easy, 1,
                                                 late.painter(), 16, nullptr, QDeadlineTimer(0));
        QCOMPARE(timedOut.problem, PhotoGameProblem::NoneAccepted);
        QCOMPARE(*late.calls, 1);

        FakePainter fake;
        QCOMPARE(makePhotoGame({}, {}, scenes::Level::Easy, 1, fake.painter()).problem,
                 PhotoGameProblem::NoPhotos);
        QCOMPARE(*fake.calls, 0);
        const PhotoGame missing =
            makePhotoGame(photos, {}, scenes::Level::Easy, 1,
                          [](const QString&, scenes::Level, quint32, QString& error) {
                              error = QStringLiteral("kelvadore-photo.so: not found");
                              return std::optional<PhotoPuzzle>();
                          });
        QCOMPARE(missing.problem, PhotoGameProblem::NoPainter);
        QCOMPARE(missing.error, QStringLiteral("kelvadore-photo.so: not found"));
    }

    // The boxes become whole-twip regions that hold them.
    void regionsHoldTheBoxes() {
        PhotoGame game;
        game.problem = PhotoGameProblem::None;
        game.path = QStringLiteral("/photos/cat.jpg");
        game.puzzle.boxes = {{10.4f, 20.6f, 100.2f, 50.1f}, {6700.5f, 6800.2f, 40.0f, 80.0f}};
        const PictureSet set = photoPictureSet(game);
        QCOMPARE(set.name, QStringLiteral("cat.jpg"));
        QCOMPARE(set.regions.size(), std::size_t(2));
        QCOMPARE(set.regions[0], (Region{10, 20, 101, 51}));
        // Cut at the canvas's edges.
        QCOMPARE(set.regions[1],
                 (Region{6700, 6800, kCanvasWidthTwips - 6700, kCanvasHeightTwips - 6800}));
    }

    // The supply makes puzzles on a worker: ready for the level asked, never the last photo
    // twice in a row, refused photos not tried again at that level.
    void supplyAheadOfTime() {
        QTemporaryDir folder;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "plain.jpg"})
            QVERIFY(writePhoto(folder.filePath(name), QSize(1000, 800)));
        FakePainter fake{{"plain.jpg"}};
        PhotoSupply supply(PhotoSupply::Settings{
            [&] { return QStringList{folder.path()}; }, {}, fake.painter(), kPhotoTries});
        int done = 0;
        connect(&supply, &PhotoSupply::done, this, [&] { ++done; });

        QString last;
        quint32 seed = 0;
        for (int round = 0; round < 12; ++round) {
            supply.prepare(scenes::Level::Normal, seed++);
            QVERIFY(supply.busy());
            // Asked again while under way: no more work.
            supply.prepare(scenes::Level::Normal, seed++);
            QVERIFY(!supply.take(scenes::Level::Normal));
            supply.waitForDone();
            QVERIFY(!supply.busy());
            QCOMPARE(done, round + 1);
            QVERIFY(!supply.take(scenes::Level::Easy)); // made for another level
            const std::optional<PhotoGame> game = supply.take(scenes::Level::Normal);
            QVERIFY(game);
            QCOMPARE(game->problem, PhotoGameProblem::None);
            QVERIFY2(game->path != last, qPrintable(game->path));
            QCOMPARE(supply.lastPhoto(), game->path);
            last = game->path;
            QVERIFY(!supply.take(scenes::Level::Normal)); // taken
        }
        // The plain photo was painted at most once at this level.
        QVERIFY(fake.tried->count(QFileInfo(folder.filePath("plain.jpg")).canonicalFilePath()) <=
                1);
        QCOMPARE(*fake.calls,
                 12 + int(fake.tried->count(
                          QFileInfo(folder.filePath("plain.jpg")).canonicalFilePath())));

        // A level chosen while another is under way is made next.
        supply.prepare(scenes::Level::Easy, 1);
        supply.prepare(scenes::Level::Hard, 2);
        supply.waitForDone(); // the Easy one; the Hard one starts
        QVERIFY(supply.busy());
        QVERIFY(!supply.take(scenes::Level::Easy));
        supply.waitForDone();
        QVERIFY(supply.take(scenes::Level::Hard));
    }

    // With no photos the supply says so; a supply dropped mid-work leaves safely.
    void supplyWithoutPhotos() {
        QTemporaryDir empty;
        FakePainter fake;
        auto supply = std::make_unique<PhotoSupply>(PhotoSupply::Settings{
            [&] { return QStringList{empty.path()}; }, {}, fake.painter(), kPhotoTries});
        supply->prepare(scenes::Level::Normal, 5);
        supply->waitForDone();
        const std::optional<PhotoGame> game = supply->take(scenes::Level::Normal);
        QVERIFY(game);
        QCOMPARE(game->problem, PhotoGameProblem::NoPhotos);
        QCOMPARE(*fake.calls, 0);
        supply->prepare(scenes::Level::Normal, 6);
        supply.reset();
    }
};

KV_TEST_GUILESS_MAIN(TestPhotoSource)
#include "tst_photosource.moc"
