// Playing closer: both panels zoomed and panned together, presses and markers where the
// differences are at every zoom, the zoomed part decoded sharp; a game played from the
// keyboard alone; the accessible names; and the puzzle of the day with its streak, on dates
// fixed through the date seam.

#include "game/dailypuzzle.h"
#include "game/ui/frmmain.h"
#include "game/zoomview.h"
#include "maker/ui/frmmake.h"
#include "scenes/generator.h"
#include "setfixture.h"
#include "store/canvas.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

const QColor kBase(40, 120, 60);
const QColor kMark(40, 60, 230);

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Where the panels show canvas point `twips` now, in the canvas widget's logical pixels.
QPoint shownAt(const PicturePanel& panel, QPointF twips) {
    const QPointF v = canvasToView(twips, panel.view());
    return QPoint(qRound(twipsToPx(v.x(), panel.scale())), qRound(twipsToPx(v.y(), panel.scale())));
}

QPointF centreOf(const GameState& s, int i) {
    return QPointF(s.regionLeft[i] + s.regionWidth[i] / 2.0,
                   s.regionTop[i] + s.regionHeight[i] / 2.0);
}

// The mean difference per channel between two images of the same size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Moves the crosshair with the arrow keys from where it is to within half a step of
// `target`, big steps first.
void steerTo(frmMain& window, QPointF target) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus == window.Pic1 || focus == window.Pic2);
    if (!window.crosshair())
        press(focus, Qt::Key_Right); // the first arrow only shows it
    QVERIFY(window.crosshair());
    for (int guard = 0; guard < 400; ++guard) {
        const QPointF d = target - *window.crosshair();
        const double half = frmMain::kCrosshairStepTwips / 2.0;
        if (std::abs(d.x()) <= half && std::abs(d.y()) <= half)
            return;
        const bool alongX = std::abs(d.x()) > half;
        const double off = alongX ? d.x() : d.y();
        const bool far = std::abs(off) > frmMain::kCrosshairBigStepTwips;
        const int key = alongX ? (off > 0 ? Qt::Key_Right : Qt::Key_Left)
                               : (off > 0 ? Qt::Key_Down : Qt::Key_Up);
        press(focus, key, far ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QFAIL("the crosshair did not reach its target");
}

} // namespace

class TestPlayZoom : public QObject {
    Q_OBJECT
    QTemporaryDir config_;
    QTemporaryDir store_;
    QStringList shown_;
    // Five 600 x 600 twips regions in a row from (300, 600), 780 twips apart.
    const std::vector<QRect> regions_ = rowOfRegions(5);
    QImage stripes_;

    std::unique_ptr<frmMain> openWindow() {
        auto window = std::make_unique<frmMain>(store_.path());
        window->setRandomSource(kvtest::countingRandom(5));
        window->setSceneSeeds([] { return 4242u; });
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return window;
    }

    static void chooseSource(frmMain& window, const QString& name) {
        const int index = window.cmbSource->findText(name);
        QVERIFY(index >= 0);
        window.cmbSource->setCurrentIndex(index);
        emit window.cmbSource->activated(index);
    }

