// The maker opened from the main window: a set made from two pictures drawn here shows in
// the list when the maker closes and can be played to a win.

#include "game/ui/frmmain.h"
#include "maker/makeset.h"
#include "maker/ui/frmmake.h"
#include "store/canvas.h"
#include "widgets/picturepanel.h"
#include "widgets/shapes.h"

#include "dialogrecorders.h"
#include "makerfixture.h"
#include "setfixture.h"
#include "testfiles.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kv;
using kvtest::choose;
using kvtest::drag;
using kvtest::withMaker;

namespace {

// The ten differences, in canvas pixels: squares of 30 in two rows.
QRect spot(int i) {
    return QRect(40 + 80 * (i % 5), 100 + 200 * (i / 5), 30, 30);
}

} // namespace

class TestMakeAndPlay : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString base_, altered_;

    QString store() const { return dir_.filePath(QStringLiteral("bmp")); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        base_ = dir_.filePath(QStringLiteral("garden.jpg"));
        altered_ = dir_.filePath(QStringLiteral("garden changed.JPG"));
        // Twice the canvas in each direction; the altered copy has ten black squares.
        const QSize size(898, 914);
        QVERIFY(kvtest::writeJpeg(base_, size, QColor(240, 220, 120)));
        QImage changed(base_);
        QVERIFY(!changed.isNull());
        for (int i = 0; i < 10; ++i) {
            const QRect s = spot(i);
            for (int y = 2 * s.top(); y < 2 * s.bottom(); ++y)
                for (int x = 2 * s.left(); x < 2 * s.right(); ++x)
                    changed.setPixel(x, y, qRgb(0, 0, 0));
        }
        QVERIFY(changed.save(altered_, "JPG", 95));
    }

    void makeThenPlayToAWin() {
        kvtest::MessageRecorder messages;
        kvtest::OpenFileQueue files;
        frmMain window(store()); // the store folder doesn't exist yet
        window.setRandomSource(kvtest::countingRandom(7));
        window.show();
        QCOMPARE(window.cmbFile->count(), 0);

        bool pictures = false;
        const bool opened = withMaker(window, [&](frmMake& maker) {
            pictures = kvtest::openPictures(maker, files, base_, altered_);
            maker.cmdAdd->click();
            for (int i = 0; i < 10; ++i) {
                const QRect s = spot(i);
                // Each box a little larger than its square, drawn from its bottom right.
                drag(maker, s.bottomRight() + QPoint(4, 4), s.topLeft() - QPoint(3, 3));
            }
            maker.txtName->setText(QStringLiteral("花园"));
            maker.cmdMake->click();
        });
        QVERIFY(opened);
        QVERIFY(pictures);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].title, QStringLiteral("制作成功"));
        QCOMPARE(window.makerState().boxCount, 10);

        // The list was refilled when the maker closed.
        QCOMPARE(window.cmbFile->count(), 1);
        QCOMPARE(window.cmbFile->itemText(0), QStringLiteral("花园.dat"));

        QVERIFY(choose(window, QStringLiteral("花园.dat")));
        QCOMPARE(window.labTime->text(), QStringLiteral("60"));
        QVERIFY(window.tmrTime->isActive());
        QCOMPARE(window.gameState().regionCount, 10);
        const GameState& game = window.gameState();
        for (int i = 0; i < kDifferencesPerGame; ++i) {
            // Each drawn region is a box of the maker around one of the squares, and the
            // right panel shows the square there.
            const QRect region = twipsRect(game.regionLeft[i], game.regionTop[i],
                                           game.regionWidth[i], game.regionHeight[i]);
            const QRect s = spot(game.picked[i]);
            QCOMPARE(region, QRect(s.left() - 3, s.top() - 3, s.width() + 6, s.height() + 6));
            const QImage right = window.Pic2->painted();
            const QImage left = window.Pic1->painted();
            const QPoint centre = s.center() * right.devicePixelRatio();
            QVERIFY(qGray(right.pixel(centre)) < 60);
            QVERIFY(qGray(left.pixel(centre)) > 150);
        }

        for (int i = 0; i < kDifferencesPerGame; ++i)
            QTest::mouseClick(window.Pic2->canvas(), Qt::LeftButton, {},
                              spot(game.picked[i]).center());
        QCOMPARE(messages.messages.size(), 2);
        QCOMPARE(messages.messages[1].title, QStringLiteral("成功"));
        QVERIFY(!window.tmrTime->isActive());
        QCOMPARE(window.labTime->text(), QStringLiteral("60"));
    }

    // Installed where the user cannot write: the maker saves into the user's store, the list
    // shows the program's sets and then the user's, and each entry plays from its own
    // folder, also when both stores hold a set of the same name.
    void installedProgramSavesIntoUserStore() {
        kvtest::MessageRecorder messages;
        kvtest::OpenFileQueue files;
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("usr/lib/kelvadore/bmp"));
        const QString user = dir.filePath(QStringLiteral("home/.local/share/Kelvadore/bmp"));
        QVERIFY(makeSet(MakeRequest{program, "abc", base_, altered_,
                                    std::vector<RegionTwips>(10, RegionTwips{150, 150, 600, 600})})
                    .ok());
        messages.messages.clear();
        const StoreFolders stores = chooseStoreFolders(program, false, user);
        frmMain window(stores);
        window.show();
        QCOMPARE(window.cmbFile->count(), 1);

        bool pictures = false;
        QVERIFY(withMaker(window, [&](frmMake& maker) {
            pictures = kvtest::openPictures(maker, files, base_, altered_);
            maker.cmdAdd->click();
            for (int i = 0; i < 12; ++i)
                drag(maker, spot(i % 10).topLeft(), spot(i % 10).bottomRight());
            maker.txtName->setText(QStringLiteral("abc"));
            maker.cmdMake->click();
        }));
        QVERIFY(pictures);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].title, QStringLiteral("制作成功"));
        // The message names the files where they are.
        QVERIFY(messages.messages[0].text.contains(QDir(user).filePath("abc.dat")));
        for (const char* file : {"abc.dat", "abc-1.jpg", "abc-2.jpg"})
            QVERIFY(QFileInfo::exists(QDir(user).filePath(file)));
        QCOMPARE(QDir(program).entryList(QDir::Files).size(), 3);

        QCOMPARE(window.cmbFile->count(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(window.cmbFile->itemText(i), QStringLiteral("abc.dat"));
        QCOMPARE(window.cmbFile->itemData(0).toString(), program);
        QCOMPARE(window.cmbFile->itemData(1).toString(), user);

        // The program's set has 10 regions, the user's 12.
        for (const auto& [index, regions] : {std::pair{1, 12}, std::pair{0, 10}}) {
            window.cmbFile->setCurrentIndex(index);
            emit window.cmbFile->activated(index);
            QCOMPARE(window.gameState().regionCount, regions);
        }
    }

    // A game in play keeps counting down while the maker is open; closing the maker
    // refills the list and leaves the game going.
    void countdownGoesOnWhileMakerIsOpen() {
        kvtest::MessageRecorder messages;
        QVERIFY(makeSet(MakeRequest{store(), "abc", base_, altered_,
                                    std::vector<RegionTwips>(10, RegionTwips{150, 150, 600, 600})})
                    .ok());
        frmMain window(store());
        window.show();
        QVERIFY(choose(window, QStringLiteral("abc.dat")));
        QCOMPARE(window.labTime->text(), QStringLiteral("60"));
        window.tmrTime->setInterval(10); // a second of the game in 10 ms

        bool ticked = false, wrote = false;
        const bool opened = withMaker(window, [&](frmMake&) {
            ticked = QTest::qWaitFor([&] { return window.labTime->text() != u"60"; });
            wrote = kvtest::writeAll(QDir(store()).filePath("zoo.dat"), "[bmp]\r\n");
        });
        QVERIFY(opened);
        QVERIFY(ticked);
        QVERIFY(wrote);
        QVERIFY(window.tmrTime->isActive());
        QStringList entries;
        for (int i = 0; i < window.cmbFile->count(); ++i)
            entries << window.cmbFile->itemText(i);
        entries.sort();
        QVERIFY(entries.contains("abc.dat"));
        QVERIFY(entries.contains("zoo.dat"));
        QCOMPARE(window.cmbFile->currentIndex(), -1);
    }

    // The maker's state lives with the main window: a second maker window goes on where
    // the first stopped, with fresh controls.
    void stateCarriesOverBetweenMakerWindows() {
        frmMain window(store());
        window.show();
        QVERIFY(withMaker(window, [](frmMake& maker) {
            maker.cmdAdd->click();
            drag(maker, {10, 10}, {40, 40});
            drag(maker, {50, 50}, {80, 80});
            maker.txtName->setText("x");
        }));
        int shapes = -1;
        QString name = "unset";
        QVERIFY(withMaker(window, [&](frmMake& maker) {
            shapes = maker.shp1->count();
            name = maker.txtName->text();
        }));
        QVERIFY(window.makerState().addMode);
        QCOMPARE(window.makerState().boxCount, 2);
        QCOMPARE(shapes, 1);
        QVERIFY(name.isEmpty());
    }
};

KV_TEST_MAIN(TestMakeAndPlay)
#include "tst_makeandplay.moc"
