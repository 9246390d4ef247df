// Games played through the main window, with sets the tests make themselves.

#include "dialogrecorders.h"
#include "game/ui/frmmain.h"
#include "setfixture.h"
#include "store/canvas.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

const QColor kBase(40, 120, 60);
const QColor kMark(230, 30, 30);

// Takes a canvas point in twips, turns it into logical pixels and then into a pixel of the painted
// image, which is larger by the device pixel ratio. At 15 twips to the pixel, 600 twips is logical
// pixel 40, or image pixel 80 at ratio 2. No zoom or pan is applied, so it holds only for a panel
// at its unzoomed view.
QColor shownAt(const PicturePanel* panel, QPointF twips) {
    const QImage painted = panel->painted();
    const QPointF px =
        QPointF(twipsToPx(twips.x()), twipsToPx(twips.y())) * painted.devicePixelRatio();
    return painted.pixelColor(px.toPoint());
}

} // namespace

// The sets are written once and shared by all the tests through the one store folder, while each
// test opens its own window, so clock, markers and picked regions never carry over from one test
// to the next.
class TestPlayWindow : public QObject {
    Q_OBJECT
    QTemporaryDir store_;
    QTemporaryDir config_; // the user's configuration folder, for the best times
    // Keeps the text, title and buttons of each message the window raises, and supplies the answer
    // to yes/no questions, so no test waits for a person.
    MessageRecorder recorder_;
    std::vector<QRect> regions_ = rowOfRegions(10);

    // The random source is replaced before any set is chosen, so the picks repeat from run to run.
    // The window has to be shown because isVisible() on a marker is false while its window is
    // hidden.
    std::unique_ptr<frmMain> openWindow() {
        auto window = std::make_unique<frmMain>(store_.path());
        window->setRandomSource(kvtest::countingRandom(11));
        window->show();
        return window;
    }

  private slots:
    void initTestCase() {
        // Has to come before the first window is opened, so that best times go to the temporary
        // folder and not to the real configuration of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        // Twice the panel's 449 x 457 logical pixels each way, so at ratio 2 one picture pixel
        // falls on one device pixel.
        const QImage base = plainPicture(QSize(898, 914), kBase);
        QVERIFY(writeSet(store_.path(), "five", base, alteredPicture(base, rowOfRegions(5), kMark),
                         regionTexts(rowOfRegions(5)), "5"));
        QVERIFY(writeSet(store_.path(), "ten", base, alteredPicture(base, regions_, kMark),
                         regionTexts(regions_), "10"));
        // The altered picture at another pixel size still lines up.
        const QImage small = plainPicture(QSize(449, 457), kBase);
        // The altered picture is half the base's size each way, but the region texts are the same
        // as for "ten".
        QVERIFY(writeSet(store_.path(), "sizes", base, alteredPicture(small, regions_, kMark),
                         regionTexts(regions_), "10"));
        // A null altered picture beside a good base and good regions: only the second picture can
        // make this set unplayable.
        QVERIFY(writeSet(store_.path(), "broken", base, QImage(), regionTexts(regions_), "10"));
    }
    // Runs before every test function and every data row, so message counts start from zero and a
    // No answer set by one row does not reach the next.
    void init() {
        recorder_.messages.clear();
        recorder_.yesNoAnswer = MessageAnswer::Yes;
    }