    // Wins the game in play with left presses at the centres of its five differences.
    static void winByMouse(frmMain& window) {
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            const GameState& s = window.gameState();
            window.CheckBmp(kLeftButton, float(centreOf(s, i).x()), float(centreOf(s, i).y()));
        }
    }

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        setMessageHandler([this](QWidget*, const QString& text, const QString&, MessageButtons) {
            shown_.append(text);
            return MessageAnswer::Yes;
        });
        const QImage base = plainPicture(QSize(898, 914), kBase);
        QVERIFY(writeSet(store_.path(), "five", base, alteredPicture(base, regions_, kMark),
                         regionTexts(regions_), "5"));
        // Stripes four picture pixels wide across a 1796 pixel wide picture: grey at 1x,
        // stripes again only when the zoomed part is decoded at its own size.
        stripes_ = plainPicture(QSize(1796, 1828), Qt::white);
        for (int y = 0; y < stripes_.height(); ++y)
            for (int x = 0; x < stripes_.width(); ++x)
                if ((x / 4) % 2)
                    stripes_.setPixelColor(x, y, Qt::black);
        QVERIFY(writeSet(store_.path(), "stripes", stripes_,
                         alteredPicture(stripes_, regions_, kMark), regionTexts(regions_), "5"));
    }
    void init() {
        shown_.clear();
        QFile::remove(preferencesFile());
    }
    void cleanup() { setDateSource({}); }
    void cleanupTestCase() { setMessageHandler({}); }

    // At each zoom and pan: a press at a difference's zoomed place finds it, a press just
    // outside it costs 5 seconds, and every marker lies over its difference.
    void pressesAndMarkersFollowTheView_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::newRow("1x") << 1.0 << QPointF();
        QTest::newRow("2x") << 2.0 << QPointF();
        QTest::newRow("2x panned") << 2.0 << QPointF(-700, 250);
        QTest::newRow("4x") << 4.0 << QPointF();
        QTest::newRow("4x panned") << 4.0 << QPointF(-300, -400);
    }
    void pressesAndMarkersFollowTheView() {
        QFETCH(double, zoom);
        QFETCH(QPointF, pan);
        auto window = openWindow();
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        const GameState& s = window->gameState();
        // The second difference of the game, zoomed into around its centre, then panned.
        const int i = 1;
        const QPointF centre = centreOf(s, i);
        window->zoomAround(zoom, centre);
        window->pan(pan);
        QCOMPARE(window->view().zoom, zoom);
        QCOMPARE(window->Pic2->view(), window->Pic1->view());
        QVERIFY(visibleCanvas(window->view()).contains(centre));

        // Just outside the left edge (two pixels of the view): a miss, 5 seconds.
        const QPointF outside(s.regionLeft[i] - pxToTwips(2) / zoom, centre.y());
        QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {},
                          shownAt(*window->Pic2, outside));
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));
        QVERIFY(!window->shp1->at(i)->isVisible());

        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          shownAt(*window->Pic1, centre));
        QVERIFY(window->shp1->at(i)->isVisible());
        QVERIFY(window->shp2->at(i)->isVisible());
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));

        // Every marker, shown or not, lies over its difference at this view.
        for (int m = 0; m < kDifferencesPerGame; ++m) {
            const QRectF region(s.regionLeft[m], s.regionTop[m], s.regionWidth[m],
                                s.regionHeight[m]);
            const QRectF v = canvasToView(region, window->view());
            const QRect expected = twipsRect(v.left(), v.top(), v.width(), v.height());
            QCOMPARE(window->shp1->at(m)->geometry(), expected);
            QCOMPARE(window->shp2->at(m)->geometry(), expected);
        }
        // On screen: the marker's red ring crosses the difference's left edge halfway down.
        const QImage screen = window->Pic2->canvas()->grab().toImage();
        const QRect ring = window->shp2->at(i)->geometry();
        const QPoint onRing(ring.left() + 1, ring.center().y()); // inside the 3 pixel outline
        const qreal ratio = screen.devicePixelRatio();
        QCOMPARE(screen.pixelColor(onRing * ratio), QColor(255, 0, 0));

        // The altered panel still shows the difference inside, the base picture outside.
        window->flushRedecode();
        const QImage painted = window->Pic2->painted();
        const QPoint inside = shownAt(*window->Pic2, centre + QPointF(100, 100)) * ratio;
        QVERIFY(near(painted.pixelColor(inside), kMark));
        QVERIFY(near(painted.pixelColor(shownAt(*window->Pic2, outside) * ratio), kBase));
        QVERIFY(near(window->Pic1->painted().pixelColor(inside), kBase));
    }

    // The time-up answers show every marker over its difference in a panned zoomed view.
    void answersAtAZoomedView() {
        auto window = openWindow();
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        window->zoomAround(3, QPointF(2000, 1000));
        for (int t = 0; t < 60; ++t)
            window->tmrTime_Timer();
        QCOMPARE(shown_.size(), 1);
        const GameState& s = window->gameState();
        for (int m = 0; m < kDifferencesPerGame; ++m) {
            QVERIFY(window->shp2->at(m)->isVisible());
            const QRectF v = canvasToView(
                QRectF(s.regionLeft[m], s.regionTop[m], s.regionWidth[m], s.regionHeight[m]),
                window->view());
            QCOMPARE(window->shp2->at(m)->geometry(),
                     twipsRect(v.left(), v.top(), v.width(), v.height()));
        }
    }

    void wheelAndKeysZoomBothPanels() {
        auto window = openWindow();
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        QCOMPARE(window->view(), CanvasView());
        // One notch over Pic2 at a point: 1.25x, that point stays under the mouse.
        const QPoint at(300, 100);
        const QPointF under = viewToCanvas(pointToTwips(at), window->view());
        QWheelEvent wheel(at, window->Pic2->canvas()->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, kWheelNotch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(window->Pic2->canvas(), &wheel);
        QCOMPARE(window->view().zoom, 1.25);
        QCOMPARE(window->Pic1->view(), window->view());
        QVERIFY((viewToCanvas(pointToTwips(at), window->view()) - under).manhattanLength() < 1e-6);
        // The keys on the panels: "+" to 4x at most, "-" and "0" back, never below 1x.
        for (int k = 0; k < 10; ++k)
            press(window->Pic1, Qt::Key_Plus);
        QCOMPARE(window->view().zoom, 4.0);
        press(window->Pic1, Qt::Key_Minus);
        QCOMPARE(window->view().zoom, 3.2);
        press(window->Pic1, Qt::Key_0);
        QCOMPARE(window->view(), CanvasView());
        press(window->Pic1, Qt::Key_Minus);
        QCOMPARE(window->view(), CanvasView());

        // A right-button drag pans: the point taken hold of follows the mouse.
        press(window->Pic1, Qt::Key_Plus);
        press(window->Pic1, Qt::Key_Plus);
        const CanvasView before = window->view();
        QTest::mousePress(window->Pic1->canvas(), Qt::RightButton, {}, QPoint(200, 200));
        QMouseEvent move(QEvent::MouseMove, QPointF(180, 170),
                         window->Pic1->canvas()->mapToGlobal(QPointF(180, 170)), Qt::NoButton,
                         Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(window->Pic1->canvas(), &move);
        QTest::mouseRelease(window->Pic1->canvas(), Qt::RightButton, {}, QPoint(180, 170));
        const QPointF moved = window->view().origin - before.origin;
        QVERIFY(std::abs(moved.x() - pxToTwips(20) / before.zoom) < 1e-3);
        QVERIFY(std::abs(moved.y() - pxToTwips(30) / before.zoom) < 1e-3);
        QCOMPARE(window->labTime->text(), QStringLiteral("60")); // a right press costs nothing
        // Ctrl and an arrow pan too; the view never leaves the picture.
        for (int k = 0; k < 30; ++k)
            press(window->Pic2, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(window->view().origin.x(), 0.0);
        QVERIFY(!window->crosshair());

        // A new game starts at 1x.
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        QCOMPARE(window->view(), CanvasView());
        QCOMPARE(window->Pic2->view(), CanvasView());
    }

    // The zoomed view is decoded again from the JPEG at its size: its pixels match a fresh
    // decode of the picture at the zoomed size, not the 1x pixels stretched.
    void zoomedViewIsSharp_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("2x") << 2.0 << QPointF(3300, 3300);
        QTest::newRow("4x") << 4.0 << QPointF(1234, 4321);
    }
    void zoomedViewIsSharp() {
        QFETCH(double, zoom);
        QFETCH(QPointF, anchor);
        auto window = openWindow();
        QVERIFY(choose(*window, QStringLiteral("stripes.dat")));
        window->zoomAround(zoom, anchor);
        QVERIFY(window->redecodePending());
        const QImage stretched = window->Pic1->painted();
        window->flushRedecode();
        QVERIFY(!window->redecodePending());
        const QImage sharp = window->Pic1->painted();

        // A fresh decode of the whole picture at the zoomed size, cut to the view.
        const QSize backing = sharp.size();
        QImageReader reader(puzzleSet(store_.path(), QStringLiteral("stripes")).basePath);
        reader.setScaledSize(backing * zoom);
        const QImage whole = reader.read();
        QVERIFY(!whole.isNull());
        const QPointF offset = window->view().origin * zoom * backing.width() / kCanvasWidthTwips;
        const QImage fresh = whole.copy(QRect(offset.toPoint(), backing));

        const double sharpError = meanDifference(sharp, fresh);
        const double stretchedError = meanDifference(stretched, fresh);
        qInfo() << "mean difference: decoded again" << sharpError << "stretched" << stretchedError;
        QVERIFY2(sharpError < 10, qPrintable(QString::number(sharpError)));
        QVERIFY2(stretchedError > 50, qPrintable(QString::number(stretchedError)));
    }

    // A drawn scene held in memory is drawn again from the image at the zoomed size.
    void drawnSceneZoomedIsSharp() {
        auto window = openWindow();
        window->cmdNew_Click();
        window->zoomAround(4, QPointF(3000, 3000));
        window->flushRedecode();
        QString error;
        const auto scene = scenes::drawPuzzle(
            scenes::Level(window->cmbLevel->currentData().toInt()), 4242, &error);
        QVERIFY(scene);
        const QImage sharp = window->Pic1->painted();
        const QImage whole = scene->basePicture.scaled(sharp.size() * 4, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
        const QPointF offset = window->view().origin * 4 * sharp.width() / kCanvasWidthTwips;
        const double difference =
            meanDifference(sharp, whole.copy(QRect(offset.toPoint(), sharp.size())));
        qInfo() << "mean difference of the drawn scene decoded again" << difference;
        QVERIFY(difference < 12);
    }

    // Start, find all five and win with the keyboard alone.
    void wholeGameFromTheKeyboard() {
        auto window = openWindow();
        // Tab from the list to "新图" and press it with Space.
        window->cmbFile->setFocus();
        QWidget* focus = window->cmbFile;
        for (int k = 0; k < 8 && focus != window->cmdNew; ++k) {
            press(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
        }
        QCOMPARE(focus, static_cast<QWidget*>(window->cmdNew));
        press(focus, Qt::Key_Space);
        QVERIFY(window->gameState().regionCount >= 5);
        // The keys go to the panels at once.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->Pic1));
        QVERIFY(!window->crosshair());
        press(window->Pic1, Qt::Key_Down);
        QVERIFY(window->crosshair());
        QCOMPARE(window->Pic2->crosshair(), window->crosshair());

        // A miss from the keyboard costs as a left press does.
        const GameState s = window->gameState();
        QPointF miss(10, 10);
        QVERIFY(hitRegion(s, 10, 10) < 0);
        steerTo(*window, miss);
        press(window->Pic1, Qt::Key_Return);
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));
        QCOMPARE(window->labTime->accessibleDescription(), QStringLiteral("剩余 55 秒"));

        // Zoomed in, the crosshair still presses where it is.
        press(window->Pic1, Qt::Key_Plus);
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            steerTo(*window, centreOf(s, i));
            QVERIFY(visibleCanvas(window->view()).contains(*window->crosshair()));
            press(QApplication::focusWidget(), i % 2 ? Qt::Key_Space : Qt::Key_Enter);
            QVERIFY(window->shp1->at(i)->isVisible());
        }
        QCOMPARE(shown_.size(), 1);
        QVERIFY(shown_.last().contains(QStringLiteral("用时 5 秒")));
        QVERIFY(!window->cmdHint->isEnabled());
    }

    void keysOnThePanelsLeaveTheListAlone() {
        auto window = openWindow();
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        const int chosen = window->cmbFile->currentIndex();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->Pic1));
        press(QApplication::focusWidget(), Qt::Key_Down);
        press(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(window->cmbFile->currentIndex(), chosen);
        QVERIFY(window->crosshair());
        const QPointF first = *window->crosshair();
        press(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(*window->crosshair(), first - QPointF(frmMain::kCrosshairStepTwips, 0));
        // The next mouse press hides it again.
        QTest::mouseClick(window->Pic2->canvas(), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!window->crosshair());
        QVERIFY(!window->Pic1->crosshair());
        // Tab leaves the panel for the next control in line.
        press(window->Pic2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->cmbFile));
    }

    void everyControlHasAnAccessibleName() {
        auto window = openWindow();
        frmMake maker(window->makerState(), store_.path(), window.get());
        for (QWidget* top : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(&maker)}) {
            const auto children = top->findChildren<QWidget*>();
            int controls = 0;
            for (QWidget* w : children) {
                if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
                    !qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) &&
                    !qobject_cast<PicturePanel*>(w))
                    continue;
                if (w->parentWidget() != top)
                    continue; // parts of a control, such as a combo box's own line
                ++controls;
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
            QVERIFY(controls >= 10);
        }
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        QCOMPARE(window->labTime->accessibleDescription(), QStringLiteral("剩余 60 秒"));
    }

    void sourceListBesideSoundAndKept() {
        {
            auto window = openWindow();
            QCOMPARE(window->cmbSource->geometry(), QRect(339, 24, 73, 20));
            QStringList names;
            for (int i = 0; i < window->cmbSource->count(); ++i)
                names << window->cmbSource->itemText(i);
            QCOMPARE(names, (QStringList{QStringLiteral("插画"), QStringLiteral("照片"),
                                         QStringLiteral("每日一题")}));
            QCOMPARE(window->cmbSource->currentText(), QStringLiteral("插画"));
            chooseSource(*window, QStringLiteral("每日一题"));
        }
        auto again = openWindow();
        QCOMPARE(again->cmbSource->currentText(), QStringLiteral("每日一题"));
    }

    // Today's puzzle: the same all day, another tomorrow, at the weekday's level; its wins
    // make the streak the label and the win message show.
    void puzzleOfTheDayAndItsStreak() {
        QDate today(2024, 5, 15); // a Wednesday
        setDateSource([&today] { return today; });
        auto window = openWindow();
        chooseSource(*window, QStringLiteral("每日一题"));
        // The level list says "困难"; the day says "普通".
        window->cmbLevel->setCurrentIndex(window->cmbLevel->findText(QStringLiteral("困难")));
        window->cmdNew_Click();
        const QImage first = window->Pic1->painted();
        QCOMPARE(window->labBest->text(), QStringLiteral("连续 0 天"));
        QString error;
        const auto expected = scenes::drawPuzzle(scenes::Level::Normal, dailySeed(today), &error);
        QVERIFY(expected);
        QCOMPARE(window->gameState().regionCount, std::int16_t(expected->regions().size()));

        window->cmdNew_Click();
        QCOMPARE(window->Pic1->painted(), first);
        winByMouse(*window);
        QCOMPARE(shown_.size(), 1);
        QVERIFY(shown_.last().endsWith(QStringLiteral("\n\n用时 0 秒,连续 1 天")));
        QCOMPARE(window->labBest->text(), QStringLiteral("连续 1 天"));
        // Won again the same day: nothing more.
        window->cmdNew_Click();
        winByMouse(*window);
        QVERIFY(shown_.last().endsWith(QStringLiteral("连续 1 天")));

        today = today.addDays(1);
        window->cmdNew_Click();
        QVERIFY(window->Pic1->painted() != first);
        QCOMPARE(window->labBest->text(), QStringLiteral("连续 1 天"));
        winByMouse(*window);
        QVERIFY(shown_.last().endsWith(QStringLiteral("连续 2 天")));

        // A set from the list shows its best time again, and its win message has no streak.
        QVERIFY(choose(*window, QStringLiteral("five.dat")));
        QVERIFY(!window->labBest->text().contains(QStringLiteral("连续")));
        winByMouse(*window);
        QVERIFY(!shown_.last().contains(QStringLiteral("连续")));
        // "插画" draws from the seeds again, at the list's level.
        chooseSource(*window, QStringLiteral("插画"));
        window->cmdNew_Click();
        QCOMPARE(window->labBest->text(), QString());
    }

    // Screenshots for a person to look at, when KV_SHOT_DIR names a folder.
    void screenshots() {
        const QString folder = qEnvironmentVariable("KV_SHOT_DIR");
        if (folder.isEmpty())
            QSKIP("KV_SHOT_DIR not set");
        auto window = openWindow();
        chooseSource(*window, QStringLiteral("插画"));
        window->cmdNew_Click();
        const GameState& s = window->gameState();
        window->CheckBmp(kLeftButton, float(centreOf(s, 0).x()), float(centreOf(s, 0).y()));
        window->grab().save(QDir(folder).filePath("zoom1.png"));
        window->zoomAround(2, centreOf(s, 0));
        window->grab().save(QDir(folder).filePath("zoom2-stretched.png"));
        window->flushRedecode();
        window->grab().save(QDir(folder).filePath("zoom2.png"));
        window->zoomAround(2, centreOf(s, 0));
        window->flushRedecode();
        press(window->Pic1, Qt::Key_Down);
        press(window->Pic1, Qt::Key_Down, Qt::ShiftModifier);
        window->grab().save(QDir(folder).filePath("zoom4-crosshair.png"));
    }
};

KV_TEST_MAIN(TestPlayZoom)
#include "tst_playzoom.moc"
