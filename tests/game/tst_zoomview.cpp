// Zoom arithmetic: the view stays inside the picture between 1x and 4x, the point under the
// mouse stays put while zooming, and the part of a picture to decode covers what is seen at
// the view's resolution.

#include "game/zoomview.h"
#include "testmain.h"

#include <QTest>

using namespace kv;

namespace {
const QRectF kCanvas(0, 0, kCanvasWidthTwips, kCanvasHeightTwips);

bool near(QPointF a, QPointF b, double tolerance = 1e-6) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}
} // namespace

class TestZoomView : public QObject {
    Q_OBJECT
  private slots:
    void zoomKeepsTheAnchorInPlace_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("1x to 1.25x in the middle") << 1.0 << 1.25 << QPointF(3000, 3400);
        QTest::newRow("2x to 4x off centre") << 2.0 << 2.0 << QPointF(1500, 2600);
        QTest::newRow("4x out to 3.2x") << 4.0 << 0.8 << QPointF(2000, 2000);
    }
    void zoomKeepsTheAnchorInPlace() {
        QFETCH(double, zoom);
        QFETCH(double, factor);
        QFETCH(QPointF, anchor);
        // A view at `zoom` that shows `anchor` in its middle.
        const CanvasView start =
            clampView({zoom, anchor - QPointF(kCanvasWidthTwips, kCanvasHeightTwips) / (2 * zoom)});
        const CanvasView zoomed = zoomAround(start, factor, anchor);
        QCOMPARE(zoomed.zoom, zoom * factor);
        QVERIFY(near(canvasToView(anchor, zoomed), canvasToView(anchor, start)));
        QVERIFY(near(viewToCanvas(canvasToView(anchor, zoomed), zoomed), anchor));
    }

    // Near an edge the anchor gives way: nothing beyond the picture is ever shown.
    void viewNeverLeavesThePicture_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("top left corner") << 4.0 << QPointF(0, 0);
        QTest::newRow("bottom right corner")
            << 4.0 << QPointF(kCanvasWidthTwips, kCanvasHeightTwips);
        QTest::newRow("beyond the canvas") << 2.0 << QPointF(-900, 9000);
    }
    void viewNeverLeavesThePicture() {
        QFETCH(double, factor);
        QFETCH(QPointF, anchor);
        const CanvasView view = zoomAround(CanvasView(), factor, anchor);
        QVERIFY(kCanvas.contains(visibleCanvas(view)));
        const CanvasView panned = panBy(view, QPointF(-1e6, 1e6));
        QVERIFY(kCanvas.contains(visibleCanvas(panned)));
        QCOMPARE(panned.origin.x(), 0.0);
        QCOMPARE(panned.origin.y(), kCanvasHeightTwips - kCanvasHeightTwips / panned.zoom);
    }

    void zoomStaysBetweenOneAndFour() {
        CanvasView view;
        for (int notch = 0; notch < 20; ++notch)
            view = zoomAround(view, zoomFactor(1), QPointF(100, 100));
        QCOMPARE(view.zoom, 4.0);
        for (int notch = 0; notch < 20; ++notch)
            view = zoomAround(view, zoomFactor(-1), QPointF(100, 100));
        QCOMPARE(view, CanvasView());
        QCOMPARE(zoomFactor(2), 1.25 * 1.25);
        // At 1x there is nothing to pan.
        QCOMPARE(panBy(CanvasView(), QPointF(300, 300)), CanvasView());
    }

    void showPointPansJustEnough() {
        const CanvasView view = clampView({2.0, QPointF(0, 0)});
        // Inside with room to spare: unchanged.
        QCOMPARE(showPoint(view, QPointF(1000, 1000), 100), view);
        // Beyond the right edge of what is seen: moves right, just enough.
        const CanvasView moved = showPoint(view, QPointF(4000, 1000), 100);
        QCOMPARE(moved.origin.y(), 0.0);
        QCOMPARE(visibleCanvas(moved).right(), 4100.0);
    }

    void clipAtOneIsTheWholePicture() {
        const ViewClip clip = clipForView(QSize(4000, 3000), CanvasView(), QSize(449, 457));
        QVERIFY(clip.source.isEmpty());
        QCOMPARE(clip.pixels, QSize(449, 457));
        QCOMPARE(clip.canvasTwips, kCanvas);
    }

    void clipCoversTheViewAtItsResolution_data() {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("photo at 2x") << QSize(4000, 3000) << 2.0 << QPointF(1000, 2000);
        QTest::newRow("photo at 4x, bottom right")
            << QSize(4000, 3000) << 4.0 << QPointF(5051.25, 5141.25);
        QTest::newRow("small picture at 4x") << QSize(449, 457) << 4.0 << QPointF(1234, 77);
    }
    void clipCoversTheViewAtItsResolution() {
        QFETCH(QSize, natural);
        QFETCH(double, zoom);
        QFETCH(QPointF, origin);
        const QSize viewPixels(449, 457);
        const CanvasView view = clampView({zoom, origin});
        const ViewClip clip = clipForView(natural, view, viewPixels);
        QVERIFY(QRect(QPoint(0, 0), natural).contains(clip.source));
        // The part covers what is seen, at most a picture pixel more on each side.
        const QRectF seen = visibleCanvas(view);
        QVERIFY(clip.canvasTwips.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(seen));
        const double pixelTwips = double(kCanvasWidthTwips) / natural.width();
        QVERIFY(clip.canvasTwips.width() <= seen.width() + 2 * pixelTwips + 1e-6);
        // As many device pixels per twip as the view has.
        const double wanted = viewPixels.width() / seen.width();
        QVERIFY(std::abs(clip.pixels.width() / clip.canvasTwips.width() - wanted) < 0.01 * wanted);
        // The source rectangle and its canvas twips are the same part of the picture.
        QCOMPARE(qRound(clip.canvasTwips.left() * natural.width() / kCanvasWidthTwips),
                 clip.source.left());
    }
};

KV_TEST_APPLESS_MAIN(TestZoomView)
#include "tst_zoomview.moc"