    void wholeGameToAWin() {
        auto window = openWindow();
        QVERIFY(choose(*window, "five.dat"));
        QVERIFY(recorder_.messages.isEmpty());
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
        QVERIFY(window->tmrTime->isActive());
        const GameState& s = window->gameState();
        for (int i = 0; i < 5; ++i) {
            // isHidden() reads the marker's own flag, so unlike !isVisible() it would not pass
            // merely because the window was not shown.
            QVERIFY(window->shp1->at(i)->isHidden());
            // Markers are already laid over their differences while hidden; a hit only has to show
            // them.
            QCOMPARE(
                window->shp1->at(i)->geometry(),
                twipsRect(s.regionLeft[i], s.regionTop[i], s.regionWidth[i], s.regionHeight[i]));
        }
        // Left panel for the first two, right panel for the rest.
        for (int i = 0; i < 5; ++i) {
            PicturePanel* panel = i < 2 ? window->Pic1 : window->Pic2;
            QTest::mouseClick(panel->canvas(), Qt::LeftButton, {}, centrePx(s, i));
            QVERIFY(window->shp1->at(i)->isVisible());
            QVERIFY(window->shp2->at(i)->isVisible());
        }
        // Five hits cost no time, which is also why the message below reports 0 seconds used: 60 -
        // 60.
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
        QVERIFY(!window->tmrTime->isActive());
        QCOMPARE(recorder_.messages.size(), 1);
        // The win message, then the time in a paragraph of its own.
        QVERIFY(recorder_.messages[0].text.startsWith(
            QStringLiteral("恭喜,你成功了!从上面的文件里再选一个试试吧,"
                           "你还可以自己做一个找茬的图来玩玩噢\n\n用时 0 秒,")));
        QCOMPARE(recorder_.messages[0].title, QStringLiteral("成功"));
        QCOMPARE(recorder_.messages[0].buttons, MessageButtons::Ok);
        // Presses after the win change nothing.
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        // The same press during a game would be a miss and leave 55.
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
    }

