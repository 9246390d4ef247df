#include "game/ui/frmmain.h"

#include "texts/messages.h"

#include "game/dailypuzzle.h"
#include "game/gamesetup.h"
#include "game/levelsetting.h"
#include "game/photosource.h"
#include "game/preferences.h"
#include "game/ui/adstrip.h"
#include "game/zoomview.h"
#include "maker/ui/frmmake.h"
#include "scenes/generator.h"
#include "store/canvas.h"
#include "store/puzzlestore.h"
#include "widgets/appicon.h"
#include "widgets/firstpaint.h"
#include "widgets/picturepanel.h"
#include "widgets/scaledlayout.h"
#include "widgets/scaledstyle.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace kv {

namespace {

// The markers: red circles, outline 3 pixels, hidden, at 0, 0 with 255 x 255 twips.
const Shape::Style kMarkerStyle{Shape::Kind::Circle, QColor(255, 0, 0), 3};
constexpr float kMarkerSide = 255;

// The client area in twips.
constexpr int kClientWidthTwips = 13815;
constexpr int kClientHeightTwips = 7665;

// How long the window waits after the last size change before it decodes the pictures
// again at the new size; until then the panels show the old pixels stretched.
constexpr int kRedecodeDelayMs = 150;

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

frmMain::frmMain(const QString& storeFolder, QWidget* parent)
    : frmMain(StoreFolders{{storeFolder}, storeFolder}, parent) {}

frmMain::frmMain(const StoreFolders& stores, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      layout_(std::make_unique<ScaledLayout>(QSize(kClientWidthTwips, kClientHeightTwips))),
      stores_(stores), random_(std::make_unique<RandomSource>()),
      sceneSeeds_([] { return QRandomGenerator::global()->generate(); }) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kelvadore"));
    resize(twipsSize(kClientWidthTwips, kClientHeightTwips));

    picWeb = new QWidget(this);
    picWeb->setObjectName(QStringLiteral("picWeb"));
    layout_->add(picWeb, {0, 0, 18200, 300});
    picWeb->hide();

    tmrTime = new QTimer(this);
    tmrTime->setObjectName(QStringLiteral("tmrTime"));
    tmrTime->setInterval(1000);

    cmdSetup = new QPushButton(QStringLiteral("制作"), this);
    cmdSetup->setObjectName(QStringLiteral("cmdSetup"));
    layout_->add(cmdSetup, {12480, 360, 1215, 375});

    cmbFile = new QComboBox(this);
    cmbFile->setObjectName(QStringLiteral("cmbFile"));
    cmbFile->setEditable(false);
    cmbFile->setPlaceholderText(QStringLiteral("选择找茬图"));
    layout_->add(cmbFile, {120, 360, 2295, 300});

    cmdHint = new QPushButton(QStringLiteral("提示一处"), this);
    cmdHint->setObjectName(QStringLiteral("cmdHint"));
    layout_->add(cmdHint, {2535, 360, 1215, 375});
    cmdHint->setEnabled(false);

    chkSound = new QCheckBox(QStringLiteral("声音"), this);
    chkSound->setObjectName(QStringLiteral("chkSound"));
    layout_->add(chkSound, {3870, 360, 1095, 375});
    chkSound->setChecked(soundOn());

    cmbSource = new QComboBox(this);
    cmbSource->setObjectName(QStringLiteral("cmbSource"));
    cmbSource->setEditable(false);
    for (const PuzzleSource& source : kPuzzleSources)
        cmbSource->addItem(QString::fromUtf16(source.name), QString::fromLatin1(source.word));
    cmbSource->setCurrentIndex(std::max(0, cmbSource->findData(storedPuzzleSource())));
    layout_->add(cmbSource, {5085, 360, 1095, 300});

    labBest = new QLabel(this);
    labBest->setObjectName(QStringLiteral("labBest"));
    layout_->add(labBest, {7335, 390, 2295, 300});
    labBest->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    tmrHint = new QTimer(this);
    tmrHint->setObjectName(QStringLiteral("tmrHint"));
    tmrHint->setInterval(kHintBlinkStepMs);

    cmbLevel = new QComboBox(this);
    cmbLevel->setObjectName(QStringLiteral("cmbLevel"));
    cmbLevel->setEditable(false);
    for (scenes::Level level : scenes::kLevels)
        cmbLevel->addItem(scenes::levelName(level), QVariant::fromValue(int(level)));
    cmbLevel->setCurrentIndex(cmbLevel->findData(int(storedLevel())));
    layout_->add(cmbLevel, {9750, 360, 1095, 300});

    cmdNew = new QPushButton(QStringLiteral("新图"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    layout_->add(cmdNew, {10965, 360, 1215, 375});

    Pic1 = new PicturePanel(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    layout_->add(Pic1, {120, 720, kCanvasWidthTwips, kCanvasHeightTwips});
    shp1 = std::make_unique<ShapeSet>(Pic1->canvas(), kMarkerStyle, 0, 0, kMarkerSide, kMarkerSide);

    Pic2 = new PicturePanel(this);
    Pic2->setObjectName(QStringLiteral("Pic2"));
    layout_->add(Pic2, {6960, 720, kCanvasWidthTwips, kCanvasHeightTwips});
    shp2 = std::make_unique<ShapeSet>(Pic2->canvas(), kMarkerStyle, 0, 0, kMarkerSide, kMarkerSide);

    labTime = new QLabel(this);
    labTime->setObjectName(QStringLiteral("labTime"));
    labTime->setFont(countdownFont());
    layout_->add(labTime, {6600, 240, 615, 495});
    labTime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label overlaps the panels' top edge; it stays above them.
    labTime->raise();

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    layout_->add(img, {13680, 120, 615, 375});
    img->setScaledContents(false);
    img->hide();

    // What a screen reader announces for each control.
    const std::pair<QWidget*, QString> names[] = {
        {picWeb, QStringLiteral("广告")},        {cmdSetup, QStringLiteral("制作")},
        {cmbFile, QStringLiteral("选择找茬图")}, {cmdHint, QStringLiteral("提示一处")},
        {chkSound, QStringLiteral("声音")},      {cmbSource, QStringLiteral("题目来源")},
        {labBest, QStringLiteral("成绩")},       {cmbLevel, QStringLiteral("难度")},
        {cmdNew, QStringLiteral("新图")},        {Pic1, QStringLiteral("左图")},
        {Pic2, QStringLiteral("右图")},          {labTime, QStringLiteral("剩余时间")},
        {img, QStringLiteral("图标")},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(name);

    setTabOrder(Pic1, Pic2);
    setTabOrder(Pic2, cmbFile);
    setTabOrder(cmbFile, cmdHint);
    setTabOrder(cmdHint, chkSound);
    setTabOrder(chkSound, cmbSource);
    setTabOrder(cmbSource, cmbLevel);
    setTabOrder(cmbLevel, cmdNew);
    setTabOrder(cmdNew, cmdSetup);

    connect(cmdSetup, &QPushButton::clicked, this, &frmMain::cmdSetup_Click);
    connect(cmdHint, &QPushButton::clicked, this, &frmMain::cmdHint_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmMain::cmdNew_Click);
    // Only a choice by the player is stored, not the level read at start. A photo puzzle
    // starts being made as soon as "照片" or another level is chosen.
    connect(cmbLevel, &QComboBox::activated, this, [this](int index) {
        storeLevel(scenes::Level(cmbLevel->itemData(index).toInt()));
        // A wait under way goes on for the new level, with retries of its own.
        photoRetriesLeft_ = kPhotoRetries;
        preparePhoto();
    });
    connect(cmbSource, &QComboBox::activated, this, [this](int index) {
        storePuzzleSource(cmbSource->itemData(index).toString());
        if (photoChosen())
            preparePhoto();
        else
            stopWaitingForPhoto();
    });
    photos_ = new PhotoSupply(this);
    connect(photos_, &PhotoSupply::done, this, &frmMain::photoDone);
    // Only a change by the player is stored, not the state read at start.
    connect(chkSound, &QCheckBox::clicked, this, [](bool on) { setSoundOn(on); });

    // Load: markers 1 to 4 on both panels, then the puzzle list.
    for (int i = 1; i <= 4; ++i) {
        shp1->create(i);
        shp2->create(i);
    }
    LoadDat();

    connect(cmbFile, &QComboBox::activated, this, [this] { cmbFile_Click(); });
    for (PicturePanel* panel : {Pic1, Pic2}) {
        connect(panel, &PicturePanel::mousePressed, this,
                [this](Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) {
                    // A mouse press ends keyboard play's crosshair; the right button
                    // takes hold of the zoomed pictures to pan them.
                    setCrosshair(std::nullopt);
                    if (button == Qt::RightButton)
                        panAnchor_ = QPointF(x, y);
                    CheckBmp(buttonCode(button), x, y);
                });
        connect(panel, &PicturePanel::mouseMoved, this,
                [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, float x, float y) {
                    // The point taken hold of stays under the mouse.
                    if (panAnchor_ && (buttons & Qt::RightButton))
                        pan(*panAnchor_ - QPointF(x, y));
                });
        connect(panel, &PicturePanel::mouseReleased, this,
                [this](Qt::MouseButton button, Qt::KeyboardModifiers, float, float) {
                    if (button == Qt::RightButton)
                        panAnchor_.reset();
                });
        connect(panel, &PicturePanel::wheelTurned, this, [this](int angle, float x, float y) {
            zoomAround(zoomFactor(double(angle) / kWheelNotch), QPointF(x, y));
        });
        panel->installEventFilter(this);
    }
    connect(tmrTime, &QTimer::timeout, this, &frmMain::tmrTime_Timer);
    connect(tmrHint, &QTimer::timeout, this, &frmMain::tmrHint_Timer);

    // The sounds load once the window is on screen, so that start-up never waits for them.
    auto sounds = std::make_unique<PluginSoundPlayer>();
    sounds->loadAfterFirstPaint(this);
    sound_ = std::move(sounds);

    redecodeTimer_ = new QTimer(this);
    redecodeTimer_->setSingleShot(true);
    redecodeTimer_->setInterval(kRedecodeDelayMs);
    connect(redecodeTimer_, &QTimer::timeout, this, &frmMain::redecodePictures);

    auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(fullScreen, &QShortcut::activated, this, &frmMain::toggleFullScreen);

    // Then the advertisement page, asked for once the window is on screen, so that
    // start-up never waits for the browser engine.
    adStrip = new AdStrip(picWeb, cmdSetup, this);
    adStrip->setScale(layout_->scale());
    adStrip->startWhenShown(this);

    // Drawing the icon in all its sizes and handing them to the window system takes longer
    // than building the rest of the window: it comes once the window is on screen, first of
    // the work waiting for that (the last watcher set up sees the paint first).
    runAfterFirstPaint(this, this, [this] { setWindowIcon(appIcon()); });
    // With "照片" kept from the last run, the first photo puzzle is made while the player
    // looks at the window.
    runAfterFirstPaint(this, this, [this] { preparePhoto(); });
}

frmMain::~frmMain() = default;

void frmMain::LoadDat() {
    cmbFile->clear();
    for (const SetEntry& set : listSets(stores_.listed))
        cmbFile->addItem(set.entry, set.folder);
    cmbFile->setCurrentIndex(-1);
}

void frmMain::cmdSetup_Click() {
    // A photo puzzle made while the maker is open waits for the next "新图".
    stopWaitingForPhoto();
    frmMake maker(makerState_, stores_.saving, this);
    maker.exec();
    LoadDat();
}

void frmMain::setRandomSource(std::unique_ptr<RandomSource> random) {
    random_ = std::move(random);
}

void frmMain::setSoundPlayer(std::unique_ptr<SoundPlayer> player) {
    sound_ = std::move(player);
}

void frmMain::playSound(Sound sound) {
    if (sound_ && chkSound->isChecked())
        sound_->play(sound);
}

void frmMain::SetA() {
    kv::SetA(state_, *random_);
}

void frmMain::cmbFile_Click() {
    const QString entry = cmbFile->currentText();
    const QString folder = cmbFile->currentData().toString();
    if (entry.isEmpty())
        return;
    const QSize pixels = Pic1->pictureSizeInDevicePixels();
    // Everything is read and checked before anything on screen changes.
    SetupResult setup = prepareSet(folder, entry, pixels);
    if (!setup) {
        // The list goes back to the game that goes on.
        int playing = -1;
        for (int i = 0; i < cmbFile->count() && playing < 0; ++i)
            if (cmbFile->itemText(i) == playing_.entry &&
                cmbFile->itemData(i).toString() == playing_.folder)
                playing = i;
        cmbFile->setCurrentIndex(playing);
        showMessage(this, setupMessage(setup.failure()), kNoticeTitle);
        return;
    }
    stopWaitingForPhoto();
    dailyDate_ = QDate();
    startGame(*setup, SetEntry{folder, entry}, pixels);
}

void frmMain::setSceneSeeds(std::function<quint32()> seeds) {
    sceneSeeds_ = std::move(seeds);
}

void frmMain::setPhotoSupply(PhotoSupply::Settings settings) {
    stopWaitingForPhoto();
    delete photos_;
    photos_ = new PhotoSupply(std::move(settings), this);
    connect(photos_, &PhotoSupply::done, this, &frmMain::photoDone);
}

bool frmMain::photoChosen() const {
    return cmbSource->currentData().toString() == QLatin1StringView(kPhotoSource);
}

scenes::Level frmMain::chosenLevel() const {
    return scenes::Level(cmbLevel->currentData().toInt());
}

void frmMain::preparePhoto() {
    if (photoChosen())
        photos_->prepare(chosenLevel(), sceneSeeds_());
}

void frmMain::newPhotoGame() {
    // A second press while the puzzle is being made adds no work.
    if (waitingForPhoto_)
        return;
    const scenes::Level level = chosenLevel();
    std::optional<PhotoGame> game = photos_->take(level);
    // A failure found ahead is looked into again: photos may have been added since.
    if (game && game->problem != PhotoGameProblem::None)
        game.reset();
    if (!game) {
        waitingForPhoto_ = true;
        photoRetriesLeft_ = kPhotoRetries;
        setCursor(Qt::BusyCursor);
        labBest->setText(QStringLiteral("正在准备照片……"));
        photos_->prepare(level, sceneSeeds_());
        return;
    }
    startPhotoGame(*game);
}

void frmMain::stopWaitingForPhoto() {
    if (!waitingForPhoto_)
        return;
    waitingForPhoto_ = false;
    unsetCursor();
    showBestTime();
}

void frmMain::photoDone() {
    if (!waitingForPhoto_)
        return; // made ahead: kept for the next press
    std::optional<PhotoGame> game = photos_->take(chosenLevel());
    if (!game && photoRetriesLeft_ > 0) {
        // The level changed meanwhile, or the photo was the last one again: the next job runs.
        --photoRetriesLeft_;
        photos_->prepare(chosenLevel(), sceneSeeds_());
        return;
    }
    stopWaitingForPhoto();
    if (!game) {
        // Job after job gave nothing for this level: the wait ends as when no photo works,
        // rather than going on for ever.
        PhotoGame none;
        none.problem = PhotoGameProblem::NoneAccepted;
        none.level = chosenLevel();
        showMessage(this, photoGameMessage(none, picturesFolder()), kNoticeTitle);
        return;
    }
    if (game->problem == PhotoGameProblem::Cancelled)
        return;
    if (game->problem != PhotoGameProblem::None) {
        showMessage(this, photoGameMessage(*game, picturesFolder()), kNoticeTitle);
        return;
    }
    startPhotoGame(*game);
}

void frmMain::startPhotoGame(const PhotoGame& game) {
    if (!startGameInMemory(photoPictureSet(game), QDate()))
        return;
    // The next one is made while this one is played.
    preparePhoto();
}

bool frmMain::startGameInMemory(const PictureSet& pictures, QDate daily) {
    const QSize pixels = Pic1->pictureSizeInDevicePixels();
    const SetupResult setup = prepareSet(pictures, pixels);
    if (!setup) {
        showMessage(this, setupMessage(setup.failure()), kNoticeTitle);
        return false;
    }
    dailyDate_ = daily;
    startGame(*setup, SetEntry{}, pixels);
    // Kept at their own detail, to draw them again when the panels grow or zoom.
    shown_->baseInMemory = pictures.base;
    shown_->alteredInMemory = pictures.altered;
    // A set held in memory is no entry of the list.
    cmbFile->setCurrentIndex(-1);
    return true;
}

void frmMain::cmdNew_Click() {
    if (photoChosen()) {
        newPhotoGame();
        return;
    }
    stopWaitingForPhoto();
    // The puzzle of the day: the same scene all day long, at the weekday's level.
    const bool daily = cmbSource->currentData().toString() == QLatin1StringView(kDailySource);
    const QDate today = localToday();
    const auto level = daily ? dailyLevel(today) : scenes::Level(cmbLevel->currentData().toInt());
    QString error;
    const auto scene = scenes::drawPuzzle(level, daily ? dailySeed(today) : sceneSeeds_(), &error);
    if (!scene) {
        showMessage(this, QStringLiteral("无法生成新图:%1").arg(error), kNoticeTitle);
        return;
    }
    startGameInMemory(PictureSet{QStringLiteral("新图"), scene->basePicture, scene->alteredPicture,
                                 scene->regions()},
                      daily ? today : QDate());
}

void frmMain::startGame(const PreparedSet& set, const SetEntry& entry, QSize pixels) {
    dealGame(state_, set, *random_);

    // Every game starts with the whole canvas in view and no crosshair.
    shown_.reset();
    panAnchor_.reset();
    setCrosshair(std::nullopt);
    applyView(CanvasView());
    paintGame(set.base.image, set.altered.image);
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        shp1->at(i)->hide();
        shp2->at(i)->hide();
        for (ShapeSet* markers : {shp1.get(), shp2.get()})
            markers->at(i)->moveTo(state_.regionLeft[i], state_.regionTop[i], state_.regionWidth[i],
                                   state_.regionHeight[i]);
    }
    shown_ = ShownPictures{set.baseFile,
                           set.alteredFile,
                           {},
                           {},
                           storeFileModified(entry.folder, set.baseFile),
                           storeFileModified(entry.folder, set.alteredFile),
                           set.base.naturalSize,
                           set.altered.naturalSize,
                           pixels,
                           CanvasView()};
    // A resize that was waiting is served by the pictures just decoded, unless the size
    // changed meanwhile.
    scheduleRedecode();
    playing_ = entry;
    tmrHint->stop();
    play_.start(state_);
    showCountdown();
    tmrTime->start();
    updateHintButton();
    showBestTime();
    // The keys play at once: the arrows move the crosshair, not the list's choice.
    Pic1->setFocus(Qt::OtherFocusReason);
}

void frmMain::CheckBmp(int button, float x, float y) {
    const GamePlay::PressResult result = play_.press(button, x, y);
    if (result.kind == GamePlay::Press::Ignored)
        return;
    if (result.kind == GamePlay::Press::Hit)
        showMarkers(result.region, true);
    showCountdown();
    if (play_.blinkingRegion() < 0)
        tmrHint->stop();
    if (!result.won) {
        playSound(result.kind == GamePlay::Press::Hit ? Sound::Hit : Sound::Miss);
        return;
    }
    tmrTime->stop();
    updateHintButton();
    playSound(Sound::Win);
    const QString timeText = recordWin();
    showMessage(this, kWinText + QStringLiteral("\n\n") + timeText, kWinTitle);
}

QString frmMain::recordWin() {
    // A scene drawn in memory keeps no best time: it is never played again. The puzzle of
    // the day adds its day to the streak.
    if (playing_.entry.isEmpty()) {
        const QString used = QStringLiteral("用时 %1 秒").arg(secondsUsed(play_.countdownText()));
        if (!dailyDate_.isValid())
            return used;
        const DailyStreak streak = streakAfterWin(dailyStreak(), dailyDate_);
        storeDailyStreak(streak);
        showBestTime();
        return used + QStringLiteral(",") + streakText(streakDays(streak, localToday()));
    }
    const QString setName = setNameFromEntry(playing_.entry);
    const WinTime win = judgeWin(secondsUsed(play_.countdownText()), playingBestTime());
    // A record that can't be stored is shown for this win only; the label keeps what is
    // stored.
    if (win.newRecord)
        storeBestTime(setName, win.seconds, playingRecordStore());
    showBestTime();
    return winTimeText(win);
}

void frmMain::showBestTime() {
    if (dailyDate_.isValid()) {
        labBest->setText(streakText(streakDays(dailyStreak(), localToday())));
        return;
    }
    if (playing_.entry.isEmpty()) {
        labBest->clear();
        return;
    }
    labBest->setText(bestTimeText(playingBestTime()));
}

RecordStore frmMain::playingRecordStore() const {
    // The first store listed is the program's; a second one is the user's.
    return playing_.folder == stores_.listed.front() ? RecordStore::Program : RecordStore::User;
}

std::optional<int> frmMain::playingBestTime() const {
    const QString setName = setNameFromEntry(playing_.entry);
    const RecordStore store = playingRecordStore();
    const bool programStoreHasSet =
        store == RecordStore::Program ||
        QFileInfo::exists(puzzleSet(stores_.listed.front(), setName).profilePath);
    return bestTime(setName, store, programStoreHasSet);
}

void frmMain::showMarkers(int i, bool shown) {
    shp1->at(i)->setVisible(shown);
    shp2->at(i)->setVisible(shown);
}

void frmMain::updateHintButton() {
    cmdHint->setEnabled(play_.inPlay());
}

void frmMain::cmdHint_Click() {
    const GamePlay::HintResult hint = play_.hint(*random_);
    if (hint.kind == GamePlay::Hint::Ignored)
        return;
    showCountdown();
    if (hint.kind == GamePlay::Hint::TimeUp) {
        endTimeUp();
        return;
    }
    showMarkers(hint.region, true);
    tmrHint->start();
}

void frmMain::tmrHint_Timer() {
    const int region = play_.blinkingRegion();
    if (region < 0) {
        tmrHint->stop();
        return;
    }
    showMarkers(region, play_.blinkStep());
    if (play_.blinkingRegion() < 0)
        tmrHint->stop();
}

void frmMain::tmrTime_Timer() {
    const GamePlay::Tick tick = play_.tick();
    if (tick == GamePlay::Tick::Ignored) {
        tmrTime->stop();
        return;
    }
    showCountdown();
    if (tick == GamePlay::Tick::Running)
        return;
    endTimeUp();
}

void frmMain::endTimeUp() {
    // The timers stop before the question, so no tick arrives while it is open. A marker
    // caught mid-blink is hidden again: its difference was not found.
    tmrTime->stop();
    if (tmrHint->isActive()) {
        tmrHint->stop();
        for (int i = 0; i < kDifferencesPerGame; ++i)
            if (!play_.found(i))
                showMarkers(i, false);
    }
    updateHintButton();
    playSound(Sound::TimeUp);
    if (showMessage(this, kTimeUpText, kNoticeTitle, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        for (ShapeSet* markers : {shp1.get(), shp2.get()}) {
            markers->at(i)->show();
            markers->at(i)->bringToFront();
        }
    }
}

void frmMain::paintGame(const QImage& base, const QImage& altered, const QRectF& baseTwips,
                        const QRectF& alteredTwips) {
    Pic1->paintPicture(base, QRectF(base.rect()), baseTwips);
    Pic2->paintPicture(base, QRectF(base.rect()), baseTwips);
    // Only the part of a region the altered picture covers (all of it unless zoomed).
    for (const RegionPaste& paste : regionPastes(state_, altered.size(), alteredTwips))
        Pic2->paintPicture(altered, paste.source, paste.twips);
}

double frmMain::layoutScale() const {
    return layout_->scale();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!Pic1 || !Pic2 || !shp1 || !shp2)
        return; // still being built
    if (layout_->apply(size())) {
        for (PicturePanel* panel : {Pic1, Pic2})
            panel->setScale(layout_->scale());
        shp1->setScale(layout_->scale());
        shp2->setScale(layout_->scale());
        if (adStrip)
            adStrip->setScale(layout_->scale());
        scaleSoundIndicator(layout_->scale());
    }
    scheduleRedecode();
}

void frmMain::scaleSoundIndicator(double scale) {
    // Made only once the window grows: the start pays nothing for it.
    if (!indicatorStyle_) {
        if (scale == 1.0)
            return;
        indicatorStyle_ = new ScaledIndicatorStyle(this);
        chkSound->setStyle(indicatorStyle_);
    }
    indicatorStyle_->setScale(scale);
    chkSound->updateGeometry();
    chkSound->update();
}

void frmMain::scheduleRedecode() {
    if (shown_ && (shown_->pixels != Pic1->pictureSizeInDevicePixels() || shown_->view != view_))
        redecodeTimer_->start(); // restarts while the size keeps changing
    else
        redecodeTimer_->stop();
}

bool frmMain::redecodePending() const {
    return redecodeTimer_->isActive();
}

void frmMain::flushRedecode() {
    if (!redecodeTimer_->isActive())
        return;
    redecodeTimer_->stop();
    redecodePictures();
}

void frmMain::redecodePictures() {
    if (!shown_)
        return;
    const QSize pixels = Pic1->pictureSizeInDevicePixels();
    if (pixels == shown_->pixels && view_ == shown_->view)
        return;
    // Whatever happens, this size and view are not tried again: a picture that can't be
    // decoded now stays shown stretched, and the game goes on.
    shown_->pixels = pixels;
    shown_->view = view_;
    // Only the part in view, at the size that shows it sharp.
    const ViewClip baseClip = clipForView(shown_->baseNatural, view_, pixels);
    const ViewClip alteredClip = clipForView(shown_->alteredNatural, view_, pixels);
    if (shown_->baseFile.isEmpty()) {
        auto part = [](const QImage& image, const QRect& source) {
            return source.isEmpty() ? image : image.copy(source);
        };
        const auto base =
            pictureForPanel(part(shown_->baseInMemory, baseClip.source), baseClip.pixels);
        const auto altered =
            pictureForPanel(part(shown_->alteredInMemory, alteredClip.source), alteredClip.pixels);
        if (base && altered)
            paintGame(base->image, altered->image, baseClip.canvasTwips, alteredClip.canvasTwips);
        return;
    }
    // Pictures replaced on disk since the game started would no longer match its regions.
    // The pictures are in the store of the game in play.
    const QString& folder = playing_.folder;
    if (storeFileModified(folder, shown_->baseFile) != shown_->baseModified ||
        storeFileModified(folder, shown_->alteredFile) != shown_->alteredModified)
        return;
    PanelPicturePair pictures =
        decodeSetPictures(folder, shown_->baseFile, shown_->alteredFile, baseClip, alteredClip);
    if (!pictures.first || !pictures.second || pictures.first->naturalSize != shown_->baseNatural ||
        pictures.second->naturalSize != shown_->alteredNatural)
        return;
    paintGame(pictures.first->image, pictures.second->image, baseClip.canvasTwips,
              alteredClip.canvasTwips);
}

void frmMain::showCountdown() {
    const QString& text = play_.countdownText();
    labTime->setText(text);
    labTime->setAccessibleDescription(
        QStringLiteral("剩余 %1 秒").arg(kStartSeconds - secondsUsed(text)));
}

void frmMain::applyView(const CanvasView& wanted) {
    const CanvasView view = clampView(wanted);
    if (view == view_ && Pic1->view() == view)
        return;
    view_ = view;
    for (PicturePanel* panel : {Pic1, Pic2})
        panel->setView(view_);
    shp1->setView(view_);
    shp2->setView(view_);
    scheduleRedecode();
}

void frmMain::zoomAround(double factor, QPointF anchor) {
    if (!shown_)
        return;
    applyView(kv::zoomAround(view_, factor, anchor));
}

void frmMain::resetZoom() {
    if (shown_)
        applyView(CanvasView());
}

void frmMain::pan(QPointF delta) {
    if (shown_)
        applyView(panBy(view_, delta));
}

void frmMain::setCrosshair(std::optional<QPointF> twips) {
    crosshair_ = twips;
    for (PicturePanel* panel : {Pic1, Pic2})
        panel->setCrosshair(twips);
}

void frmMain::moveCrosshair(int key, bool far) {
    if (!shown_)
        return;
    if (!crosshair_) {
        // The first arrow shows the crosshair in the middle of what the panels show.
        const QRectF shown =
            visibleCanvas(view_) & QRectF(0, 0, kPressableWidthTwips, kPressableHeightTwips);
        setCrosshair(shown.center());
        return;
    }
    const double step = far ? kCrosshairBigStepTwips : kCrosshairStepTwips;
    QPointF at = *crosshair_;
    switch (key) {
    case Qt::Key_Left:
        at.rx() -= step;
        break;
    case Qt::Key_Right:
        at.rx() += step;
        break;
    case Qt::Key_Up:
        at.ry() -= step;
        break;
    default:
        at.ry() += step;
        break;
    }
    // It stays where a mouse press could reach.
    at.setX(std::clamp(at.x(), 0.0, double(kPressableWidthTwips - 1)));
    at.setY(std::clamp(at.y(), 0.0, double(kPressableHeightTwips - 1)));
    setCrosshair(at);
    // A zoomed view follows the crosshair.
    applyView(showPoint(view_, at, kCrosshairBigStepTwips / view_.zoom));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != Pic1 && watched != Pic2))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const QPointF middle = crosshair_ ? *crosshair_ : visibleCanvas(view_).center();
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            // A tenth of what is in view per press.
            const QSizeF shown = visibleCanvas(view_).size() / 10;
            const int k = key->key();
            pan(QPointF(k == Qt::Key_Left    ? -shown.width()
                        : k == Qt::Key_Right ? shown.width()
                                             : 0,
                        k == Qt::Key_Up     ? -shown.height()
                        : k == Qt::Key_Down ? shown.height()
                                            : 0));
        } else {
            moveCrosshair(key->key(), shift);
        }
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (crosshair_)
            CheckBmp(kLeftButton, float(crosshair_->x()), float(crosshair_->y()));
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAround(zoomFactor(1), middle);
        return true;
    case Qt::Key_Minus:
        zoomAround(zoomFactor(-1), middle);
        return true;
    case Qt::Key_0:
        resetZoom();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void frmMain::toggleFullScreen() {
    // Leaving full screen goes back to the state before it, maximised or not.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void frmMain::showCentred() {
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

} // namespace kv
