/*
 * Drives the maker window through its buttons and mouse events and checks the MakerState, the box
 * shapes, the recorded messages and the saved files. The usual path is to open two pictures,
 * switch adding on, drag boxes or have them found, name the set and save it. File choices come
 * from a queue of answers and messages go to a recorder, so most tests show no dialog. Opening a
 * picture clears the boxes and switches adding off, so a test that needs both opens its pictures
 * first. MakerState is held outside the window and survives its closing.
 */
#include "maker/ui/frmmake.h"
#include "plugins/pluginloader.h"
#include "widgets/picturepanel.h"
#include "widgets/shapes.h"

#include "store/canvas.h"
#include "store/profile.h"
#include "store/puzzlestore.h"

#include "dialogrecorders.h"
#include "hostilepictures.h"
#include "makerfixture.h"
#include "picturepairs.h"
#include "richphotos.h"
#include "setfixture.h"
#include "testfiles.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using kvtest::drag;
using kvtest::drawBoxes;
using kvtest::filesIn;
using kvtest::MakerFixture;
using kvtest::readAll;

namespace {

// Gathers a shape's position and size, so that one QCOMPARE checks the four values and prints them
// together when they differ.
struct Rect {
    float left, top, width, height;
};
Rect twips(const Shape* s) {
    return {s->leftTwips(), s->topTwips(), s->widthTwips(), s->heightTwips()};
}
// Exact float comparison is enough here: the expected values are whole multiples of 15 or are
// taken from the drawing's own regions.
bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

} // namespace

namespace QTest {
// QCOMPARE uses this specialisation to print a mismatch. It belongs in namespace QTest and has to
// come before the first comparison of two Rects. QTestLib frees the string it gets, hence the copy
// made by qstrdup.
template <> char* toString(const Rect& r) {
    return qstrdup(QByteArray::number(r.left) + ',' + QByteArray::number(r.top) + ',' +
                   QByteArray::number(r.width) + ',' + QByteArray::number(r.height));
}
} // namespace QTest

