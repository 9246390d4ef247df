/*
 * Checks how button, pointer and twip coordinates turn into numbered boxes, with no window
 * involved. A drag is press, then move, then release on a BoxDrawing; release reports the box's
 * index and, if the box was large enough, the box itself. BoxDrawing works on a MakerState owned
 * by the test, which reads the box count and start point back from it. The state can outlive a
 * BoxDrawing, so the count may run ahead of the boxes that one object holds. Coordinates are
 * twips, 15 to a pixel.
 */
#include "maker/boxdrawing.h"
#include "testmain.h"

#include <QTest>

using namespace kv;

// Lets addColumn and QFETCH carry a RegionTwips through Qt's meta-type system. The macro
// specialises a template of Qt's, so it stands outside the namespaces and spells the type out in
// full.
Q_DECLARE_METATYPE(kv::RegionTwips)

namespace {

// Drags from (x0, y0) over the middle to (x1, y1) with the left button.
std::optional<BoxDrawing::Release> drag(BoxDrawing& d, float x0, float y0, float x1, float y1) {
    // A refused press ends the drag here; callers that read ->index count on the press being
    // taken.
    if (!d.press(Qt::LeftButton, x0, y0))
        return std::nullopt;
    d.move(Qt::LeftButton, (x0 + x1) / 2, (y0 + y1) / 2);
    d.move(Qt::LeftButton, x1, y1);
    return d.release(Qt::LeftButton, x1, y1);
}

} // namespace

class TestBoxDrawing : public QObject {
    Q_OBJECT
  private slots:
    void boxFromDragAnyDirection_data() {
        QTest::addColumn<float>("x0");
        QTest::addColumn<float>("y0");
        QTest::addColumn<float>("x1");
        QTest::addColumn<float>("y1");
        QTest::addColumn<RegionTwips>("box");
        const RegionTwips box{1815, 2130, 900, 735};
        QTest::newRow("right and down") << 1815.f << 2130.f << 2715.f << 2865.f << box;
        QTest::newRow("left and up") << 2715.f << 2865.f << 1815.f << 2130.f << box;
        QTest::newRow("left and down") << 2715.f << 2130.f << 1815.f << 2865.f << box;
        QTest::newRow("right and up") << 1815.f << 2865.f << 2715.f << 2130.f << box;
        // The far corner is cut back to x 6675 and y 6795, that is 6000 + 675 and 6000 + 795. In
        // pixels the limit is 445 by 453.
        QTest::newRow("past the right and bottom edges")
            << 6000.f << 6000.f << 9000.f << 7500.f << RegionTwips{6000, 6000, 675, 795};
        // The last visible column and row lie under the panel's frame: no press lands there.
        QTest::newRow("from the last visible column past the right edge")
            << 6660.f << 300.f << 6800.f << 900.f << RegionTwips{6660, 300, 15, 600};
        // The starting point is clamped as well: y 6840 becomes 6795, and 6795 - 6000 leaves a
        // height of 795.
        QTest::newRow("from under the frame at the bottom")
            << 300.f << 6840.f << 600.f << 6000.f << RegionTwips{300, 6000, 300, 795};
        QTest::newRow("past the left and top edges")
            << 300.f << 450.f << -600.f << -15.f << RegionTwips{0, 0, 300, 450};
        QTest::newRow("fractional twips kept")
            << 100.5f << 200.f << 400.f << 500.25f << RegionTwips{100.5f, 200, 299.5f, 300.25f};
    }
    void boxFromDragAnyDirection() {
        QFETCH(float, x0);
        QFETCH(float, y0);
        QFETCH(float, x1);
        QFETCH(float, y1);
        QFETCH(RegionTwips, box);
        QCOMPARE(boxFromDrag(x0, y0, x1, y1), box);
    }

    void threeBoxesInOrder() {
        MakerState state;
        state.addMode = true;
        BoxDrawing d(state);
        QCOMPARE(drag(d, 15, 30, 315, 330)->index, 0);
        QCOMPARE(drag(d, 2715, 2865, 1815, 2130)->index, 1);
        QCOMPARE(drag(d, 600, 600, 900, 750)->index, 2);
        QCOMPARE(state.boxCount, 3);
        // The start point of the latest press stays in the state after the release.
        QCOMPARE(state.startX, 600.f);
        QCOMPARE(state.startY, 600.f);
        const std::vector<RegionTwips> expected{
            {15, 30, 300, 300}, {1815, 2130, 900, 735}, {600, 600, 300, 150}};
        QCOMPARE(d.regions(), expected);
    }

    void moveFollowsThePointer() {
        MakerState state;
        state.addMode = true;
        BoxDrawing d(state);
        QCOMPARE(d.press(Qt::LeftButton, 1500, 1500), std::optional<int>(0));
        const auto change = d.move(Qt::LeftButton, 1200, 1800);
        QVERIFY(change);
        QCOMPARE(change->index, 0);
        // The box spans press point and pointer: x runs from 1200 to 1500, y from 1500 to 1800.
        // Here the left edge follows the pointer while the top edge stays at the press.
        QCOMPARE(change->box, (RegionTwips{1200, 1500, 300, 300}));
        // Another button held as well, or none: the box stays where it is.
        QVERIFY(!d.move(Qt::LeftButton | Qt::RightButton, 3000, 3000));
        QVERIFY(!d.move(Qt::NoButton, 3000, 3000));
    }

