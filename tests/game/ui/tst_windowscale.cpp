// The main window enlarged: the layout grows by one factor, the pictures are decoded again
// at the larger panels, and a game goes on with presses and markers in canvas twips.

#include "bytenames.h"
#include "dialogrecorders.h"
#include "game/ui/frmmain.h"
#include "setfixture.h"
#include "store/canvas.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace kv;
using namespace kvtest;

namespace {

const QColor kBase(40, 120, 60);
const QColor kMark(40, 60, 230);

// The window's client size at `scale` times its size at start (921 x 511), in whole
// pixels: at 1.5 that is 1382 x 767, a scale of 1.5005.
QSize sizeAt(double scale) {
    return QSize(qRound(921 * scale + 0.01), qRound(511 * scale + 0.01));
}

} // namespace

class TestWindowScale : public QObject {
    Q_OBJECT
    QTemporaryDir store_;
    MessageRecorder recorder_;
    // Five 600 x 600 twips regions in a row from (300, 600), 780 twips apart.
    const std::vector<QRect> regions_ = rowOfRegions(5);

    std::unique_ptr<frmMain> openWindow(QSize size = sizeAt(1)) {
        auto window = std::make_unique<frmMain>(store_.path());
        window->setRandomSource(kvtest::countingRandom(5));
        window->show();
        window->resize(size);
        return window;
    }

    // The marker index of canvas region `r` in the current game.
    static int markerOf(const frmMain& window, const QRect& r) {
        const GameState& s = window.gameState();
        for (int i = 0; i < 5; ++i)
            if (s.regionLeft[i] == r.x() && s.regionTop[i] == r.y())
                return i;
        return -1;
    }

  private slots:
    void initTestCase() {
        const QImage base = plainPicture(QSize(898, 914), kBase);
        QVERIFY(writeSet(store_.path(), "five", base, alteredPicture(base, regions_, kMark),
                         regionTexts(regions_), "5"));
        // A white line two pixels wide in the middle of a 1796 pixel wide picture: one
        // sharp pixel at a 898 pixel panel only when decoded at the panel's pixels.
        QImage lined = plainPicture(QSize(1796, 1828), kBase);
        for (int y = 0; y < lined.height(); ++y) {
            lined.setPixelColor(898, y, Qt::white);
            lined.setPixelColor(899, y, Qt::white);
        }
        QVERIFY(writeSet(store_.path(), "line", lined, alteredPicture(lined, regions_, kMark),
                         regionTexts(regions_), "5"));
        // The same set as unpacked from a Windows zip: its names in code page 936 (测试).
        QVERIFY(writeSet(store_.path(), "gb", lined, alteredPicture(lined, regions_, kMark),
                         regionTexts(regions_), "5"));
        const QByteArray folder = QFile::encodeName(store_.path()) + '/';
        for (const char* ending : {".dat", "-1.jpg", "-2.jpg"})
            QCOMPARE(::rename((folder + "gb" + ending).constData(),
                              (folder + "\xb2\xe2\xca\xd4" + ending).constData()),
                     0);
    }
    void init() { recorder_.messages.clear(); }
    void cleanupTestCase() { kvtest::removeFilesByBytes(store_.path()); }