    void panelsShowBaseAndFivePastedDifferences() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        const GameState& s = window->gameState();
        // Holds the numbers of the regions in this game, counted from 0 in the set's order, so
        // they compare directly with r.
        QList<int> picked(s.picked.begin(), s.picked.end());
        for (int r = 0; r < 10; ++r) {
            const QPointF c(regions_[r].center().x(), regions_[r].center().y());
            QVERIFY(nearColour(shownAt(window->Pic1, c), kBase));
            // All ten regions are altered in the set's second picture, so an unpicked one showing
            // the base colour proves that only the picked ones were pasted.
            QVERIFY2(nearColour(shownAt(window->Pic2, c), picked.contains(r) ? kMark : kBase),
                     qPrintable(QString::number(r)));
        }
    }

    // The panels hold the pictures at the screen's device pixels, so they stay sharp on
    // high-density screens: a one-pixel line of the picture survives.
    void picturesAtDevicePixels() {
        QImage base = plainPicture(QSize(898, 914), kBase);
        for (int y = 0; y < base.height(); ++y)
            base.setPixelColor(449, y, Qt::white);
        const auto regions = rowOfRegions(5);
        QVERIFY(writeSet(store_.path(), "line", base, alteredPicture(base, regions, kMark),
                         regionTexts(regions), "5"));
        auto window = openWindow();
        window->LoadDat();
        QVERIFY(choose(*window, "line.dat"));
        const qreal ratio = window->Pic1->devicePixelRatioF();
        const QImage painted = window->Pic1->painted();
        QCOMPARE(painted.size(), QSize(449, 457) * ratio);
        // At ratio 1 the picture is halved and the white line blends with its neighbour: the base
        // has a grey value of 83, so the mix is about (255 + 83) / 2 = 169, short of the 200 asked
        // for here.
        if (ratio >= 2) {
            // Column 449 of the picture is device column 449 of the panel, sharp.
            QVERIFY(qGray(painted.pixel(449, 800)) > 200);
            QVERIFY(qGray(painted.pixel(447, 800)) < 150);
        }
    }

    void alteredPictureOfAnotherSizeLinesUp() {
        auto window = openWindow();
        QVERIFY(choose(*window, "sizes.dat"));
        QVERIFY(recorder_.messages.isEmpty());
        const GameState& s = window->gameState();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(nearColour(shownAt(window->Pic2, centre(s, i)), kMark));
            // Just outside the region the base picture shows.
            QVERIFY(nearColour(
                shownAt(window->Pic2, QPointF(s.regionLeft[i] - 60, centre(s, i).y())), kBase));
        }
    }

    void missesCostFiveSecondsAndRightButtonNothing() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        QTest::mouseClick(window->Pic2->canvas(), Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
        QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));
        // Calls the timer's handler directly, so a second passes without waiting for one.
        window->tmrTime_Timer();
        QCOMPARE(window->labTime->text(), QStringLiteral("54"));
    }

    void timeUpOffersTheAnswers_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes shows the answers") << true;
        QTest::newRow("no keeps them hidden") << false;
    }
    void timeUpOffersTheAnswers() {
        QFETCH(bool, yes);
        recorder_.yesNoAnswer = yes ? MessageAnswer::Yes : MessageAnswer::No;
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        // One difference is found first, so that the No row can tell found markers from unfound
        // ones.
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), 2));
        // The hit was free, so 59 ticks leave 1 second and no message; the 60th brings the clock
        // to 0 and ends the game.
        for (int i = 0; i < 59; ++i)
            window->tmrTime_Timer();
        QVERIFY(recorder_.messages.isEmpty());
        window->tmrTime_Timer();
        QCOMPARE(window->labTime->text(), QStringLiteral("0"));
        QVERIFY(!window->tmrTime->isActive());
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(recorder_.messages[0].text, QStringLiteral("时间到!想不相看看答案呢?"));
        QCOMPARE(recorder_.messages[0].title, QStringLiteral("提示"));
        QCOMPARE(recorder_.messages[0].buttons, MessageButtons::YesNo);
        for (int i = 0; i < 5; ++i) {
            // Yes reveals all five pairs; No leaves just the pair found earlier, index 2.
            QCOMPARE(window->shp1->at(i)->isVisible(), yes || i == 2);
            QCOMPARE(window->shp2->at(i)->isVisible(), yes || i == 2);
        }
        // The game is over: presses are ignored.
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(window->labTime->text(), QStringLiteral("0"));
    }

    void choosingAgainStartsOver() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), 0));
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        window->tmrTime_Timer();
        // The hit is free, the miss takes 5 and the tick 1: 60 - 5 - 1 = 54.
        QCOMPARE(window->labTime->text(), QStringLiteral("54"));
        QVERIFY(choose(*window, "five.dat"));
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
        QVERIFY(window->tmrTime->isActive());
        for (int i = 0; i < 5; ++i)
            QVERIFY(window->shp1->at(i)->isHidden() && window->shp2->at(i)->isHidden());
    }

    void unplayableSetLeavesTheGameInPlay() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        // A copy rather than a reference, since it is compared with the window's state after the
        // failed choice.
        const GameState before = window->gameState();
        QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {}, centrePx(before, 3));
        window->tmrTime_Timer();
        // Taken after the hit and the tick, right before the failed choice, so any repainting by
        // that choice would show up below.
        const QImage left = window->Pic1->painted(), right = window->Pic2->painted();

        QVERIFY(choose(*window, "broken.dat"));
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(recorder_.messages[0].title, QStringLiteral("提示"));
        QCOMPARE(recorder_.messages[0].buttons, MessageButtons::Ok);
        // The message has to name both the set and the picture that could not be used.
        QVERIFY(recorder_.messages[0].text.contains("broken"));
        QVERIFY(recorder_.messages[0].text.contains("找茬图片"));

        QCOMPARE(window->labTime->text(), QStringLiteral("59"));
        QVERIFY(window->tmrTime->isActive());
        QVERIFY(window->shp1->at(3)->isVisible());
        QCOMPARE(window->gameState().picked, before.picked);
        QCOMPARE(window->gameState().regionLeft, before.regionLeft);
        QCOMPARE(window->Pic1->painted(), left);
        QCOMPARE(window->Pic2->painted(), right);
        // The list goes back to the set still in play, so it never names a set that is not on the
        // panels.
        QCOMPARE(window->cmbFile->currentText(), QStringLiteral("ten.dat"));
        // Play goes on.
        QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        // The miss is counted from the kept clock: 59 - 5 = 54.
        QCOMPARE(window->labTime->text(), QStringLiteral("54"));
    }

    void unplayableFirstChoiceStartsNothing() {
        auto window = openWindow();
        QVERIFY(choose(*window, "broken.dat"));
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(!window->tmrTime->isActive());
        // With no earlier game to fall back on, the clock stays blank and the list returns to no
        // selection.
        QVERIFY(window->labTime->text().isEmpty());
        QCOMPARE(window->cmbFile->currentIndex(), -1);
    }
};

KV_TEST_MAIN(TestPlayWindow)
#include "tst_playwindow.moc"
