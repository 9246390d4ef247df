// "照片" in the main window: the source list's entries and order, a game from a photo of the
// pictures folder or of the system's wallpapers through the photo painter plugin the build
// made, never the same photo twice in a row, the "提示" message when no photo can be used,
// a press while the puzzle is being made, an end to the wait when job after job gives nothing
// for the level shown, the puzzle made ahead when "照片" is the kept choice, and the choice kept
// between windows. The store is never written.

#include "dialogrecorders.h"
#include "game/dailypuzzle.h"
#include "game/photosource.h"
#include "game/preferences.h"
#include "game/ui/frmmain.h"
#include "plugins/pluginloader.h"
#include "richphotos.h"
#include "store/canvas.h"
#include "testfiles.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/shapes.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

void chooseSource(frmMain& window, const QString& name) {
    const int index = window.cmbSource->findText(name);
    QVERIFY(index >= 0);
    window.cmbSource->setCurrentIndex(index);
    emit window.cmbSource->activated(index);
}

// A photo the painter accepts: a rich outdoor scene, saved as a camera would.
[[nodiscard]] bool writeRichPhoto(const QString& path, quint32 seed) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           richPhoto(QSize(1000, 900), seed).save(path, "JPEG", 92);
}

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// Empties `folder`, keeping the folder itself.
void emptyFolder(const QString& folder) {
    QDir dir(folder);
    dir.removeRecursively();
    QDir().mkpath(folder);
}

} // namespace

