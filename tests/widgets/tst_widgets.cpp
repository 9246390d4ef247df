/*
 * Checks the widgets by comparing what they show and report with values worked out by hand, mostly
 * from the rule that 15 twips make one pixel at scale 1. Shapes and the picture panel are given
 * positions in twips and then read back as pixel geometry, painted colours or press positions, at
 * scale 1 and larger. The remaining tests cover message boxes, Qt's own texts in Chinese and
 * captions that must fit their label. The application name set by messageBoxTitles() and the texts
 * installed by qtTextsAreChinese() belong to the one application object, so tests that run later
 * share them.
 */
#include "dialogrecorders.h"
#include "store/canvas.h"
#include "testmain.h"
#include "widgets/chinese.h"
#include "widgets/fittext.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace kv;

class TestWidgets : public QObject {
    Q_OBJECT
  private slots:
    void shapeSetCreatesCopiesOfElementZero() {
        QWidget container;
        // Declared before the set so that it is destroyed after it, as the set is given a pointer
        // to it.
        ShapeSet set(&container, {Shape::Kind::Rectangle, Qt::red, 1}, 120, 120, 135, 135);
        // Moved after construction, so the copy below has to take element zero's present position
        // and not the one passed to the constructor. In pixels that is 300/15 = 20, 450/15 = 30,
        // 600/15 = 40 and 750/15 = 50.
        set.at(0)->moveTo(300, 450, 600, 750);
        Shape* copy = set.create(1);
        QVERIFY(copy);
        // isHidden() asks about the shape itself. isVisible() would be false here in any case,
        // because the container is never shown.
        QVERIFY(copy->isHidden());
        QCOMPARE(copy->leftTwips(), 300.0f);
        QCOMPARE(copy->heightTwips(), 750.0f);
        QCOMPARE(copy->geometry(), QRect(20, 30, 40, 50));
        QCOMPARE(set.count(), 2);
        QVERIFY(!set.create(1)); // exists already
        // Element zero exists from construction on, so its index is taken from the start.
        QVERIFY(!set.create(0));
        QVERIFY(!set.create(-1));
        QCOMPARE(set.count(), 2);
    }

    void shapeSetRemoves() {
        QWidget container;
        ShapeSet set(&container, {}, 0, 0, 15, 15);
        set.create(1);
        set.create(2);
        // Element zero cannot be removed; it is the one create() copies from.
        QVERIFY(!set.remove(0));
        QVERIFY(set.remove(1));
        QVERIFY(!set.remove(1));
        QVERIFY(!set.remove(7));
        // Elements 0 and 2 remain. Removing 1 leaves a gap and does not renumber, so 2 is still
        // found under its own index.
        QCOMPARE(set.count(), 2);
        QVERIFY(!set.at(1));
        QVERIFY(set.at(2));
        // Counted without going back to the event loop, so a removed shape has to leave the
        // container at once and not at some later deletion.
        QCOMPARE(container.findChildren<Shape*>().size(), 2);
    }

