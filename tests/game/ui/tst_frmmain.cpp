/*
 * Builds the game's main window over a temporary store folder and checks the state it starts in:
 * control geometry, captions, fonts, hidden markers, tab order and the list of puzzle files. No
 * game is started here; a few tests show the window, since visibility, the icon and mouse input
 * depend on it, and the others read the window as constructed. Every test makes its own folder and
 * window, so the tests share no state and can run in any order.
 */
#include "game/ui/frmmain.h"
#include "testfiles.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/shapes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {
// Reads the item texts in index order, so a caller that doesn't care about the order must sort the
// result.
QStringList entries(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests; layout_data()
// only supplies rows to layout(), which runs once per row.
class TestFrmMain : public QObject {
    Q_OBJECT
  private slots:
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("visible");
        // Twips / 15, relative to the client area.
        QTest::newRow("picWeb") << "picWeb" << QRect(0, 0, 1213, 20) << false;
        // For example, a left of 12480 twips and a width of 1215 become 832 and 81 pixels.
        QTest::newRow("cmdSetup") << "cmdSetup" << QRect(832, 24, 81, 25) << true;
        QTest::newRow("cmbFile") << "cmbFile" << QRect(8, 24, 153, 20) << true;
        QTest::newRow("Pic1") << "Pic1" << QRect(8, 48, 449, 457) << true;
        QTest::newRow("Pic2") << "Pic2" << QRect(464, 48, 449, 457) << true;
        QTest::newRow("labTime") << "labTime" << QRect(440, 16, 41, 33) << true;
        // This rectangle ends at x = 953, beyond the 921-pixel window width, and the control is
        // expected to stay hidden.
        QTest::newRow("img") << "img" << QRect(912, 8, 41, 25) << false;
        QTest::newRow("cmdHint") << "cmdHint" << QRect(169, 24, 81, 25) << true;
        QTest::newRow("chkSound") << "chkSound" << QRect(258, 24, 73, 25) << true;
        QTest::newRow("labBest") << "labBest" << QRect(489, 26, 153, 20) << true;
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, visible);
        // Declared before the window so that it is destroyed after it: the folder still exists for
        // the window's whole life.
        QTemporaryDir store;
        frmMain window(store.path());
        // isVisible() is true only when the parents are shown too, so without this every row
        // expecting true would fail.
        window.show();
        // The lookup goes by objectName, so the row's name must match it exactly; a miss gives
        // null, which the next check stops on.
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isVisible(), visible);
    }

    // The icon is drawn once the window is on screen, so that start-up never waits for it.
    void iconComesAfterTheFirstPaint() {
        QTemporaryDir store;
        frmMain window(store.path());
        QVERIFY(window.windowIcon().isNull());
        window.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        // Runs the event loop until the icon appears or the wait times out, so the icon may arrive
        // in a later event than the paint.
        QTRY_VERIFY(!window.windowIcon().isNull());
        QVERIFY(window.windowIcon().availableSizes().contains(QSize(48, 48)));
    }

    void windowAndCaptions() {
        QTemporaryDir store;
        frmMain window(store.path());
        // Pic2 ends at 464 + 449 = 913, which leaves 8 pixels at the right; both panels end at 48
        // + 457 = 505, which leaves 6 below.
        QCOMPARE(window.size(), QSize(921, 511));
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvadore"));
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(window.cmdSetup->text(), QStringLiteral("制作"));
        QVERIFY(!window.cmbFile->isEditable());
        QVERIFY(window.labTime->text().isEmpty());
        QCOMPARE(window.labTime->font().pointSize(), 24);
        QCOMPARE(window.tmrTime->interval(), 1000);
        QVERIFY(!window.tmrTime->isActive());
        QCOMPARE(window.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(window.cmdHint->text(), QStringLiteral("提示一处"));
        QVERIFY(!window.cmdHint->isEnabled());
        QCOMPARE(window.chkSound->text(), QStringLiteral("声音"));
        QVERIFY(window.labBest->text().isEmpty());
    }

    void countdownFontShowsChinese() {
        // Whatever face is picked, it must have Chinese glyphs (not boxes).
        QTemporaryDir store;
        frmMain window(store.path());
        const QFontMetrics metrics(window.labTime->font());
        QVERIFY(metrics.inFont(QChar(0x65f6))); // 时
    }

    void markersCreatedAtLoad() {
        QTemporaryDir store;
        frmMain window(store.path());
        for (ShapeSet* set : {window.shp1.get(), window.shp2.get()}) {
            QCOMPARE(set->count(), 5);
            for (int i = 0; i < 5; ++i) {
                Shape* marker = set->at(i);
                QVERIFY(marker);
                // The window is never shown here, so isVisible() would be false for any child and
                // prove nothing; isHidden() looks at the marker's own state.
                QVERIFY(marker->isHidden());
                QCOMPARE(marker->style().kind, Shape::Kind::Circle);
                QCOMPARE(marker->style().color, QColor(255, 0, 0));
                QCOMPARE(marker->style().outlineWidth, 3);
                // 255 twips are 17 pixels.
                QCOMPARE(marker->widthTwips(), 255.0f);
            }
        }
        // The markers are children of the canvas, not of the panel, so their positions count from
        // inside the panel's border.
        QCOMPARE(window.shp1->at(2)->parentWidget(), window.Pic1->canvas());
        QCOMPARE(window.shp2->at(2)->parentWidget(), window.Pic2->canvas());
    }

    void tabOrder() {
        QTemporaryDir store;
        frmMain window(store.path());
        // Follows the focus chain past widgets that don't accept Tab, such as labels. The chain is
        // a ring, so the walk relies on at least one widget in it accepting Tab.
        auto next = [](QWidget* from) {
            QWidget* w = from->nextInFocusChain();
            while (w && !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            return w;
        };
        QCOMPARE(next(window.Pic1), static_cast<QWidget*>(window.Pic2));
        QCOMPARE(next(window.Pic2), static_cast<QWidget*>(window.cmbFile));
        // The hint button, the sound switch, the source list, the level list and the
        // new-puzzle button sit between the list and the maker button, in their order along
        // the row.
        QCOMPARE(next(window.cmbFile), static_cast<QWidget*>(window.cmdHint));
        QCOMPARE(next(window.cmdHint), static_cast<QWidget*>(window.chkSound));
        QCOMPARE(next(window.chkSound), static_cast<QWidget*>(window.cmbSource));
        QCOMPARE(next(window.cmbSource), static_cast<QWidget*>(window.cmbLevel));
        QCOMPARE(next(window.cmbLevel), static_cast<QWidget*>(window.cmdNew));
        QCOMPARE(next(window.cmdNew), static_cast<QWidget*>(window.cmdSetup));
    }

    void listFilledFromStore() {
        QTemporaryDir store;
        for (const char* name : {"abc.dat", "abc-1.jpg", "abc-2.jpg", "readme.txt", "zoo.dat"})
            QVERIFY(kvtest::touch(store.filePath(QString::fromLatin1(name))));
        frmMain window(store.path());
        QStringList list = entries(window.cmbFile);
        // Sorted so that the check doesn't depend on the order in which the folder is read.
        list.sort();
        QCOMPARE(list, (QStringList{"abc.dat", "zoo.dat"}));
        QCOMPARE(window.cmbFile->currentIndex(), -1);

        // Refilling picks up new sets and selects nothing.
        QVERIFY(kvtest::touch(store.filePath(QStringLiteral("new.dat"))));
        // Selects an entry first, so that the -1 below can only come from LoadDat() clearing the
        // selection.
        window.cmbFile->setCurrentIndex(0);
        window.LoadDat();
        // Three entries also show that the old ones were removed: appending to them would give 2 +
        // 3 = 5.
        QCOMPARE(window.cmbFile->count(), 3);
        QCOMPARE(window.cmbFile->currentIndex(), -1);
    }

    void missingStoreGivesEmptyList() {
        QTemporaryDir dir;
        // The "bmp" subfolder is never created, so the constructor has to accept a path that
        // doesn't exist.
        frmMain window(dir.filePath(QStringLiteral("bmp")));
        QCOMPARE(window.cmbFile->count(), 0);
    }

    void panelReportsTwipsFromClientOrigin() {
        QTemporaryDir store;
        frmMain window(store.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<std::tuple<int, float, float>> presses;
        // Sender and receiver live in one thread, so the lambda runs during mouseClick() and the
        // list is complete when that returns.
        connect(window.Pic2, &PicturePanel::mousePressed, this,
                [&](Qt::MouseButton b, Qt::KeyboardModifiers, float x, float y) {
                    presses.append({int(b), x, y});
                });
        QTest::mouseClick(window.Pic2->canvas(), Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseClick(window.Pic2->canvas(), Qt::RightButton, {}, QPoint(1, 1));
        QCOMPARE(presses.size(), 2);
        // The click at pixel (10, 20) of the canvas is reported as 10 * 15 = 150 and 20 * 15 = 300
        // twips.
        QCOMPARE(presses[0], std::make_tuple(int(Qt::LeftButton), 150.0f, 300.0f));
        QCOMPARE(presses[1], std::make_tuple(int(Qt::RightButton), 15.0f, 15.0f));
        // The client area starts inside the sunken border.
        QVERIFY(window.Pic2->canvas()->x() > 0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
KV_TEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