class TestFrmMake : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString base_, altered_, store_;

  private slots:
    void initTestCase() {
        // The finder behind cmdAuto is a plugin, so the folder has to be set before a test presses
        // that button. autoWithoutFinderPlugin changes it for a while and sets it back.
        setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
        QVERIFY(dir_.isValid());
        base_ = dir_.filePath(QStringLiteral("base.jpg"));
        altered_ = dir_.filePath(QStringLiteral("altered.jpg"));
        store_ = dir_.filePath(QStringLiteral("bmp"));
        // 898 by 914 is twice the drawing area's 449 by 457, so the pictures are shown at half
        // size without distortion.
        QVERIFY(kvtest::writeJpeg(base_, {898, 914}, Qt::blue));
        // The changed patch is 449 by 457 pixels, exactly the top-left quarter; picturesShown
        // relies on this.
        QVERIFY(kvtest::writeJpeg(altered_, {898, 914}, Qt::blue, {0, 0, 449, 457}));
    }
    // Removes the saved sets before each test and row. The pictures from initTestCase are outside
    // this folder and stay.
    void init() { QDir(store_).removeRecursively(); }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // Twips / 15, relative to the client area.
        QTest::newRow("Label1") << "Label1" << QRect(0, 0, 577, 41);
        QTest::newRow("cmdOpen1") << "cmdOpen1" << QRect(8, 48, 113, 25);
        QTest::newRow("img1") << "img1" << QRect(8, 80, 113, 105);
        QTest::newRow("cmdOpen2") << "cmdOpen2" << QRect(8, 192, 113, 25);
        QTest::newRow("cmdAuto") << "cmdAuto" << QRect(24, 220, 81, 25);
        QTest::newRow("cmdAdd") << "cmdAdd" << QRect(24, 248, 81, 25);
        QTest::newRow("cmdClear") << "cmdClear" << QRect(24, 280, 81, 25);
        QTest::newRow("Label2") << "Label2" << QRect(24, 320, 89, 17);
        QTest::newRow("txtName") << "txtName" << QRect(24, 336, 81, 26);
        QTest::newRow("cmdMake") << "cmdMake" << QRect(24, 368, 81, 25);
        QTest::newRow("Label3") << "Label3" << QRect(0, 400, 121, 97);
        // 449 by 457 pixels are 6735 by 6855 twips. Mouse positions in the tests below are pixels
        // within this control.
        QTest::newRow("Pic1") << "Pic1" << QRect(128, 40, 449, 457);
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        MakerState state;
        frmMake maker(state, store_);
        maker.show();
        auto* control = maker.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), &maker);
        QCOMPARE(control->geometry(), geometry);
        // isVisible also asks whether the window itself is shown, which is why show() has to come
        // first.
        QVERIFY(control->isVisible());
    }

    void windowAndCaptions() {
        MakerState state;
        frmMake maker(state, store_);
        QCOMPARE(maker.windowTitle(), QStringLiteral("找茬源文件制作"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(maker.minimumSize(), QSize(586, 506));
        QCOMPARE(maker.maximumSize(), QSize(586, 506));
        QVERIFY(maker.isModal());
        QVERIFY(!(maker.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(maker.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(maker.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(maker.cmdOpen1->text(), QStringLiteral("打开原始图片"));
        QCOMPARE(maker.cmdOpen2->text(), QStringLiteral("打开找茬图片"));
        QCOMPARE(maker.cmdAuto->text(), QStringLiteral("自动找框"));
        QCOMPARE(maker.cmdAdd->text(), QStringLiteral("添加框框"));
        QCOMPARE(maker.cmdClear->text(), QStringLiteral("清除框框"));
        QCOMPARE(maker.cmdMake->text(), QStringLiteral("制作"));
        QCOMPARE(maker.Label2->text(), QStringLiteral("设置找茬图名称"));
        QVERIFY(maker.Label1->text().startsWith(
            QStringLiteral("制作规则:先点击打开原始文件,然后点击打开找荐文件,再点击添加框框")));
        QVERIFY(maker.Label1->text().endsWith(
            QStringLiteral("你可以回到主界面上试试你自己制作的找茬图了")));
        QCOMPARE(
            maker.Label3->text(),
            QStringLiteral("你要先在图像制作软件里先做好两张图片,一张是原始的图片,不做任何修改,"
                           "另一张是在原始图片上做了10多处修改的图片,修改的越多,找茬就越难,"
                           "图片都是JPG格式的"));
        QVERIFY(maker.txtName->text().isEmpty());
        QVERIFY(maker.img1->hasScaledContents());
        // One shape exists before anything is drawn. It stays hidden until the first box takes it
        // over, so the count is 1 both with no box and with one.
        QCOMPARE(maker.shp1->count(), 1);
        const Shape* first = maker.shp1->at(0);
        QVERIFY(first->isHidden());
        QCOMPARE(first->parentWidget(), maker.Pic1->canvas());
        // 120 and 135 twips are 8 and 9 pixels. Drawing a box replaces these starting values.
        QCOMPARE(twips(first), (Rect{120, 120, 135, 135}));
        QCOMPARE(first->style().kind, Shape::Kind::Rectangle);
        QCOMPARE(first->style().color, QColor(255, 0, 0));
        QCOMPARE(first->style().outlineWidth, 1);
    }

    void tabOrder() {
        MakerState state;
        frmMake maker(state, store_);
        // The focus chain also runs through widgets that Tab doesn't stop at, such as labels, so
        // these are skipped until one accepts Tab focus.
        auto next = [](QWidget* from) {
            QWidget* w = from->nextInFocusChain();
            while (w && !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            return w;
        };
        // Pic1 stands at both ends, so the loop also checks that Tab returns from cmdAdd to the
        // start.
        const QList<QWidget*> order{maker.Pic1,     maker.cmdMake,  maker.cmdClear,
                                    maker.cmdOpen1, maker.cmdOpen2, maker.cmdAuto,
                                    maker.txtName,  maker.cmdAdd,   maker.Pic1};
        for (qsizetype i = 1; i < order.size(); ++i)
            QCOMPARE(next(order[i - 1]), order[i]);
    }

    void threeBoxes() {
        MakerState state;
        frmMake maker(state, store_);
        maker.cmdAdd->click();
        // Pixels times 15 give twips: 121 * 15 = 1815 and 142 * 15 = 2130, then (181 - 121) * 15 =
        // 900 and (191 - 142) * 15 = 735.
        drag(maker, {121, 142}, {181, 191});
        drag(maker, {300, 300}, {200, 250}); // up and to the left
        drag(maker, {10, 400}, {60, 380});
        QCOMPARE(state.boxCount, 3);
        QCOMPARE(maker.shp1->count(), 3);
        QCOMPARE(twips(maker.shp1->at(0)), (Rect{1815, 2130, 900, 735}));
        QCOMPARE(twips(maker.shp1->at(1)), (Rect{3000, 3750, 1500, 750}));
        QCOMPARE(twips(maker.shp1->at(2)), (Rect{150, 5700, 750, 300}));
        // isHidden asks about the shape's own state, whereas isVisible would also depend on
        // whether the window is shown.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!maker.shp1->at(i)->isHidden());
        // The same box back in pixels: 3000 / 15 = 200, 3750 / 15 = 250, 1500 / 15 = 100 and 750 /
        // 15 = 50. The drag ran up and to the left, but the position is still the top-left corner.
        QCOMPARE(maker.shp1->at(1)->geometry(), QRect(200, 250, 100, 50));
    }

    void nothingDrawn_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right button") << true << Qt::RightButton;
        QTest::newRow("before cmdAdd") << false << Qt::LeftButton;
    }
    void nothingDrawn() {
        QFETCH(bool, add);
        QFETCH(Qt::MouseButton, button);
        MakerState state;
        frmMake maker(state, store_);
        if (add)
            maker.cmdAdd->click();
        // A second drag follows, so that a first one that wrongly left something behind would show
        // in the count or the shapes.
        drag(maker, {10, 10}, {100, 100}, button);
        drag(maker, {110, 110}, {200, 200}, button);
        QCOMPARE(state.boxCount, 0);
        QCOMPARE(maker.shp1->count(), 1);
        QVERIFY(maker.shp1->at(0)->isHidden());
    }

    // A press and release without a move, or a flat drag, adds no box.
    void boxWithoutAreaAddsNothing() {
        MakerState state;
        frmMake maker(state, store_);
        maker.cmdAdd->click();
        drag(maker, {50, 50}, {50, 50});
        QCOMPARE(state.boxCount, 0);
        QVERIFY(maker.shp1->at(0)->isHidden());
        drag(maker, {10, 10}, {40, 40});
        // Both of these drags would have become box 1. Once dropped they may leave neither a count
        // nor a shape, so the real drag further down gets that index.
        drag(maker, {60, 60}, {60, 60});
        drag(maker, {60, 60}, {90, 60});
        QCOMPARE(state.boxCount, 1);
        QCOMPARE(maker.shp1->count(), 1);
        drag(maker, {60, 60}, {90, 90});
        QCOMPARE(state.boxCount, 2);
        QCOMPARE(maker.shp1->count(), 2);
    }

    // The state carries over to the next window; the controls start afresh.
    void reopenKeepsState() {
        MakerState state;
        {
            // The inner scope destroys the first window. The MakerState outside it is what passes
            // on to the second.
            frmMake maker(state, store_);
            maker.cmdAdd->click();
            drawBoxes(maker, 12);
            maker.txtName->setText("abc");
            QCOMPARE(state.boxCount, 12);
        }
        frmMake maker(state, store_);
        QVERIFY(state.addMode);
        QCOMPARE(state.boxCount, 12);
        // The state counts 12 boxes, but their shapes went with the closed window; this one has
        // just its hidden first shape.
        QCOMPARE(maker.shp1->count(), 1);
        QVERIFY(maker.txtName->text().isEmpty());
        QVERIFY(maker.img1->pixmap().isNull());
        // Adding is still on: the next box gets index 12.
        drag(maker, {10, 10}, {40, 40});
        QCOMPARE(state.boxCount, 13);
        // Shapes are found by box number, so this window's first box is at(12) and not at(0).
        QVERIFY(maker.shp1->at(12));
        QVERIFY(!maker.shp1->at(12)->isHidden());
        // Clearing removes this window's boxes, wherever they are numbered.
        maker.cmdClear->click();
        QCOMPARE(state.boxCount, 0);
        QCOMPARE(maker.shp1->count(), 1);
        QVERIFY(state.addMode);
    }

    void cancelledDialogs_data() {
        QTest::addColumn<bool>("base");
        QTest::newRow("base picture") << true;
        QTest::newRow("altered picture") << false;
    }
    void cancelledDialogs() {
        QFETCH(bool, base);
        MakerFixture f(store_);
        QVERIFY(f.openPictures(base_, altered_));
        // The boxes come after the pictures because opening a picture clears them. addBoxes also
        // switches adding on, which the check of addMode below relies on.
        f.addBoxes(3);

        (base ? f.maker.cmdOpen1 : f.maker.cmdOpen2)->click(); // no answer left: cancelled
        // Three entries: the two dialogs answered in openPictures and the cancelled one, which is
        // asked with the same filter.
        QCOMPARE(f.files.filters, QStringList(3, QStringLiteral("JPG文件|*.jpg")));
        // Cancelling the base picture's dialog switches adding off, and nothing else.
        QCOMPARE(f.state.addMode, !base);
        QCOMPARE(f.state.boxCount, 3);
        QCOMPARE(f.maker.shp1->count(), 3);
        // The paths keep the earlier choice; a cancelled dialog must not blank them.
        QCOMPARE(f.state.basePath, base_);
        QCOMPARE(f.state.alteredPath, altered_);
        QVERIFY(!f.maker.img1->pixmap().isNull());
    }

    void openingPicturesClearsBoxes_data() {
        QTest::addColumn<bool>("base");
        QTest::newRow("base picture") << true;
        QTest::newRow("altered picture") << false;
    }
    void openingPicturesClearsBoxes() {
        QFETCH(bool, base);
        MakerFixture f(store_);
        // No picture is open yet: boxes can be drawn on the empty canvas, and opening the first
        // picture clears them just the same.
        f.addBoxes(4);
        f.files.answers = {base ? base_ : altered_};
        (base ? f.maker.cmdOpen1 : f.maker.cmdOpen2)->click();
        QVERIFY(!f.state.addMode);
        QCOMPARE(f.state.boxCount, 0);
        QCOMPARE(f.maker.shp1->count(), 1);
        QVERIFY(f.maker.shp1->at(0)->isHidden());
        QCOMPARE(base ? f.state.basePath : f.state.alteredPath, base ? base_ : altered_);
        // The drag is repeated with adding off. If opening a picture had left it on, the count
        // would be 1.
        drag(f.maker, {10, 10}, {40, 40});
        QCOMPARE(f.state.boxCount, 0); // cmdAdd must be pressed again
    }

    void picturesShown() {
        MakerFixture f(store_);
        QVERIFY(f.openPictures(base_, altered_));
        // The thumbnail holds the base picture decoded at the drawing area's size.
        QCOMPARE(f.maker.img1->pixmap().size(),
                 QSize(449, 457) * f.maker.Pic1->devicePixelRatioF());
        // The altered picture covers the whole canvas: its black top-left quarter shows in
        // the canvas's top-left quarter, its blue elsewhere.
        const QImage painted = f.maker.Pic1->painted().scaled(449, 457);
        // The canvas may be painted at a higher device pixel ratio; scaled back to 449 by 457, the
        // sample points below hold on any screen.
        QCOMPARE(painted.size(), QSize(449, 457));
        // The black quarter ends near (224, 228), so (100, 100) is inside it, while (340, 340) and
        // (100, 340) are in the blue. Limits are used instead of exact colours because JPEG and
        // scaling shift the values a little.
        QVERIFY(qGray(painted.pixel(100, 100)) < 40);
        QVERIFY(qBlue(painted.pixel(340, 340)) > 200);
        QVERIFY(qBlue(painted.pixel(100, 340)) > 200);
    }

    void unloadablePictureChangesNothing() {
        const QString notes = dir_.filePath("notes.jpg");
        QVERIFY(kvtest::writeAll(notes, "not a picture"));
        MakerFixture f(store_);
        // Answers are used up in order: the first click opens a good picture, the second gets the
        // text file.
        f.files.answers = {altered_, notes};
        f.maker.cmdOpen2->click();
        // Drawn between the two clicks, since the first one clears the boxes. The failed second
        // click must leave both boxes and addMode as they are.
        f.addBoxes(2);
        f.maker.cmdOpen2->click();
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("提示"));
        QVERIFY(f.messages.messages[0].text.startsWith(QStringLiteral("这个图片无法打开")));
        QVERIFY(f.messages.messages[0].text.endsWith(notes));
        QCOMPARE(f.state.alteredPath, altered_);
        QCOMPARE(f.state.boxCount, 2);
        QVERIFY(f.state.addMode);
    }

    // Hostile pictures are refused with the reason, before they are decoded; what was open
    // stays.
    void hostilePictureChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        QTest::newRow("claims 40000 x 40000")
            << kvtest::progressiveBomb() << QStringLiteral("它太大(40000×40000 像素");
        // Losing its last 40 bytes leaves the picture without its end, while the header with the
        // size is still there to be read.
        QByteArray cut = kvtest::jpegBytes(QSize(64, 48));
        cut.chop(40);
        QTest::newRow("cut short") << cut << QStringLiteral("它不完整");
    }
    void hostilePictureChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        const QString hostile = dir_.filePath("hostile.jpg");
        QVERIFY(kvtest::writeAll(hostile, bytes));
        MakerFixture f(store_);
        // One answer per click below, in this order: base, hostile, altered, hostile. Each button
        // thus has a good picture open when it gets the bad one.
        f.files.answers = {base_, hostile, altered_, hostile};
        f.maker.cmdOpen1->click();
        // Taken after the good picture and before the bad one, to show later that the thumbnail
        // wasn't replaced.
        const QImage thumbnail = f.maker.img1->pixmap().toImage();
        f.maker.cmdOpen1->click();
        f.maker.cmdOpen2->click();
        // Has to follow the good altered picture, which clears the boxes. The hostile one after it
        // must not.
        f.addBoxes(2);
        f.maker.cmdOpen2->click();
        QCOMPARE(f.messages.messages.size(), 2);
        // Both buttons word the refusal alike, so one loop covers the two messages.
        for (const auto& message : f.messages.messages) {
            QCOMPARE(message.title, QStringLiteral("提示"));
            QVERIFY2(message.text.startsWith(QStringLiteral("这个图片无法打开,") + words),
                     qPrintable(message.text));
            QVERIFY(message.text.endsWith(QDir::toNativeSeparators(hostile)));
        }
        QCOMPARE(f.state.basePath, base_);
        QCOMPARE(f.maker.img1->pixmap().toImage(), thumbnail);
        QCOMPARE(f.state.alteredPath, altered_);
        QCOMPARE(f.state.boxCount, 2);
    }

    void makeTenBoxesNamedAbc() {
        MakerFixture f(store_);
        QVERIFY(f.openPictures(base_, altered_));
        f.maker.cmdAdd->click();
        drag(f.maker, {121, 142}, {181, 191});
        // Box 0 was dragged by hand, these are boxes 1 to 9. drawBoxes places its own box i at 150
        // + 450 * i twips, so the last starts at 150 + 450 * 8 = 3750.
        drawBoxes(f.maker, 9);
        f.maker.txtName->setText("abc");
        f.maker.cmdMake->click();

        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("制作成功"));
        QCOMPARE(f.messages.messages[0].buttons, MessageButtons::Ok);
        const QStringList lines = f.messages.messages[0].text.split("\r\n");
        // A heading, the three saved paths and a closing line; lines[3] is therefore the profile.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[3], QDir::toNativeSeparators(QDir(store_).filePath("abc.dat")));
        QCOMPARE(filesIn(store_), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        const QByteArray profile = readAll(QDir(store_).filePath("abc.dat"));
        // Box 0 has the twips of the first drag, box 1 is the first from drawBoxes. Numbering has
        // no gap between the two sources.
        QVERIFY(profile.startsWith("[bmp]\r\n0=1815,2130,900,735\r\n1=150,150,300,150\r\n"));
        QVERIFY(profile.endsWith("\r\n9=3750,150,300,150\r\nnum=10\r\n"));
        // Saving changes nothing on the window.
        QCOMPARE(f.state.boxCount, 10);
        QCOMPARE(f.maker.shp1->count(), 10);
        QCOMPARE(f.maker.txtName->text(), QStringLiteral("abc"));
        QVERIFY(f.state.addMode);
    }

    // "自动找框" puts a box over every change, drawn and saved like hand-drawn ones; a right
    // press removes one box and the saved keys close up.
    void autoBoxesThenRemoveOne() {
        std::vector<kvtest::Edit> edits = kvtest::allEdits();
        // One edit more than allEdits gives, which brings the changes to 11. One box can then be
        // removed and the set still has the ten that saving asks for.
        edits.push_back(kvtest::Edit::Added);
        const kvtest::PicturePair pair = kvtest::makePair(QSize(898, 914), edits, 31);
        const QString base = dir_.filePath("auto-1.jpg"), altered = dir_.filePath("auto-2.jpg");
        QVERIFY(kvtest::writeAll(base, pair.baseJpeg));
        QVERIFY(kvtest::writeAll(altered, pair.alteredJpeg));
        MakerFixture f(store_);
        QVERIFY(f.openPictures(base, altered));
        f.addBoxes(2); // replaced by the boxes found
        f.maker.cmdAuto->click();
        // Eleven boxes are enough for a set, so there is no hint. autoFindsTooFew covers the other
        // case.
        QCOMPARE(f.messages.messages.size(), 0);
        // 11 and not 13: the two boxes drawn by hand were replaced, not added to.
        QCOMPARE(f.state.boxCount, 11);
        QCOMPARE(f.maker.shp1->count(), 11);
        // Copied before the removal below, as the reference for what each remaining box should be.
        const std::vector<RegionTwips> found = f.maker.drawing().regions();
        for (int i = 0; i < 11; ++i) {
            const Shape* shape = f.maker.shp1->at(i);
            QVERIFY(!shape->isHidden());
            QCOMPARE(twips(shape),
                     (Rect{found[i].left, found[i].top, found[i].width, found[i].height}));
            QCOMPARE(shape->style().color, QColor(255, 0, 0));
        }

        // A right press inside box 4 removes it; the ones after it move down an index.
        const QPoint inside = QPoint(int(found[4].left + found[4].width / 2),
                                     int(found[4].top + found[4].height / 2)) /
                              kTwipsPerPixel;
        // Mouse events take canvas pixels, so the middle of the box was divided by kTwipsPerPixel
        // first.
        kvtest::mouse(f.maker.Pic1->canvas(), QEvent::MouseButtonPress, inside, Qt::RightButton,
                      Qt::RightButton);
        kvtest::mouse(f.maker.Pic1->canvas(), QEvent::MouseButtonRelease, inside, Qt::RightButton,
                      Qt::NoButton);
        QCOMPARE(f.state.boxCount, 10);
        QCOMPARE(f.maker.shp1->count(), 10);
        std::vector<RegionTwips> expected = found;
        // Dropping element 4 from the copy moves old box 5 to index 4, and so on up to old box 10
        // at index 9. Regions and shapes have to follow the same shift, or a shape would show
        // another box's place.
        expected.erase(expected.begin() + 4);
        QCOMPARE(f.maker.drawing().regions(), expected);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(twips(f.maker.shp1->at(i)), (Rect{expected[i].left, expected[i].top,
                                                       expected[i].width, expected[i].height}));
        // A right press where no box is removes nothing.
        kvtest::mouse(f.maker.Pic1->canvas(), QEvent::MouseButtonPress, {1, 455}, Qt::RightButton,
                      Qt::RightButton);
        QCOMPARE(f.state.boxCount, 10);

        // A box drawn by hand after them comes next; saving writes 0 .. 10 without gaps.
        drag(f.maker, {430, 5}, {440, 15});
        // The removal left 10 boxes, so the new one gets index 10. A stale count would leave a gap
        // in the saved keys.
        QCOMPARE(f.state.boxCount, 11);
        f.maker.txtName->setText("auto");
        f.maker.cmdMake->click();
        QCOMPARE(f.messages.messages.back().title, QStringLiteral("制作成功"));
        const QString profile = QDir(store_).filePath("auto.dat");
        QCOMPARE(ReadProfileValue("bmp", "num", "", profile), QStringLiteral("11"));
        // regionText turns the expected floats into the text a profile holds, so found boxes,
        // which needn't fall on whole pixels, can be compared as strings.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(ReadProfileValue("bmp", QString::number(i), "", profile),
                     regionText(expected[i].left, expected[i].top, expected[i].width,
                                expected[i].height));
        // The box from the last drag: 430 * 15 = 6450, 5 * 15 = 75, and 10 pixels either way make
        // 150.
        QCOMPARE(ReadProfileValue("bmp", "10", "", profile), QStringLiteral("6450,75,150,150"));
    }

    // Fewer than 10 changes: the boxes show and a hint says how many were found.
    void autoFindsTooFew() {
        const kvtest::PicturePair pair = kvtest::makePair(
            QSize(898, 914), {kvtest::Edit::Blob, kvtest::Edit::Mirrored, kvtest::Edit::Removed},
            32);
        const QString base = dir_.filePath("few-1.jpg"), altered = dir_.filePath("few-2.jpg");
        QVERIFY(kvtest::writeAll(base, pair.baseJpeg));
        QVERIFY(kvtest::writeAll(altered, pair.alteredJpeg));
        MakerFixture f(store_);
        QVERIFY(f.openPictures(base, altered));
        f.maker.cmdAuto->click();
        // One box for each of the three edits. They are kept although they are too few, so the
        // user can add the rest by hand.
        QCOMPARE(f.state.boxCount, 3);
        QCOMPARE(f.maker.shp1->count(), 3);
        QVERIFY(!f.maker.shp1->at(2)->isHidden());
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("提示"));
        // Looks for the two numbers, 3 found and 10 needed, and leaves the rest of the wording
        // open.
        QVERIFY2(f.messages.messages[0].text.contains(QStringLiteral("3处")) &&
                     f.messages.messages[0].text.contains(QStringLiteral("10处")),
                 qPrintable(f.messages.messages[0].text));
        // Saving still needs ten: the usual message, nothing written.
        f.maker.txtName->setText("few");
        // The name is filled in and both pictures are open, so the number of boxes is the one
        // thing left to refuse.
        f.maker.cmdMake->click();
        QCOMPARE(f.messages.messages.back().text,
                 QStringLiteral("请至少要选出10处不同的地方,才可以制作!"));
        QCOMPARE(f.messages.messages.back().title, QString());
        // An empty list: a refused save leaves nothing in the store folder.
        QCOMPARE(filesIn(store_), QStringList());
    }

    // Without both pictures the hint names the one missing; the boxes stay.
    void autoNeedsBothPictures_data() {
        QTest::addColumn<bool>("chooseBase");
        QTest::addColumn<QString>("names");
        QTest::newRow("no base") << false << QStringLiteral("打开原始图片");
        QTest::newRow("no altered") << true << QStringLiteral("打开找茬图片");
    }
    void autoNeedsBothPictures() {
        QFETCH(bool, chooseBase);
        QFETCH(QString, names);
        MakerFixture f(store_);
        // In the "no base" row neither picture is open, and the message asks for the base picture.
        if (chooseBase) {
            f.files.answers = {base_};
            f.maker.cmdOpen1->click();
        }
        // Comes after the picture is opened, which would otherwise clear the two boxes.
        f.addBoxes(2);
        // With the base picture alone the program offers to paint the differences; "否".
        f.messages.yesNoAnswer = MessageAnswer::No;
        f.maker.cmdAuto->click();
        // With a base picture there are two messages, the yes/no offer and, after "no", the hint.
        // Without one there is nothing to paint from, so the hint comes alone.
        QCOMPARE(f.messages.messages.size(), chooseBase ? 2 : 1);
        if (chooseBase)
            QCOMPARE(f.messages.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(f.messages.messages.back().title, QStringLiteral("提示"));
        QVERIFY2(f.messages.messages.back().text.contains(names),
                 qPrintable(f.messages.messages.back().text));
        QCOMPARE(f.state.boxCount, 2);
        QCOMPARE(f.maker.shp1->count(), 2);
    }

    // With only the base picture, "自动找框" offers to paint the differences; "是" puts the
    // painted picture, at the base picture's own size, in the drawing area with its boxes. A
    // right press on a box takes that change back; "制作" saves the pair.
    void paintsFromBaseThenRemoveOne() {
        const QString photo = dir_.filePath("photo.jpg");
        QVERIFY(kvtest::richPhoto({1400, 1000}, 3).save(photo, "JPEG", 92));
        MakerFixture f(store_);
        f.files.answers = {photo};
        f.maker.cmdOpen1->click();
        f.maker.cmdAuto->click();
        // The fixture's yes/no answer isn't set here, so this test depends on its default being
        // yes. autoNeedsBothPictures sets the no.
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("提示"));
        QCOMPARE(f.messages.messages[0].buttons, MessageButtons::YesNo);
        QVERIFY(!f.state.alteredPath.isEmpty());
        const int count = f.state.boxCount;
        // How many changes get painted isn't fixed, so a range is checked. Even 12 leaves 11 after
        // the removal below, still enough to save.
        QVERIFY2(count >= 12 && count <= 14, qPrintable(QString::number(count)));
        QCOMPARE(f.maker.shp1->count(), count);
        QVERIFY(!f.maker.shp1->at(count - 1)->isHidden());

        const QImage original = QImage(photo).convertToFormat(QImage::Format_RGB32);
        const QImage painted = QImage(f.state.alteredPath).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted.size(), original.size());
        const std::vector<RegionTwips> boxes = f.maker.drawing().regions();
        // The largest change under a box, in the pictures' own pixels.
        const auto change = [&](const QImage& altered, const RegionTwips& box) {
            // Boxes are in twips of the drawing area; this scale takes them to pixels of the
            // full-size photo, separately for x and y.
            const QPointF scale = picturePxPerTwip(original.size());
            const double sx = scale.x(), sy = scale.y();
            int largest = 0;
            // Two pixels are left out along each side, because rounding and JPEG noise near the
            // edge could mix in what lies outside the box.
            for (int y = int(box.top * sy) + 2; y < int((box.top + box.height) * sy) - 2; ++y)
                for (int x = int(box.left * sx) + 2; x < int((box.left + box.width) * sx) - 2;
                     ++x) {
                    // The largest difference in one colour channel counts, not a sum: (200, 10,
                    // 10) against (130, 15, 10) gives 70.
                    const QRgb a = original.pixel(x, y), b = altered.pixel(x, y);
                    largest =
                        std::max({largest, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            return largest;
        };
        // Well above what JPEG compression alone should cause, so there really is a painted change
        // under box 2.
        QVERIFY(change(painted, boxes[2]) > 60);

        // The middle of box 2, turned from twips into the canvas pixels that mouse events use.
        const QPoint inside = QPoint(int(boxes[2].left + boxes[2].width / 2),
                                     int(boxes[2].top + boxes[2].height / 2)) /
                              kTwipsPerPixel;
        kvtest::mouse(f.maker.Pic1->canvas(), QEvent::MouseButtonPress, inside, Qt::RightButton,
                      Qt::RightButton);
        kvtest::mouse(f.maker.Pic1->canvas(), QEvent::MouseButtonRelease, inside, Qt::RightButton,
                      Qt::NoButton);
        QCOMPARE(f.state.boxCount, count - 1);
        // Read again from the path in the state, since taking a change back alters the picture on
        // disk and not just the list of boxes.
        const QImage takenBack = QImage(f.state.alteredPath).convertToFormat(QImage::Format_RGB32);
        // Only recompression noise is left where the change was; the others stay.
        QVERIFY2(change(takenBack, boxes[2]) < 30,
                 qPrintable(QString::number(change(takenBack, boxes[2]))));
        // boxes is the list from before the removal, so boxes[3] is still the neighbour's region,
        // although the window now numbers that box 2.
        QVERIFY(change(takenBack, boxes[3]) > 40);

        f.maker.txtName->setText("painted");
        f.maker.cmdMake->click();
        QCOMPARE(f.messages.messages.back().title, QStringLiteral("制作成功"));
        const QString profile = QDir(store_).filePath("painted.dat");
        // The removed box is missing from the saved count as well, so picture and profile agree.
        QCOMPARE(ReadProfileValue("bmp", "num", "", profile), QString::number(count - 1));
        // The saved pair is byte for byte the painted file and the user's photo; neither is
        // compressed once more on the way.
        QCOMPARE(kvtest::readAll(QDir(store_).filePath("painted-2.jpg")),
                 kvtest::readAll(f.state.alteredPath));
        QCOMPARE(kvtest::readAll(QDir(store_).filePath("painted-1.jpg")), kvtest::readAll(photo));
    }

    // A plain photo is refused with the reason; nothing is drawn and no altered picture chosen.
    void paintingRefusesPlainPhoto() {
        const QString wall = dir_.filePath("wall.jpg");
        QVERIFY(kvtest::plainWall({1200, 900}, 4).save(wall, "JPEG", 92));
        MakerFixture f(store_);
        f.files.answers = {wall};
        f.maker.cmdOpen1->click();
        f.maker.cmdAuto->click();
        // The first message is the yes/no offer, the second the refusal. The photo is judged after
        // the user has agreed.
        QCOMPARE(f.messages.messages.size(), 2);
        QCOMPARE(
            f.messages.messages[1].text,
            QStringLiteral("这张照片内容太少，无法公平地制作找茬图，请换一张内容丰富的照片。"));
        QCOMPARE(f.messages.messages[1].title, QStringLiteral("提示"));
        QCOMPARE(f.state.boxCount, 0);
        QVERIFY(f.state.alteredPath.isEmpty());
    }

    // A picture that changed on disk after it was opened (replaced, or cut short by a copy
    // still running) is refused by "自动找框" with the reason the game gives; the boxes stay.
    void autoNamesARefusedPicture_data() {
        QTest::addColumn<bool>("base");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        QTest::newRow("base too large")
            << true << kvtest::progressiveBomb()
            << QStringLiteral("原始图片无法打开,它太大(40000×40000 像素");
        // Half the file is gone, but the header is intact, so the reason is that it's incomplete.
        // The row after it has no JPEG header at all and gets the damaged reason instead.
        QByteArray cut = kvtest::jpegBytes(QSize(898, 914));
        cut.chop(cut.size() / 2);
        QTest::newRow("altered cut short")
            << false << cut << QStringLiteral("找茬图片无法打开,它不完整");
        QTest::newRow("altered damaged")
            << false << QByteArray("not a picture at all")
            << QStringLiteral("找茬图片无法打开,它可能不是JPG图片或者已经损坏");
    }
    void autoNamesARefusedPicture() {
        QFETCH(bool, base);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        // Works on copies, because the test overwrites one of them and other tests still need
        // base_ and altered_ intact.
        const QString first = dir_.filePath("changing-1.jpg"),
                      second = dir_.filePath("changing-2.jpg");
        QVERIFY(kvtest::writeAll(first, kvtest::readAll(base_)));
        QVERIFY(kvtest::writeAll(second, kvtest::readAll(altered_)));
        // Neither object is passed to the window: they take over the dialogs just by existing, so
        // they are created before the first click and live to the end of the test.
        kvtest::OpenFileQueue files;
        kvtest::MessageRecorder messages;
        MakerState state;
        frmMake maker(state, store_);
        files.answers = {first, second};
        maker.cmdOpen1->click();
        maker.cmdOpen2->click();
        maker.cmdAdd->click();
        drawBoxes(maker, 2);
        const QString changed = base ? first : second;
        // Overwritten after both pictures were opened without trouble. cmdAuto therefore has to
        // read the files again, and check them again, instead of relying on what was found at
        // opening.
        QVERIFY(kvtest::writeAll(changed, bytes));
        maker.cmdAuto->click();
        QCOMPARE(messages.messages.size(), std::size_t(1));
        QCOMPARE(messages.messages[0].title, QStringLiteral("提示"));
        QVERIFY2(messages.messages[0].text.startsWith(words),
                 qPrintable(messages.messages[0].text));
        QVERIFY(messages.messages[0].text.endsWith(QDir::toNativeSeparators(changed)));
        QCOMPARE(state.boxCount, 2);
        QCOMPARE(maker.shp1->count(), 2);
    }

    // An installation without the finder plugin: the hint says so, the boxes stay.
    void autoWithoutFinderPlugin() {
        // An empty folder stands for the missing plugin. Earlier tests have already used the
        // finder, and the new folder still has to count at the next click.
        QTemporaryDir noPlugins;
        setPluginFolder(noPlugins.path());
        MakerFixture f(store_);
        QVERIFY(f.openPictures(base_, altered_));
        f.addBoxes(2);
        f.maker.cmdAuto->click();
        // Put back before the outcome is checked: a failing check returns at once, and later tests
        // would then run without the finder.
        setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].title, QStringLiteral("提示"));
        QVERIFY2(f.messages.messages[0].text.contains(QStringLiteral("缺少自动找框的组件")),
                 qPrintable(f.messages.messages[0].text));
        QCOMPARE(f.state.boxCount, 2);
        QCOMPARE(f.maker.shp1->count(), 2);
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The refusal for too few boxes has no title, unlike the two rows below it.
        QTest::newRow("nine boxes") << 9 << "abc"
                                    << "请至少要选出10处不同的地方,才可以制作!" << QString();
        QTest::newRow("empty name") << 10 << ""
                                    << "请在上面的文本框内为你的找茬图设置一个好听的名字吧!"
                                    << "提示";
        // This name would lead out of the store folder if it were joined to the path unchecked.
        QTest::newRow("name with a path")
            << 10 << "../../x"
            << "找茬图名称里不能有 \\ / : * ? \" < > | 这些符号,也不能有控制字符,请换一个名称。"
            << "提示";
    }
    void refusalsWriteNothing() {
        QFETCH(int, boxes);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The folder around the store is listed before and after, so a file written beside the
        // store would be noticed too.
        const QStringList outside = filesIn(dir_.path());
        MakerFixture f(store_);
        // With two good pictures open, the box count or the name is the one thing left to refuse.
        QVERIFY(f.openPictures(base_, altered_));
        f.addBoxes(boxes);
        f.maker.txtName->setText(name);
        f.maker.cmdMake->click();
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].text, text);
        QCOMPARE(f.messages.messages[0].title, title);
        QVERIFY(!QFileInfo::exists(store_));
        QCOMPARE(filesIn(dir_.path()), outside);
    }

    // After reopening, boxCount carried over, so the new boxes are numbered from 12; the
    // set still gets the keys 0 to 9 and "num" 10.
    void savedAfterReopen() {
        // Stands for what an earlier window left behind: adding on, 12 boxes counted and both
        // paths chosen, but no shapes or regions.
        MakerState start;
        start.addMode = true;
        start.boxCount = 12;
        start.basePath = base_;
        start.alteredPath = altered_;
        MakerFixture f(store_, start);
        // cmdAdd isn't pressed, since adding is on in the state handed over; no dialog is needed
        // for the pictures either.
        drawBoxes(f.maker, 10);
        QCOMPARE(f.state.boxCount, 22);
        f.maker.txtName->setText("again");
        f.maker.cmdMake->click();
        QCOMPARE(f.messages.messages.at(0).title, QStringLiteral("制作成功"));
        const QByteArray profile = readAll(QDir(store_).filePath("again.dat"));
        QVERIFY(profile.startsWith("[bmp]\r\n0=150,150,300,150\r\n"));
        QVERIFY(profile.endsWith("\r\n9=4200,150,300,150\r\nnum=10\r\n"));
        // The section line, ten keys and num make 12 lines. Keys numbered from 12, or the old
        // window's boxes, would break one of these three checks.
        QCOMPARE(profile.count('\n'), 12);
    }

    void escapeKeepsTheWindowOpen() {
        MakerState state;
        frmMake maker(state, store_);
        maker.show();
        // A QDialog closes on Escape by default, so the window has to override that, or a stray
        // key would throw away the boxes drawn so far.
        QTest::keyClick(&maker, Qt::Key_Escape);
        QVERIFY(maker.isVisible());
        // Closing in the normal way still has to work.
        maker.close();
        QVERIFY(!maker.isVisible());
    }

    // The real open-file dialog lists JPEG files whatever the letter case of ".jpg".
    void realDialogMatchesAnyCase() {
        QTemporaryDir pictures;
        // Three names match in different letter case. d.png has another extension, and e.jpeg.txt
        // has the letters in the middle but not at the end.
        for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.png", "e.jpeg.txt"}) {
            QFile file(pictures.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList listed;
        bool found = false;
        // chooseOpenFile blocks in the dialog's own event loop, so the test's part is queued
        // beforehand and runs inside that loop. Capturing by reference works because these locals
        // outlive the blocking call.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            found = true;
            dialog->setDirectory(pictures.path());
            // "listView" is the object name that Qt's own file dialog gives its list; a native
            // system dialog has no such child widget.
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            if (view) {
                // The file system model fills in the background, so the rows are waited for while
                // events keep running. Three is the number of files that should match.
                const bool loaded = QTest::qWaitFor(
                    [&] { return view->model()->rowCount(view->rootIndex()) >= 3; });
                Q_UNUSED(loaded); // the comparison below tells what was listed
                for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
                    listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
            }
            // Ends the blocking call below, which then returns an empty string as for a user who
            // cancels.
            dialog->reject();
        });
        const QString chosen =
            chooseOpenFile(nullptr, QStringLiteral("JPG文件"), QStringLiteral("*.jpg"));
        QVERIFY(found);
        QVERIFY(chosen.isEmpty());
        // The dialog's sort order isn't what is tested. Sorting without regard to case puts B.JPG
        // between the other two, as in the expected list.
        listed.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, (QStringList{"a.jpg", "B.JPG", "c.Jpg"}));
    }
};

KV_TEST_MAIN(TestFrmMake)
#include "tst_frmmake.moc"
