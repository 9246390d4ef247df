/*
 * Builds the main window, turns a chosen or newly drawn picture set into a game, and shows what
 * presses and the one-second timer do to it. A set is first prepared completely by prepareSet;
 * startGame then deals five regions into state_, paints both panels, places the hidden markers and
 * gives play_ a copy of the state. From then on play_ decides hits, misses and the end, while the
 * slots here show its countdown text and the markers. Index i means the same difference in the
 * region arrays of state_, in both marker sets and in play_.
 */
#include "game/frmmain.h"

#include "game/adstrip.h"
#include "game/gamesetup.h"
#include "game/levelsetting.h"
#include "maker/frmmake.h"
#include "scenes/generator.h"
#include "store/canvas.h"
#include "store/puzzlestore.h"
#include "widgets/appicon.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"

#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

namespace kv {

namespace {

// The markers: red circles, outline 3 pixels, hidden, at 0, 0 with 255 x 255 twips.
const Shape::Style kMarkerStyle{Shape::Kind::Circle, QColor(255, 0, 0), 3};
constexpr float kMarkerSide = 255;

// The client area in twips.
constexpr int kClientWidthTwips = 13815;
constexpr int kClientHeightTwips = 7665;

QFont countdownFont() {
    QFont font;
    // SimSun where it is installed, otherwise an installed CJK face.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setPointSize(24);
    font.setWeight(QFont::Normal);
    return font;
}

// Buttons other than these three become 0, which differs from kLeftButton, so GamePlay::press
// ignores them.
int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return kLeftButton;
    case Qt::RightButton:
        return kRightButton;
    case Qt::MiddleButton:
        return kMiddleButton;
    default:
        return 0;
    }
}

const QString kWinText =
    QStringLiteral("恭喜,你成功了!从上面的文件里再选一个试试吧,你还可以自己做一个找茬的图来玩玩噢");
const QString kWinTitle = QStringLiteral("成功");
const QString kTimeUpText = QStringLiteral("时间到!想不相看看答案呢?");
const QString kNoticeTitle = QStringLiteral("提示");

} // namespace