    void panelKeepsPaintedPictures() {
        PicturePanel panel;
        // Twice the panel's 449 x 457, so painting it without rectangles has to scale it down to
        // fill the panel.
        QImage picture(898, 914, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        panel.paintPicture(picture);
        QImage piece(10, 10, QImage::Format_RGB32);
        piece.fill(Qt::yellow);
        // Twips 1500..3000 are pixels 100..200.
        panel.paintPicture(piece, QRectF(0, 0, 10, 10), QRectF(1500, 1500, 1500, 1500));
        const QImage shown = panel.painted();
        // On a high-density screen the painted image has more pixels than the panel has logical
        // ones, so the expected size and every sample point are multiplied by this ratio.
        const qreal ratio = shown.devicePixelRatio();
        QCOMPARE(shown.size(), QSize(449, 457) * ratio);
        QCOMPARE(shown.pixelColor(QPoint(50, 50) * ratio), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(QPoint(150, 150) * ratio), QColor(Qt::yellow));
        // Far outside the yellow piece: the second painting must leave the rest of the first in
        // place.
        QCOMPARE(shown.pixelColor(QPoint(440, 450) * ratio), QColor(Qt::blue));
    }

    // Presses reach only the client area inside the frame: the pressable area of the canvas.
    void panelClientAreaIsThePressableArea() {
        PicturePanel panel;
        QCOMPARE(panel.size(), canvasSizePx());
        QCOMPARE(panel.canvas()->size(), pressableSizePx());
        QCOMPARE(panel.canvas()->pos(), QPoint(kPanelFramePx, kPanelFramePx));
    }

    void messageBoxTitles_data() {
        QTest::addColumn<QString>("title");
        // Carried as int, so the enum needs no metatype declaration, and cast back where it is
        // used.
        QTest::addColumn<int>("buttons");
        QTest::newRow("empty") << QString() << int(MessageButtons::Ok);
        QTest::newRow("hint") << QStringLiteral("提示") << int(MessageButtons::Ok);
        QTest::newRow("yes/no") << QStringLiteral("成功") << int(MessageButtons::YesNo);
    }
    void messageBoxTitles() {
        QFETCH(QString, title);
        QFETCH(int, buttons);
        // Gives Qt a known name to fall back on, without which the empty-title row would prove
        // little.
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadore"));
        const auto box = createMessageBox(nullptr, QStringLiteral("请至少要选出10处不同的地方"),
                                          title, MessageButtons(buttons));
        box->winId(); // creates the platform window, which takes the title
        // windowHandle() is null until the platform window exists, so this has to come after
        // winId(). Reading the title from the window shows what the user would see in the title
        // bar.
        const QString shown = box->windowHandle()->title();
        if (title.isEmpty()) {
            // Left empty, Qt would show the application name in its place.
            QVERIFY(!shown.isEmpty());
            // The title has to be blank yet not empty; a single space would pass.
            QVERIFY2(shown.trimmed().isEmpty(), qPrintable(shown));
        } else {
            QCOMPARE(shown, title);
        }
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), MessageButtons(buttons) == MessageButtons::YesNo ? 2 : 1);
    }

    // At scale 2 a twip is 2/15 of a logical pixel for painting and presses alike, and what
    // was painted before is stretched to the new size.
    void panelAtTwiceTheScale() {
        PicturePanel panel;
        QImage picture(449, 457, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        panel.paintPicture(picture);
        // The test sets the scale and the size separately, and 898 x 914 is exactly twice 449 x
        // 457.
        panel.setScale(2);
        panel.resize(898, 914);
        QImage piece(10, 10, QImage::Format_RGB32);
        piece.fill(Qt::yellow);
        // At 2/15 pixel per twip, 1500 to 3000 twips are pixels 200 to 400. The samples at 201,
        // 398 and 402 stay a pixel or two off the edges, where smoothing could blend the colours.
        panel.paintPicture(piece, QRectF(0, 0, 10, 10), QRectF(1500, 1500, 1500, 1500));
        const QImage shown = panel.painted();
        const qreal ratio = shown.devicePixelRatio();
        QCOMPARE(shown.size(), QSize(898, 914) * ratio);
        QCOMPARE(panel.pictureSizeInDevicePixels(), QSize(898, 914) * ratio);
        // Lies beyond the original 449 x 457, so it is blue only if the old picture was stretched.
        QCOMPARE(shown.pixelColor(QPoint(880, 900) * ratio), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(QPoint(201, 201) * ratio), QColor(Qt::yellow));
        QCOMPARE(shown.pixelColor(QPoint(398, 398) * ratio), QColor(Qt::yellow));
        QCOMPARE(shown.pixelColor(QPoint(402, 300) * ratio), QColor(Qt::blue));

        QList<QPointF> presses;
        connect(&panel, &PicturePanel::mousePressed, this,
                [&](Qt::MouseButton, Qt::KeyboardModifiers, float x, float y) {
                    presses.append(QPointF(x, y));
                });
        connect(&panel, &PicturePanel::mouseDoubleClicked, this,
                [&](Qt::MouseButton, Qt::KeyboardModifiers, float x, float y) {
                    presses.append(QPointF(x, y));
                });
        QTest::mouseClick(panel.canvas(), Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseDClick(panel.canvas(), Qt::LeftButton, {}, QPoint(30, 3));
        // One pixel is 7.5 twips here: (10, 20) becomes (75, 150) and (30, 3) becomes (225, 22.5),
        // so fractions must survive. Only the first and last entries are compared, since a
        // simulated double click may bring ordinary presses with it.
        QCOMPARE(presses.first(), QPointF(75, 150));
        QCOMPARE(presses.last(), QPointF(225, 22.5));
        // The border grows too, and the client area still starts inside it.
        QCOMPARE(panel.lineWidth(), 4);
        QCOMPARE(panel.canvas()->pos(), QPoint(4, 4));
    }

    void shapesAtScale() {
        QWidget container;
        ShapeSet set(&container, {Shape::Kind::Circle, Qt::red, 3}, 0, 0, 255, 255);
        set.at(0)->moveTo(300, 450, 600, 750);
        set.setScale(1.5);
        // At scale 1.5 ten twips make one pixel, so 300, 450, 600 and 750 become 30, 45, 60 and
        // 75.
        QCOMPARE(set.at(0)->geometry(), QRect(30, 45, 60, 75));
        // A new element copies the scale.
        QCOMPARE(set.create(1)->geometry(), QRect(30, 45, 60, 75));
        set.at(1)->moveTo(1000, 0, 10, 10);
        QCOMPARE(set.at(1)->geometry(), QRect(100, 0, 1, 1));
        set.setScale(1);
        // Back at scale 1 the first geometry returns exactly, because it is worked out from the
        // twips, which scaling leaves alone.
        QCOMPARE(set.at(0)->geometry(), QRect(20, 30, 40, 50));
        QCOMPARE(set.at(0)->leftTwips(), 300.0f);
    }

    void qtTextsAreChinese() {
        QVERIFY(installChineseTexts(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        // Only the beginning is compared, which leaves room for a shortcut letter after the word.
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "&Yes").startsWith(u'是'));
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "&No").startsWith(u'否'));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
    }

    void longCaptionShrinksToFit() {
        QLabel label(QString(140, QChar(0x6d4b))); // 测 x 140, as long as the maker's rules
        label.setWordWrap(true);
        QFont font = label.font();
        font.setPointSize(12);
        label.setFont(font);
        label.setGeometry(0, 0, 577, 41);
        fitTextToLabel(&label);
        // The text is too long for 577 x 41 at 12 points, so the font must shrink, but not below 7
        // points.
        QVERIFY(label.font().pointSizeF() < 12);
        QVERIFY(label.font().pointSizeF() >= 7);
        // Measured again in a rectangle of the same width and ample height, so the result is the
        // full height of the wrapped text.
        const QRect needed =
            QFontMetrics(label.font())
                .boundingRect(QRect(0, 0, 577, 100000), Qt::TextWordWrap, label.text());
        QVERIFY(needed.height() <= 41);
        QCOMPARE(label.toolTip(), label.text());

        // A caption that fits keeps its font.
        QLabel shortLabel(QStringLiteral("设置找茬图名称"));
        shortLabel.setFont(font);
        shortLabel.setGeometry(0, 0, 400, 40);
        fitTextToLabel(&shortLabel);
        // Compared exactly: a caption that fits must not be changed by even a fraction of a point.
        QCOMPARE(shortLabel.font().pointSizeF(), 12.0);
    }

    // showMessage hands text, title and buttons to the handler set and returns its answer;
    // the handler it replaced comes back when the recorder ends.
    void messageSeamAnswers() {
        // Sits beneath the inner recorder to show where messages go before and after it. It also
        // keeps the last showMessage() call from opening a real box that would wait for a click.
        kvtest::MessageRecorder outer;
        {
            kvtest::MessageRecorder recorder;
            QCOMPARE(showMessage(nullptr, "t", "提示", MessageButtons::YesNo), MessageAnswer::Yes);
            recorder.yesNoAnswer = MessageAnswer::No;
            QCOMPARE(showMessage(nullptr, "u", QString(), MessageButtons::YesNo),
                     MessageAnswer::No);
            // No buttons are passed, so this also checks that the default is a single OK.
            QCOMPARE(showMessage(nullptr, "v", "提示"), MessageAnswer::Ok);
            QCOMPARE(recorder.messages.size(), 3);
            QCOMPARE(recorder.messages[0].text, QStringLiteral("t"));
            QCOMPARE(recorder.messages[0].title, QStringLiteral("提示"));
            QCOMPARE(recorder.messages[0].buttons, MessageButtons::YesNo);
            QVERIFY(recorder.messages[1].title.isEmpty());
            QCOMPARE(recorder.messages[2].buttons, MessageButtons::Ok);
        }
        // Nothing reached the outer recorder while the inner one was in place; the next message
        // does.
        QVERIFY(outer.messages.isEmpty());
        showMessage(nullptr, "w", "提示");
        QCOMPARE(outer.texts(), QStringList{QStringLiteral("w")});
    }
};

KV_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