class TestPhotoGame : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QTemporaryDir store_;
    QString config_, pictures_, wallpapers_;
    MessageRecorder recorder_;

    std::unique_ptr<frmMain> openWindow() {
        auto window = std::make_unique<frmMain>(store_.path());
        window->setRandomSource(countingRandom(5));
        window->setSceneSeeds([seed = 100u]() mutable { return seed++; });
        window->show();
        return window;
    }

    QString settingsFile() const { return preferencesFile(); }

    // Presses "新图" and, when the puzzle is still being made, waits for it.
    void pressNewAndWait(frmMain& window) {
        QTest::mouseClick(window.cmdNew, Qt::LeftButton);
        // A job for another level or the last photo again may come first: a few at most.
        for (int job = 0; job < 4 && window.waitingForPhoto(); ++job)
            window.photoSupply().waitForDone();
        QVERIFY(!window.waitingForPhoto());
    }

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid() && store_.isValid());
        // The user's folders and the system's data folders, all in a folder of the test.
        config_ = home_.filePath("config");
        pictures_ = home_.filePath("Bilder");
        wallpapers_ = home_.filePath("system/backgrounds");
        QVERIFY(QDir().mkpath(config_) && QDir().mkpath(pictures_) && QDir().mkpath(wallpapers_));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home_.filePath("system")));
        QVERIFY(writeAll(QDir(config_).filePath("user-dirs.dirs"),
                         "XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures_) + "\"\n"));
        QCOMPARE(picturesFolder(), pictures_);
        QVERIFY(photoFolders().contains(wallpapers_));
        QVERIFY(settingsFile().startsWith(config_));
        setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
    }
    void init() {
        recorder_.messages.clear();
        QFile::remove(settingsFile());
        emptyFolder(pictures_);
        emptyFolder(wallpapers_);
    }
    void cleanupTestCase() { setPluginFolder({}); }

    // "插画", "照片", "每日一题" in the list's place, "插画" on a first start.
    void sourceList() {
        auto window = openWindow();
        QCOMPARE(window->cmbSource->geometry(), twipsRect(5085, 360, 1095, 300));
        QStringList names, words;
        for (int i = 0; i < window->cmbSource->count(); ++i) {
            names << window->cmbSource->itemText(i);
            words << window->cmbSource->itemData(i).toString();
        }
        QCOMPARE(names, (QStringList{"插画", "照片", "每日一题"}));
        QCOMPARE(words, (QStringList{"drawn", "photo", "daily"}));
        QCOMPARE(window->cmbSource->currentText(), QStringLiteral("插画"));
        // Nothing is made ahead for the drawn scenes.
        QVERIFY(!window->photoSupply().busy());
    }

    // The kept word shows its entry; the words stored by earlier versions keep working.
    void keptChoice_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::newRow("drawn") << "drawn"
                               << "插画";
        QTest::newRow("photo") << "photo"
                               << "照片";
        QTest::newRow("daily") << "daily"
                               << "每日一题";
        QTest::newRow("unknown") << "camera"
                                 << "插画";
    }
    void keptChoice() {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QVERIFY(writePreference(QStringLiteral("play/source"), word));
        auto window = openWindow();
        QCOMPARE(window->cmbSource->currentText(), shown);
    }

    void choiceKeptAcrossWindows() {
        {
            auto window = openWindow();
            chooseSource(*window, QStringLiteral("照片"));
        }
        QCOMPARE(storedPuzzleSource(), QStringLiteral("photo"));
        {
            auto window = openWindow();
            QCOMPARE(window->cmbSource->currentText(), QStringLiteral("照片"));
            chooseSource(*window, QStringLiteral("插画"));
        }
        auto window = openWindow();
        QCOMPARE(window->cmbSource->currentText(), QStringLiteral("插画"));
        QVERIFY(!filesIn(store_.path()).contains(QStringLiteral("kelvadore.ini")));
    }

    // A photo of the pictures folder to a win: five painted differences on the right panel,
    // the countdown at 60, no list entry, no best time, nothing written into the store.
    void photoGameToAWin() {
        QVERIFY(writeRichPhoto(QDir(pictures_).filePath("trip/park.jpg"), 11));
        QVERIFY(richPhoto(QSize(640, 480), 12).save(QDir(pictures_).filePath("small.jpg")));
        QVERIFY(writeAll(QDir(pictures_).filePath("notes.txt"), "a list"));
        const QStringList before = filesIn(store_.path());
        auto window = openWindow();
        chooseSource(*window, QStringLiteral("照片"));
        // The puzzle starts being made as soon as "照片" is chosen.
        QVERIFY(window->photoSupply().busy());
        QTest::mouseClick(window->cmdNew, Qt::LeftButton);
        if (window->waitingForPhoto()) {
            QCOMPARE(window->labBest->text(), QStringLiteral("正在准备照片……"));
            QCOMPARE(window->cursor().shape(), Qt::BusyCursor);
            window->photoSupply().waitForDone();
        }
        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.texts().join(u'\n')));
        QVERIFY(!window->waitingForPhoto());
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(window->tmrTime->isActive());
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
        QCOMPARE(window->cmbFile->currentIndex(), -1);
        QCOMPARE(window->labBest->text(), QString());
        QCOMPARE(window->photoSupply().lastPhoto(),
                 canonical(QDir(pictures_).filePath("trip/park.jpg")));

        const GameState& s = window->gameState();
        QVERIFY2(s.regionCount >= 10 && s.regionCount <= 16,
                 qPrintable(QString::number(s.regionCount)));
        const QImage left = window->Pic1->painted();
        const QImage right = window->Pic2->painted();
        const qreal ratio = left.devicePixelRatio();
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            const QRect r =
                QRectF(twipsToPx(s.regionLeft[i]) * ratio, twipsToPx(s.regionTop[i]) * ratio,
                       twipsToPx(s.regionWidth[i]) * ratio, twipsToPx(s.regionHeight[i]) * ratio)
                    .toAlignedRect();
            QVERIFY2(left.copy(r) != right.copy(r), qPrintable(QString::number(i)));
        }

        for (int i = 0; i < kDifferencesPerGame; ++i)
            window->CheckBmp(kLeftButton, float(centre(s, i).x()), float(centre(s, i).y()));
        QVERIFY(!window->tmrTime->isActive());
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(recorder_.messages[0].text.startsWith(QStringLiteral("恭喜,你成功了!")));
        QCOMPARE(window->labBest->text(), QString());
        QCOMPARE(filesIn(store_.path()), before);
    }

    // Game after game, never the photo of the game before; the wallpapers count too. A
    // list entry or a drawn scene chosen meanwhile takes over as before.
    void neverTheSamePhotoTwice() {
        QVERIFY(writeRichPhoto(QDir(pictures_).filePath("a.jpg"), 21));
        QVERIFY(writeRichPhoto(QDir(wallpapers_).filePath("b.jpg"), 22));
        auto window = openWindow();
        chooseSource(*window, QStringLiteral("照片"));
        const QStringList both{canonical(QDir(pictures_).filePath("a.jpg")),
                               canonical(QDir(wallpapers_).filePath("b.jpg"))};
        QString last;
        for (int game = 0; game < 4; ++game) {
            pressNewAndWait(*window);
            QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.texts().join(u'\n')));
            const QString photo = window->photoSupply().lastPhoto();
            QVERIFY2(both.contains(photo), qPrintable(photo));
            QVERIFY2(photo != last, qPrintable(photo));
            last = photo;
        }
        // "插画" draws scenes as before.
        chooseSource(*window, QStringLiteral("插画"));
        const GameState photoGame = window->gameState();
        window->cmdNew_Click();
        QVERIFY(window->tmrTime->isActive());
        QVERIFY(window->gameState().regionLeft != photoGame.regionLeft);
    }

    // The one wallpaper there is, when the pictures folder is empty.
    void wallpaperWhenNoPictures() {
        QVERIFY(writeRichPhoto(QDir(wallpapers_).filePath("hills.jpg"), 31));
        auto window = openWindow();
        chooseSource(*window, QStringLiteral("照片"));
        pressNewAndWait(*window);
        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.texts().join(u'\n')));
        QCOMPARE(window->photoSupply().lastPhoto(),
                 canonical(QDir(wallpapers_).filePath("hills.jpg")));
        QVERIFY(window->tmrTime->isActive());
    }

    // With no photo at all, or none the painter can use, a "提示" message names the
    // pictures folder; no game starts. Photos put there afterwards are found at the next press.
    void messageWhenNoPhotoWorks_data() {
        QTest::addColumn<bool>("plainPhoto");
        QTest::addColumn<QString>("opening");
        QTest::newRow("none") << false << QStringLiteral("没有找到可以做成找茬图的照片。");
        QTest::newRow("too plain") << true << QStringLiteral("找到的照片都不适合做找茬图");
    }
    void messageWhenNoPhotoWorks() {
        QFETCH(bool, plainPhoto);
        QFETCH(QString, opening);
        if (plainPhoto)
            QVERIFY(plainWall(QSize(1000, 900), 3).save(QDir(pictures_).filePath("wall.jpg")));
        QVERIFY(richPhoto(QSize(300, 200), 4).save(QDir(pictures_).filePath("thumb.jpg")));
        auto window = openWindow();
        chooseSource(*window, QStringLiteral("照片"));
        pressNewAndWait(*window);
        QCOMPARE(recorder_.messages.size(), 1);
        const Message& message = recorder_.messages[0];
        QCOMPARE(message.title, QStringLiteral("提示"));
        QVERIFY2(message.text.startsWith(opening), qPrintable(message.text));
        QVERIFY2(message.text.contains(QDir::toNativeSeparators(pictures_)),
                 qPrintable(message.text));
        QVERIFY(!window->tmrTime->isActive());
        QVERIFY(!window->waitingForPhoto());
        QCOMPARE(window->labBest->text(), QString());

        QVERIFY(writeRichPhoto(QDir(pictures_).filePath("new.jpg"), 41));
        pressNewAndWait(*window);
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(window->tmrTime->isActive());
        QCOMPARE(window->photoSupply().lastPhoto(), canonical(QDir(pictures_).filePath("new.jpg")));
    }

    // While the puzzle is being made the window goes on: further presses add no work, and a
    // set chosen from the list meanwhile is what is played.
    void pressesWhileMaking() {
        QVERIFY(writeRichPhoto(QDir(pictures_).filePath("a.jpg"), 51));
        auto gate = std::make_shared<QSemaphore>();
        auto calls = std::make_shared<std::atomic_int>(0);
        auto window = openWindow();
        window->setPhotoSupply(PhotoSupply::Settings{
            photoFolders,
            {},
            [gate, calls](const QString& path, scenes::Level level, quint32 seed, QString& error) {
                ++*calls;
                gate->acquire();
                return makePhotoPuzzleWithPlugin(path, level, seed, error);
            },
            kPhotoTries});
        chooseSource(*window, QStringLiteral("照片"));
        for (int press = 0; press < 3; ++press) {
            QTest::mouseClick(window->cmdNew, Qt::LeftButton);
            QVERIFY(window->waitingForPhoto());
        }
        QTRY_COMPARE(calls->load(), 1);
        QVERIFY(!window->tmrTime->isActive());
        gate->release();
        window->photoSupply().waitForDone();
        QVERIFY(!window->waitingForPhoto());
        QVERIFY(window->tmrTime->isActive());
        QCOMPARE(window->photoSupply().lastPhoto(), canonical(QDir(pictures_).filePath("a.jpg")));
        // The next puzzle is being made already; a drawn scene chosen meanwhile is played and
        // the photo puzzle, once made, waits for the next press.
        QVERIFY(window->photoSupply().busy());
        QTest::mouseClick(window->cmdNew, Qt::LeftButton);
        QVERIFY(window->waitingForPhoto());
        chooseSource(*window, QStringLiteral("插画"));
        QVERIFY(!window->waitingForPhoto());
        window->cmdNew_Click();
        const GameState drawn = window->gameState();
        gate->release(10);
        window->photoSupply().waitForDone();
        QCOMPARE(window->gameState().regionLeft, drawn.regionLeft);
        QVERIFY(recorder_.messages.isEmpty());
    }

    // A painter whose every puzzle comes too late for the level shown (the other level is
    // shown by the time each job ends) can't keep "新图" waiting for ever: after a few more
    // jobs the wait ends in the "提示" message of no usable photo, and no further job starts.
    void jobsForAnotherLevelEndInTheMessage() {
        QVERIFY(writeRichPhoto(QDir(pictures_).filePath("a.jpg"), 71));
        auto window = openWindow();
        QComboBox* levels = window->cmbLevel;
        auto jobs = std::make_shared<std::atomic_int>(0);
        window->setPhotoSupply(PhotoSupply::Settings{
            photoFolders,
            {},
            [jobs, levels](const QString&, scenes::Level level, quint32, QString&) {
                ++*jobs;
                // Reaches the window before the job's end does.
                const auto other =
                    level == scenes::Level::Easy ? scenes::Level::Normal : scenes::Level::Easy;
                QMetaObject::invokeMethod(levels, [levels, other] {
                    levels->setCurrentIndex(levels->findData(int(other)));
                });
                PhotoPuzzle puzzle;
                puzzle.base = puzzle.altered = richPhoto(QSize(400, 400), 72);
                puzzle.boxes.assign(kDifferencesPerGame, RegionTwips{600, 600, 900, 900});
                return std::optional(puzzle);
            },
            kPhotoTries});
        // Shown without a puzzle made ahead: every job is one the press asked for.
        window->cmbSource->setCurrentIndex(window->cmbSource->findText(QStringLiteral("照片")));
        QVERIFY(!window->photoSupply().busy());
        QTest::mouseClick(window->cmdNew, Qt::LeftButton);
        QVERIFY(window->waitingForPhoto());
        QTRY_VERIFY(!window->waitingForPhoto());
        // The press's job, then the retries.
        QCOMPARE(jobs->load(), 1 + frmMain::kPhotoRetries);
        QVERIFY(!window->photoSupply().busy());
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(recorder_.messages[0].title, QStringLiteral("提示"));
        QVERIFY2(
            recorder_.messages[0].text.startsWith(QStringLiteral("找到的照片都不适合做找茬图")),
            qPrintable(recorder_.messages[0].text));
        QVERIFY(!window->tmrTime->isActive());
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(window->labBest->text(), QString());
        QCoreApplication::processEvents();
        QVERIFY(!window->photoSupply().busy());
        QCOMPARE(jobs->load(), 1 + frmMain::kPhotoRetries);
    }

    // With "照片" kept from the last run, the puzzle is made once the window is on screen,
    // so the first press starts the game at once.
    void keptPhotoChoiceMadeAhead() {
        QVERIFY(writeRichPhoto(QDir(pictures_).filePath("a.jpg"), 61));
        QVERIFY(storePuzzleSource(QStringLiteral("photo")));
        auto window = openWindow();
        const auto level = scenes::Level(window->cmbLevel->currentData().toInt());
        QTRY_VERIFY(window->photoSupply().busy() || window->photoSupply().isReady(level));
        window->photoSupply().waitForDone();
        QTest::mouseClick(window->cmdNew, Qt::LeftButton);
        QVERIFY(!window->waitingForPhoto());
        QVERIFY(window->tmrTime->isActive());
        QVERIFY(recorder_.messages.isEmpty());
    }
};

KV_TEST_MAIN(TestPhotoGame)
#include "tst_photogame.moc"