// The order matters: each panel exists before the marker set that takes its canvas, and the
// controls exist before the tab order and the connections that use them. No game starts here;
// tmrTime stays stopped until startGame.
frmMain::frmMain(const QString& storeFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      storeFolder_(storeFolder), random_(std::make_unique<RandomSource>()),
      sceneSeeds_([] { return QRandomGenerator::global()->generate(); }) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kelvadore"));
    setWindowIcon(appIcon());
    resize(twipsSize(kClientWidthTwips, kClientHeightTwips));

    picWeb = new QWidget(this);
    picWeb->setObjectName(QStringLiteral("picWeb"));
    picWeb->setGeometry(twipsRect(0, 0, 18200, 300));
    picWeb->hide();

    tmrTime = new QTimer(this);
    tmrTime->setObjectName(QStringLiteral("tmrTime"));
    // One timeout stands for one second, because GamePlay::tick takes exactly 1 off the countdown.
    tmrTime->setInterval(1000);

    cmdSetup = new QPushButton(QStringLiteral("制作"), this);
    cmdSetup->setObjectName(QStringLiteral("cmdSetup"));
    cmdSetup->setGeometry(twipsRect(12480, 360, 1215, 375));

    cmbFile = new QComboBox(this);
    cmbFile->setObjectName(QStringLiteral("cmbFile"));
    cmbFile->setEditable(false);
    cmbFile->setPlaceholderText(QStringLiteral("选择找茬图"));
    cmbFile->setGeometry(twipsRect(120, 360, 2295, 300));

    cmbLevel = new QComboBox(this);
    cmbLevel->setObjectName(QStringLiteral("cmbLevel"));
    cmbLevel->setEditable(false);
    for (scenes::Level level : scenes::kLevels)
        cmbLevel->addItem(scenes::levelName(level), QVariant::fromValue(int(level)));
    // The level is looked up by the number stored as item data, not by its position, so the order
    // of kLevels can change without selecting another level.
    cmbLevel->setCurrentIndex(cmbLevel->findData(int(storedLevel())));
    cmbLevel->setGeometry(twipsRect(9750, 360, 1095, 300));

    cmdNew = new QPushButton(QStringLiteral("新图"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setGeometry(twipsRect(10965, 360, 1215, 375));

    Pic1 = new PicturePanel(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setGeometry(twipsRect(120, 720, kCanvasWidthTwips, kCanvasHeightTwips));
    shp1 = std::make_unique<ShapeSet>(Pic1->canvas(), kMarkerStyle, 0, 0, kMarkerSide, kMarkerSide);

    Pic2 = new PicturePanel(this);
    Pic2->setObjectName(QStringLiteral("Pic2"));
    Pic2->setGeometry(twipsRect(6960, 720, kCanvasWidthTwips, kCanvasHeightTwips));
    shp2 = std::make_unique<ShapeSet>(Pic2->canvas(), kMarkerStyle, 0, 0, kMarkerSide, kMarkerSide);

    labTime = new QLabel(this);
    labTime->setObjectName(QStringLiteral("labTime"));
    labTime->setGeometry(twipsRect(6600, 240, 615, 495));
    labTime->setFont(countdownFont());
    labTime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label overlaps the panels' top edge; it stays above them.
    labTime->raise();

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(twipsRect(13680, 120, 615, 375));
    img->setScaledContents(false);
    img->hide();

    setTabOrder(Pic1, Pic2);
    setTabOrder(Pic2, cmbFile);
    setTabOrder(cmbFile, cmbLevel);
    setTabOrder(cmbLevel, cmdNew);
    setTabOrder(cmdNew, cmdSetup);

    connect(cmdSetup, &QPushButton::clicked, this, &frmMain::cmdSetup_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmMain::cmdNew_Click);
    // The signal activated comes only from a choice by the user, so selecting the stored level
    // above does not store it again.
    connect(cmbLevel, &QComboBox::activated, this,
            [this](int index) { storeLevel(scenes::Level(cmbLevel->itemData(index).toInt())); });

    // Load: markers 1 to 4 on both panels, then the puzzle list.
    for (int i = 1; i <= 4; ++i) {
        // The game uses markers 0 to 4. Only 1 to 4 are created here, so marker 0 has to come with
        // the ShapeSet itself.
        shp1->create(i);
        shp2->create(i);
    }
    LoadDat();

    // The signal also comes when the user chooses the current entry again, which restarts that
    // puzzle. It does not come from setCurrentIndex, so LoadDat and the resets below start no
    // game.
    connect(cmbFile, &QComboBox::activated, this, [this] { cmbFile_Click(); });
    for (PicturePanel* panel : {Pic1, Pic2})
        connect(panel, &PicturePanel::mousePressed, this,
                [this](Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) {
                    // Both panels share one coordinate system, so a difference can be pressed on
                    // either picture.
                    CheckBmp(buttonCode(button), x, y);
                });
    connect(tmrTime, &QTimer::timeout, this, &frmMain::tmrTime_Timer);

    // Then the advertisement page, asked for once the window is on screen, so that
    // start-up never waits for the browser engine.
    adStrip = new AdStrip(picWeb, cmdSetup, this);
    adStrip->startWhenShown(this);
}

// Defined here because the header only declares ShapeSet, and unique_ptr needs the complete type
// to delete it. As members, the marker sets are destroyed before the QWidget base deletes the
// child panels whose canvases they were given.
frmMain::~frmMain() = default;

void frmMain::LoadDat() {
    cmbFile->clear();
    cmbFile->addItems(listSets(storeFolder_));
    // No entry is selected after a refill, even while a game goes on; playingEntry_ still
    // remembers that game's entry.
    cmbFile->setCurrentIndex(-1);
}

void frmMain::cmdSetup_Click() {
    frmMake maker(makerState_, storeFolder_, this);
    // exec runs an event loop of its own, so tmrTime keeps firing and the time-up question can
    // appear while the maker is open.
    maker.exec();
    LoadDat();
}

void frmMain::setRandomSource(std::unique_ptr<RandomSource> random) {
    // The source must not be null: SetA and startGame dereference it without a test.
    random_ = std::move(random);
}

void frmMain::SetA() {
    // The qualifier is needed, since the plain name would find this member function. Only
    // state_.picked changes; the region rectangles and the copy inside play_ keep the last deal.
    kv::SetA(state_, *random_);
}

QSize frmMain::panelPixels() const {
    // Scaling the logical size by the screen's ratio keeps pictures sharp: at a ratio of 1.5, a
    // side of 400 logical pixels is prepared with 600. The ratio of Pic1 serves for both panels.
    const qreal ratio = Pic1->devicePixelRatioF();
    return QSize(qRound(canvasSizePx().width() * ratio), qRound(canvasSizePx().height() * ratio));
}

void frmMain::cmbFile_Click() {
    const QString entry = cmbFile->currentText();
    if (entry.isEmpty())
        return;
    // Everything is read and checked before anything on screen changes.
    SetupResult setup = prepareSet(storeFolder_, entry, panelPixels());
    if (!setup.set) {
        // The list goes back to the game that goes on.
        cmbFile->setCurrentIndex(cmbFile->findText(playingEntry_));
        showMessage(this, setup.message, kNoticeTitle);
        return;
    }
    startGame(*setup.set, entry);
}

void frmMain::setSceneSeeds(std::function<quint32()> seeds) {
    // The function must be callable, because cmdNew_Click calls it without a test; an empty one
    // would throw.
    sceneSeeds_ = std::move(seeds);
}

void frmMain::cmdNew_Click() {
    const auto level = scenes::Level(cmbLevel->currentData().toInt());
    QString error;
    const auto scene = scenes::drawPuzzle(level, sceneSeeds_(), &error);
    // A SetupResult starts without a set, so a scene that could not be drawn only needs its
    // message filled in and then takes the same way out as a refused set.
    SetupResult setup;
    if (scene)
        setup = prepareSet(PictureSet{QStringLiteral("新图"), scene->basePicture,
                                      scene->alteredPicture, scene->regions()},
                           panelPixels());
    else
        setup.message = QStringLiteral("无法生成新图:%1").arg(error);
    if (!setup.set) {
        showMessage(this, setup.message, kNoticeTitle);
        return;
    }
    startGame(*setup.set, QString());
    // A new scene is no entry of the list.
    cmbFile->setCurrentIndex(-1);
}

void frmMain::startGame(const PreparedSet& set, const QString& entry) {
    // Dealing comes first, because the painting and the marker positions below read the region
    // fields it fills.
    dealGame(state_, set, *random_);

    Pic1->paintPicture(set.base.image);
    // Both panels start with the whole base picture. Pic2 then gets only the five dealt regions
    // from the altered one, so a set with 12 regions shows 5 differences and the other 7 stay
    // invisible.
    Pic2->paintPicture(set.base.image);
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        // Markers still shown from the previous game would give away the new regions, so each is
        // hidden before it is moved.
        shp1->at(i)->hide();
        shp2->at(i)->hide();
        const QRectF region(state_.regionLeft[i], state_.regionTop[i], state_.regionWidth[i],
                            state_.regionHeight[i]);
        Pic2->paintPicture(set.altered.image, pictureRectForRegion(set.altered.image, state_, i),
                           region);
        for (ShapeSet* markers : {shp1.get(), shp2.get()})
            markers->at(i)->moveTo(region.left(), region.top(), region.width(), region.height());
    }
    playingEntry_ = entry;
    // play_ copies state_, so this has to follow dealGame; otherwise presses would be tested
    // against the regions of the previous game.
    play_.start(state_);
    labTime->setText(play_.countdownText());
    // Starting a running timer restarts its interval, so a new game gets a full first second even
    // when it replaces one in play.
    tmrTime->start();
}

void frmMain::CheckBmp(int button, float x, float y) {
    const GamePlay::PressResult result = play_.press(button, x, y);
    if (result.kind == GamePlay::Press::Ignored)
        return;
    // result.region is an index only for a hit; after a miss it is -1 and must not reach the
    // markers. A repeated hit shows markers that are already visible.
    if (result.kind == GamePlay::Press::Hit) {
        shp1->at(result.region)->show();
        shp2->at(result.region)->show();
    }
    labTime->setText(play_.countdownText());
    if (result.won) {
        // The game is already out of play, so the timer has nothing left to count while the
        // message is open.
        tmrTime->stop();
        showMessage(this, kWinText, kWinTitle);
    }
}

void frmMain::tmrTime_Timer() {
    const GamePlay::Tick tick = play_.tick();
    if (tick == GamePlay::Tick::Ignored) {
        tmrTime->stop();
        return;
    }
    labTime->setText(play_.countdownText());
    if (tick == GamePlay::Tick::Running)
        return;
    // The timer stops before the question, so no tick arrives while it is open.
    tmrTime->stop();
    // Any answer but Yes leaves the panels as they are, with only the found differences marked.
    if (showMessage(this, kTimeUpText, kNoticeTitle, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        for (ShapeSet* markers : {shp1.get(), shp2.get()}) {
            markers->at(i)->show();
            markers->at(i)->bringToFront();
        }
    }
}

void frmMain::showCentred() {
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        // move places a window by the corner of its frame, so the frame rectangle is centred
        // rather than the client area. The available area leaves out space the desktop reserves,
        // such as a taskbar.
        move(frame.topLeft());
    }
    show();
}

} // namespace kv
