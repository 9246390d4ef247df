// New puzzles drawn on demand through the main window: the level list and the "新图"
// button in their places, a game of a drawn scene from start to win, the store left
// untouched, and the level kept between runs in the user's configuration folder.

#include "dialogrecorders.h"
#include "game/ui/frmmain.h"
#include "scenes/generator.h"
#include "setfixture.h"
#include "store/canvas.h"
#include "testfiles.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// Chooses the level at `index` in the list as a user does.
void chooseLevel(frmMain& window, int index) {
    window.cmbLevel->setCurrentIndex(index);
    emit window.cmbLevel->activated(index);
}

} // namespace

class TestNewPuzzle : public QObject {
    Q_OBJECT
    QTemporaryDir config_;
    QTemporaryDir store_;
    MessageRecorder recorder_;

    std::unique_ptr<frmMain> openWindow(quint32 seed = 4242) {
        auto window = std::make_unique<frmMain>(store_.path());
        window->setRandomSource(kvtest::countingRandom(5));
        window->setSceneSeeds([seed] { return seed; });
        window->show();
        return window;
    }

    QString settingsFile() const {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
            .filePath(QStringLiteral("kelvadore.ini"));
    }

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        QVERIFY(settingsFile().startsWith(config_.path()));
        const QImage base = plainPicture(QSize(898, 914), Qt::darkGreen);
        QVERIFY(writeSet(store_.path(), "ten", base,
                         alteredPicture(base, rowOfRegions(10), Qt::red),
                         regionTexts(rowOfRegions(10)), "10"));
        QVERIFY(
            writeSet(store_.path(), "broken", base, QImage(), regionTexts(rowOfRegions(10)), "10"));
    }
    void init() {
        recorder_.messages.clear();
        QFile::remove(settingsFile());
    }

    void controlsInTheirPlaces() {
        auto window = openWindow();
        QCOMPARE(window->cmbLevel->geometry(), twipsRect(9750, 360, 1095, 300));
        QCOMPARE(window->cmdNew->geometry(), twipsRect(10965, 360, 1215, 375));
        QCOMPARE(window->cmdNew->text(), QStringLiteral("新图"));
        QCOMPARE(window->cmbLevel->count(), 3);
        QCOMPARE(window->cmbLevel->itemText(0), QStringLiteral("简单"));
        QCOMPARE(window->cmbLevel->itemText(1), QStringLiteral("普通"));
        QCOMPARE(window->cmbLevel->itemText(2), QStringLiteral("困难"));
        // A first start offers the normal level.
        QCOMPARE(window->cmbLevel->currentText(), QStringLiteral("普通"));
        // The controls that were there keep their places.
        QCOMPARE(window->cmdSetup->geometry(), twipsRect(12480, 360, 1215, 375));
        QCOMPARE(window->cmbFile->geometry(), twipsRect(120, 360, 2295, 300));
    }

    // "新图" starts a game at once: five pasted differences, the countdown at 60, the list
    // showing no entry; pressing the five wins.
    void newPuzzleToAWin() {
        const QStringList before = filesIn(store_.path());
        auto window = openWindow();
        QTest::mouseClick(window->cmdNew, Qt::LeftButton);
        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.texts().join(u'\n')));
        QVERIFY(window->tmrTime->isActive());
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
        QCOMPARE(window->cmbFile->currentIndex(), -1);
        QCOMPARE(window->cmbFile->currentText(), QString());

        // The right panel shows the altered scene inside the five regions and the base
        // scene elsewhere, so the panels differ inside each region.
        const GameState& s = window->gameState();
        QCOMPARE(s.regionCount >= 10, true);
        const QImage left = window->Pic1->painted();
        const QImage right = window->Pic2->painted();
        QCOMPARE(left.size(), right.size());
        const qreal ratio = left.devicePixelRatio();
        QImage outside = right;
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            const QRect r =
                QRectF(twipsToPx(s.regionLeft[i]) * ratio, twipsToPx(s.regionTop[i]) * ratio,
                       twipsToPx(s.regionWidth[i]) * ratio, twipsToPx(s.regionHeight[i]) * ratio)
                    .toAlignedRect();
            QVERIFY2(left.copy(r) != right.copy(r), qPrintable(QString::number(i)));
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (outside.valid(x, y))
                        outside.setPixel(x, y, left.pixel(x, y));
        }
        QCOMPARE(outside, left);

        for (int i = 0; i < kDifferencesPerGame; ++i) {
            PicturePanel* panel = i % 2 ? window->Pic2 : window->Pic1;
            QTest::mouseClick(panel->canvas(), Qt::LeftButton, {}, centrePx(s, i));
            QVERIFY(window->shp1->at(i)->isVisible());
            QVERIFY(window->shp2->at(i)->isVisible());
        }
        QVERIFY(!window->tmrTime->isActive());
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(recorder_.messages[0].text.startsWith(QStringLiteral("恭喜,你成功了!")));
        // Nothing was written into the store.
        QCOMPARE(filesIn(store_.path()), before);
    }

    // The game's regions come from a scene of the chosen level.
    void drawsAtTheChosenLevel_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<scenes::Level>("level");
        QTest::newRow("简单") << 0 << scenes::Level::Easy;
        QTest::newRow("普通") << 1 << scenes::Level::Normal;
        QTest::newRow("困难") << 2 << scenes::Level::Hard;
    }
    void drawsAtTheChosenLevel() {
        QFETCH(int, index);
        QFETCH(scenes::Level, level);
        constexpr quint32 kSeed = 31337;
        auto window = openWindow(kSeed);
        chooseLevel(*window, index);
        window->cmdNew_Click();
        QVERIFY(window->tmrTime->isActive());
        QString error;
        const auto scene = scenes::drawPuzzle(level, kSeed, &error);
        QVERIFY2(scene, qPrintable(error));
        const std::vector<Region> regions = scene->regions();
        const GameState& s = window->gameState();
        QCOMPARE(s.regionCount, std::int16_t(regions.size()));
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            const Region& r = regions.at(size_t(s.picked[i]));
            QCOMPARE(s.regionLeft[i], r.left);
            QCOMPARE(s.regionTop[i], r.top);
            QCOMPARE(s.regionWidth[i], r.width);
            QCOMPARE(s.regionHeight[i], r.height);
        }
    }

    // When the window grows, the scene held in memory is drawn on the panels again at their
    // new size: the left panel then shows the drawn picture pixel for pixel.
    void newSceneRedrawnAtALargerSize() {
        constexpr quint32 kSeed = 777;
        auto window = openWindow(kSeed);
        window->cmdNew_Click();
        QVERIFY(window->tmrTime->isActive());
        const qreal ratio = window->Pic1->canvas()->devicePixelRatioF();
        window->resize(window->size() * 2);
        QVERIFY(window->redecodePending());
        window->flushRedecode();
        QString error;
        const auto scene = scenes::drawPuzzle(scenes::Level::Normal, kSeed, &error);
        QVERIFY2(scene, qPrintable(error));
        const QImage painted = window->Pic1->painted();
        QCOMPARE(painted.size(), scene->basePicture.size() * ratio);
        if (ratio == 1)
            QCOMPARE(painted.convertToFormat(QImage::Format_RGB32), scene->basePicture);
        QVERIFY(window->tmrTime->isActive());
    }

    // A new scene replaces a game of the list, and a set of the list replaces a new scene;
    // a set that can't be played leaves the new scene in play with no entry shown.
    void listAndNewSceneTakeTurns() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        QCOMPARE(window->gameState().regionCount, std::int16_t(10));
        window->cmdNew_Click();
        QCOMPARE(window->cmbFile->currentIndex(), -1);
        const GameState drawn = window->gameState();

        QVERIFY(choose(*window, "broken.dat"));
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(window->cmbFile->currentIndex(), -1);
        QCOMPARE(window->gameState().regionLeft, drawn.regionLeft);
        QVERIFY(window->tmrTime->isActive());
    }

    void levelKeptBetweenRuns() {
        {
            auto window = openWindow();
            chooseLevel(*window, 2);
        }
        QVERIFY(QFile::exists(settingsFile()));
        {
            auto window = openWindow();
            QCOMPARE(window->cmbLevel->currentText(), QStringLiteral("困难"));
            chooseLevel(*window, 0);
        }
        auto window = openWindow();
        QCOMPARE(window->cmbLevel->currentText(), QStringLiteral("简单"));
        // Kept in the configuration folder, never in the store.
        QVERIFY(!filesIn(store_.path()).contains(QStringLiteral("kelvadore.ini")));
    }

    // A value the game did not write counts as the normal level, and the file keeps what
    // else it holds when the level is stored.
    void strangeValueMeansNormal() {
        QVERIFY(writeAllMakingFolder(settingsFile(), "[other]\nkeep=1\n[play]\nlevel=extreme\n"));
        auto window = openWindow();
        QCOMPARE(window->cmbLevel->currentText(), QStringLiteral("普通"));
        chooseLevel(*window, 2);
        QSettings settings(settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value("other/keep").toString(), QStringLiteral("1"));
        QCOMPARE(settings.value("play/level").toString(), QStringLiteral("hard"));
    }
};

KV_TEST_MAIN(TestNewPuzzle)
#include "tst_newpuzzle.moc"