    void controlsScale_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // Twips x scale / 15; right and bottom edges are rounded as edges.
        const QSize one = sizeAt(1), half = sizeAt(1.5), two = sizeAt(2);
        QTest::newRow("1 Pic1") << one << 1.0 << "Pic1" << QRect(8, 48, 449, 457);
        QTest::newRow("1 Pic2") << one << 1.0 << "Pic2" << QRect(464, 48, 449, 457);
        QTest::newRow("1 labTime") << one << 1.0 << "labTime" << QRect(440, 16, 41, 33);
        QTest::newRow("1 cmdSetup") << one << 1.0 << "cmdSetup" << QRect(832, 24, 81, 25);
        QTest::newRow("1.5 Pic1") << half << 1.5 << "Pic1" << QRect(12, 72, 674, 686);
        QTest::newRow("1.5 Pic2") << half << 1.5 << "Pic2" << QRect(696, 72, 674, 686);
        QTest::newRow("1.5 cmbFile") << half << 1.5 << "cmbFile" << QRect(12, 36, 230, 30);
        QTest::newRow("1.5 cmdSetup") << half << 1.5 << "cmdSetup" << QRect(1248, 36, 122, 38);
        QTest::newRow("1.5 labTime") << half << 1.5 << "labTime" << QRect(660, 24, 62, 50);
        QTest::newRow("2 Pic1") << two << 2.0 << "Pic1" << QRect(16, 96, 898, 914);
        QTest::newRow("2 Pic2") << two << 2.0 << "Pic2" << QRect(928, 96, 898, 914);
        QTest::newRow("2 cmbFile") << two << 2.0 << "cmbFile" << QRect(16, 48, 306, 40);
        QTest::newRow("2 cmdSetup") << two << 2.0 << "cmdSetup" << QRect(1664, 48, 162, 50);
        QTest::newRow("2 labTime") << two << 2.0 << "labTime" << QRect(880, 32, 82, 66);
        QTest::newRow("2 picWeb") << two << 2.0 << "picWeb" << QRect(0, 0, 2427, 40);
        QTest::newRow("2 img") << two << 2.0 << "img" << QRect(1824, 16, 82, 50);
        QTest::newRow("2 cmdHint") << two << 2.0 << "cmdHint" << QRect(338, 48, 162, 50);
        QTest::newRow("2 chkSound") << two << 2.0 << "chkSound" << QRect(516, 48, 146, 50);
        QTest::newRow("2 labBest") << two << 2.0 << "labBest" << QRect(978, 52, 306, 40);
        // The smaller ratio decides; the layout is centred in the extra width.
        QTest::newRow("wide window")
            << QSize(2000, 1022) << 2.0 << "Pic2" << QRect(928 + 79, 96, 898, 914);
        // And in the extra height.
        QTest::newRow("tall window")
            << QSize(1382, 1000) << 1.5 << "Pic1" << QRect(12, 72 + 116, 674, 686);
        // Below the design size nothing shrinks: the layout stays at the top-left corner.
        QTest::newRow("small window")
            << QSize(700, 400) << 1.0 << "Pic2" << QRect(464, 48, 449, 457);
    }
    void controlsScale() {
        QFETCH(QSize, window);
        QFETCH(double, scale);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        auto w = openWindow(window);
        QCOMPARE(w->size(), window);
        QVERIFY2(std::abs(w->layoutScale() - scale) < 0.001,
                 qPrintable(QString::number(w->layoutScale())));
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
    }

    void fontsGrowWithTheLayout() {
        auto window = openWindow();
        const QFont button = window->cmdSetup->font();
        QCOMPARE(window->labTime->font().pointSizeF(), 24.0);
        window->resize(sizeAt(2));
        QCOMPARE(window->labTime->font().pointSizeF(), 48.0);
        QCOMPARE(window->cmdSetup->font().pointSizeF(), button.pointSizeF() * 2);
        QCOMPARE(window->labTime->font().family(), QFont(window->labTime->font()).family());
        // Back at the start size the fonts are as they were, the button's inherited again.
        window->resize(sizeAt(1));
        QCOMPARE(window->labTime->font().pointSizeF(), 24.0);
        QCOMPARE(window->cmdSetup->font(), button);
        QVERIFY(!window->cmdSetup->testAttribute(Qt::WA_SetFont));
    }

    // The sound switch's box grows with its text, and is as before at the start size.
    void soundIndicatorGrows() {
        auto window = openWindow();
        const auto indicator = [&] {
            return window->chkSound->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr,
                                                          window->chkSound);
        };
        const int design = indicator();
        QCOMPARE(design, QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth));
        window->resize(sizeAt(2));
        QCOMPARE(indicator(), design * 2);
        window->resize(sizeAt(1));
        QCOMPARE(indicator(), design);
    }

    // At each scale a press on a region's centre finds it, a press on the pixel of its left
    // edge misses, and one pixel further in finds it: presses come back as the exact twips.
    // The marker shows where the region is, on both panels.
    void pressesAndMarkersAtScale_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void pressesAndMarkersAtScale() {
        QFETCH(double, scale);
        auto window = openWindow(sizeAt(scale));
        QVERIFY(choose(*window, "five.dat"));
        window->flushRedecode();
        QVERIFY(std::abs(window->layoutScale() - scale) < 0.001);
        const double px = window->layoutScale() / 15; // pixels per twip
        QWidget* canvas = window->Pic2->canvas();

        // Region 1 (1080, 600, 600 x 600): the last pixel at or before its left edge misses
        // (the edge itself is outside), the next one is inside.
        const QRect r1 = regions_[1];
        const int m1 = markerOf(*window, r1);
        QVERIFY(m1 >= 0);
        const int edge = int(std::floor(r1.x() * px)), midY = qRound((r1.y() + 300) * px);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(edge, midY));
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));
        QVERIFY(window->shp1->at(m1)->isHidden());
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(edge + 1, midY));
        QVERIFY(window->shp1->at(m1)->isVisible());
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));

        // Region 3 by its centre, on the left panel.
        const QRect r3 = regions_[3];
        const int m3 = markerOf(*window, r3);
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          QPoint(qRound((r3.x() + 300) * px), qRound((r3.y() + 300) * px)));
        QVERIFY(window->shp1->at(m3)->isVisible());
        QVERIFY(window->shp2->at(m3)->isVisible());
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));

        // The marker covers the region: (2640, 600, 600 x 600) twips.
        const QRect expected(qRound(2640 * px), qRound(600 * px), qRound(600 * px),
                             qRound(600 * px));
        QCOMPARE(window->shp2->at(m3)->geometry(), expected);
        QCOMPARE(window->shp1->at(m3)->geometry(), expected);
        // Drawn there: red on the left of the circle, the pasted difference in the middle,
        // the base picture just outside.
        const QImage shot = canvas->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const auto at = [&](double x, double y) {
            return shot.pixelColor(QPointF(x * ratio, y * ratio).toPoint());
        };
        const double midRow = expected.center().y() + 0.5;
        QVERIFY(nearColour(at(expected.left() + 1.5 * scale, midRow), QColor(255, 0, 0)));
        QVERIFY(nearColour(at(expected.center().x(), midRow), kMark));
        QVERIFY(nearColour(at(expected.left() - 4 * scale, midRow), kBase));
    }

    // The pictures are decoded again at the panels' new device pixels once the size stops
    // changing; until then the old pixels are shown stretched.
    void picturesDecodedAgainAtTheNewSize_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("UTF-8 name") << "line.dat";
        QTest::newRow("Windows name") << QStringLiteral("测试.dat");
    }
    void picturesDecodedAgainAtTheNewSize() {
        QFETCH(QString, entry);
        auto window = openWindow();
        QVERIFY(choose(*window, entry));
        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.texts().join('\n')));
        QVERIFY(!window->redecodePending());
        const qreal ratio = window->Pic1->canvas()->devicePixelRatioF();
        window->resize(sizeAt(1.5));
        window->resize(sizeAt(2));
        QVERIFY(window->redecodePending());
        QImage painted = window->Pic1->painted();
        QCOMPARE(painted.size(), QSize(898, 914) * ratio);
        const int row = painted.height() / 2;
        // Stretched from half the pixels, the line is wider than one pixel here (blurred
        // into its neighbours) ...
        const int column = qRound(898 * ratio / 2);
        const bool blurred = qGray(painted.pixel(column - 1, row)) > 130 ||
                             qGray(painted.pixel(column + 1, row)) > 130 ||
                             qGray(painted.pixel(column, row)) < 200;
        QVERIFY(blurred);
        window->flushRedecode();
        QVERIFY(!window->redecodePending());
        painted = window->Pic1->painted();
        // ... and sharp once decoded again (columns 898 and 899 of 1796: half-way).
        if (ratio == 1) {
            QVERIFY(qGray(painted.pixel(449, row)) > 200);
            QVERIFY(qGray(painted.pixel(447, row)) < 150);
            QVERIFY(qGray(painted.pixel(451, row)) < 150);
        } else {
            QVERIFY(qGray(painted.pixel(898, row)) > 200);
            QVERIFY(qGray(painted.pixel(899, row)) > 200);
            QVERIFY(qGray(painted.pixel(896, row)) < 150);
            QVERIFY(qGray(painted.pixel(901, row)) < 150);
        }
        // The pasted differences are there again on the right panel.
        const QImage right = window->Pic2->painted();
        const QPointF c = QPointF(regions_[0].center()) * (2.0 / 15) * ratio;
        QVERIFY(nearColour(right.pixelColor(c.toPoint()), kMark));
    }

    void resizeDuringAGameKeepsItGoing() {
        auto window = openWindow();
        QVERIFY(choose(*window, "five.dat"));
        const GameState before = window->gameState();
        const int m0 = markerOf(*window, regions_[0]);
        // Found one, missed once, one second gone: 54.
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(30, 60));
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        window->tmrTime_Timer();
        QCOMPARE(window->labTime->text(), QStringLiteral("54"));

        window->resize(sizeAt(2));
        window->flushRedecode();
        QVERIFY(window->tmrTime->isActive());
        QCOMPARE(window->labTime->text(), QStringLiteral("54"));
        QCOMPARE(window->gameState().picked, before.picked);
        QCOMPARE(window->gameState().regionLeft, before.regionLeft);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window->shp2->at(i)->isVisible(), i == m0);
        window->tmrTime_Timer();
        QCOMPARE(window->labTime->text(), QStringLiteral("53"));
        // The other four at twice the size, on the right panel: the game is won.
        for (int r = 1; r < 5; ++r)
            QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {},
                              regions_[r].center() * 2 / 15);
        QVERIFY(!window->tmrTime->isActive());
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(recorder_.messages[0].text.startsWith(QStringLiteral("恭喜")));

        // Back at the start size all is as it was at start.
        window->resize(sizeAt(1));
        window->flushRedecode();
        QCOMPARE(window->Pic1->geometry(), QRect(8, 48, 449, 457));
        QCOMPARE(window->shp1->at(m0)->geometry(), QRect(20, 40, 40, 40));
        QCOMPARE(window->Pic1->painted().size(),
                 QSize(449, 457) * window->Pic1->canvas()->devicePixelRatioF());
    }

    // A game started in a large window decodes its pictures at that size straight away.
    void gameStartedLargeIsSharpAtOnce() {
        auto window = openWindow(sizeAt(2));
        QVERIFY(choose(*window, "line.dat"));
        QVERIFY(!window->redecodePending());
        const QImage painted = window->Pic1->painted();
        const qreal ratio = painted.devicePixelRatio();
        QCOMPARE(painted.size(), QSize(898, 914) * ratio);
        if (ratio == 1)
            QVERIFY(qGray(painted.pixel(449, 400)) > 200);
    }

    // Pictures gone from the store while a game is in play: the resize shows what was on
    // the panels, stretched, with no message, and the game goes on.
    void picturesGoneDuringAGame() {
        QTemporaryDir store;
        const QImage base = plainPicture(QSize(898, 914), kBase);
        QVERIFY(writeSet(store.path(), "gone", base, alteredPicture(base, regions_, kMark),
                         regionTexts(regions_), "5"));
        frmMain window(store.path());
        window.show();
        QVERIFY(choose(window, "gone.dat"));
        QVERIFY(QFile::remove(QDir(store.path()).filePath("gone-1.jpg")));
        QVERIFY(QFile::remove(QDir(store.path()).filePath("gone-2.jpg")));
        window.resize(sizeAt(2));
        window.flushRedecode();
        QVERIFY(recorder_.messages.isEmpty());
        QVERIFY(window.tmrTime->isActive());
        const QImage right = window.Pic2->painted();
        const qreal ratio = right.devicePixelRatio();
        QCOMPARE(right.size(), QSize(898, 914) * ratio);
        const QPointF c = QPointF(regions_[2].center()) * (2.0 / 15) * ratio;
        QVERIFY(nearColour(right.pixelColor(c.toPoint()), kMark));
        QVERIFY(nearColour(right.pixelColor(QPoint(4, 4) * ratio), kBase));
    }

    void maximiseAndFullScreen() {
        auto window = openWindow();
        QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F11);
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QTest::keyClick(window->cmbFile, Qt::Key_F11);
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        // From maximised to full screen and back to maximised.
        window->showMaximized();
        window->toggleFullScreen();
        QCOMPARE(window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized),
                 Qt::WindowFullScreen | Qt::WindowMaximized);
        window->toggleFullScreen();
        QCOMPARE(window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized),
                 Qt::WindowStates(Qt::WindowMaximized));
    }
};

KV_TEST_MAIN(TestWindowScale)
#include "tst_windowscale.moc"