    void nothingDrawn_data() {
        QTest::addColumn<bool>("addMode");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right button") << true << Qt::RightButton;
        QTest::newRow("middle button") << true << Qt::MiddleButton;
        QTest::newRow("adding not switched on") << false << Qt::LeftButton;
    }
    void nothingDrawn() {
        QFETCH(bool, addMode);
        QFETCH(Qt::MouseButton, button);
        MakerState state;
        state.addMode = addMode;
        // 7 is a marker: a refused press must leave the start point alone.
        state.startX = 7;
        BoxDrawing d(state);
        QVERIFY(!d.press(button, 100, 100));
        // With no press accepted there is no drag, so even the left button's move and release have
        // nothing to act on.
        QVERIFY(!d.move(Qt::LeftButton, 500, 500));
        QVERIFY(!d.release(button, 500, 500));
        QVERIFY(!d.release(Qt::LeftButton, 500, 500));
        QCOMPARE(state.boxCount, 0);
        QCOMPARE(state.startX, 7.f);
        QVERIFY(d.boxes().empty());
    }

    // A box without area, or under 3 pixels either way, is one no player could find: it is
    // dropped, and the next press draws at the same index.
    void boxWithoutAreaDropped_data() {
        QTest::addColumn<float>("x1");
        QTest::addColumn<float>("y1");
        QTest::newRow("press and release at one point") << 1500.f << 1500.f;
        QTest::newRow("flat") << 3000.f << 1500.f;
        QTest::newRow("thin") << 1500.f << 15.f;
        QTest::newRow("outside the canvas on one side") << -300.f << 900.f;
        QTest::newRow("one pixel square") << 1515.f << 1515.f;
        QTest::newRow("two pixels wide") << 1530.f << 3000.f;
    }
    void boxWithoutAreaDropped() {
        QFETCH(float, x1);
        QFETCH(float, y1);
        MakerState state;
        state.addMode = true;
        BoxDrawing d(state);
        drag(d, 0, 0, 150, 150);
        // The row that ends at x -300 starts at x 0: its end is clamped to 0, which leaves no
        // width. No move comes in between, so release has to use its own point as the far corner.
        d.press(Qt::LeftButton, x1 == -300.f ? 0 : 1500, 1500);
        const auto released = d.release(Qt::LeftButton, x1, y1);
        QVERIFY(released);
        // A dropped box still gives a Release, with the index it would have had and an empty box.
        QCOMPARE(released->index, 1);
        QVERIFY(!released->box);
        QCOMPARE(state.boxCount, 1);
        QCOMPARE(d.boxes().size(), std::size_t(1));
        QCOMPARE(drag(d, 300, 300, 450, 450)->index, 1);
    }

    void threePixelBoxKept() {
        MakerState state;
        state.addMode = true;
        BoxDrawing d(state);
        // 1545 - 1500 is 45 twips, exactly 3 pixels, the smallest side that is kept.
        const auto released = drag(d, 1500, 1500, 1545, 1545);
        QVERIFY(released && released->box);
        QCOMPARE(state.boxCount, 1);
    }

    void clearStartsOver() {
        MakerState state;
        state.addMode = true;
        BoxDrawing d(state);
        drag(d, 0, 0, 150, 150);
        drag(d, 300, 300, 450, 450);
        // This drag is left open: clear has to end it too, so that the later release finds nothing
        // to finish.
        d.press(Qt::LeftButton, 600, 600);
        d.clear();
        QCOMPARE(state.boxCount, 0);
        QVERIFY(d.boxes().empty());
        QVERIFY(!d.drawing());
        QVERIFY(state.addMode);
        QVERIFY(!d.release(Qt::LeftButton, 900, 900));
        // One pixel square, so the box is dropped, but the release still reports index 0.
        QCOMPARE(drag(d, 15, 15, 30, 30)->index, 0);
    }

    // A new window on the same state goes on counting from where the last one stopped,
    // but the regions it saves are only its own boxes, numbered from 0.
    void stateCarriesOverToTheNextWindow() {
        MakerState state;
        state.addMode = true;
        {
            BoxDrawing first(state);
            for (int i = 0; i < 12; ++i)
                drag(first, 15.f * i, 0, 15.f * i + 150, 150);
        }
        QCOMPARE(state.boxCount, 12);
        BoxDrawing second(state);
        QVERIFY(second.boxes().empty());
        // The index comes from the shared count of 12, although this object holds no box yet.
        QCOMPARE(drag(second, 600, 600, 750, 750)->index, 12);
        QCOMPARE(state.boxCount, 13);
        QCOMPARE(second.regions(), (std::vector<RegionTwips>{{600, 600, 150, 150}}));
    }
};

KV_TEST_APPLESS_MAIN(TestBoxDrawing)
#include "tst_boxdrawing.moc"
