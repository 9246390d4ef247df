#pragma once
// The main window: the puzzle list, the two picture panels with their markers, the
// countdown label, the hint button, the sound switch, the best time, the level list and the
// button that draws a new puzzle, the maker button and the advertisement strip.
//
// The window can be enlarged (maximised, F11 for full screen): its whole layout then grows
// by one factor, the smaller of the width and height ratios to the size at start, and stays
// centred. Shortly after the size stops changing the pictures are decoded again at the
// panels' new size, so they stay sharp; regions and presses stay in canvas twips.
//
// Both panels zoom together (1x to 4x: the wheel over either panel, or "+", "-" and "0")
// and pan together (the right button dragged, or Ctrl with the arrow keys). Shortly after
// the view stops changing the part shown is decoded again at the zoomed size, as after a
// resize. The arrow keys move a crosshair shown on both panels; Space or Enter presses
// there as the left button would.

#include "game/gamerules.h"
#include "game/photosource.h"
#include "game/preferences.h"
#include "game/ui/sounds.h"
#include "maker/makerstate.h"
#include "store/canvas.h"
#include "store/puzzlestore.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class AdStrip;
class PicturePanel;
class ScaledIndicatorStyle;
class ScaledLayout;
class ShapeSet;
struct PreparedSet;

class frmMain : public QWidget {
    Q_OBJECT
  public:
    // `stores` are where the puzzle sets are (the program passes storeFolders()); the
    // maker saves into stores.saving. The window lays itself out and fills the list
    // (Load); it is not shown.
    explicit frmMain(const StoreFolders& stores, QWidget* parent = nullptr);
    // One store, `storeFolder`, that the list shows and the maker saves into.
    explicit frmMain(const QString& storeFolder, QWidget* parent = nullptr);
    ~frmMain() override;

    const StoreFolders& storeFolders() const { return stores_; }
    // Where the maker saves.
    const QString& storeFolder() const { return stores_.saving; }

    // Empties the puzzle list and refills it from the stores, store by store, each in the
    // file system's order. Each item's data (Qt::UserRole) is the folder of its entry.
    void LoadDat();

    // Shows the window centred on its screen.
    void showCentred();

    // Draws five region indexes for the current set into the game state.
    void SetA();
    // A press with `button` (1 left, 2 right, 4 middle) at canvas point (x, y) of either
    // panel: finds a difference, or costs 5 seconds; the fifth find wins.
    void CheckBmp(int button, float x, float y);
    // Starts a game of the entry the list shows. A set that can't be played shows a
    // message and leaves the game in play as it was.
    void cmbFile_Click();
    // One second of the countdown; at 0 the game ends and offers the answers.
    void tmrTime_Timer();
    // Click of cmdHint: costs 10 seconds and makes one difference not found yet blink on
    // both panels (at 0 or less the game ends as when time runs out). Does nothing outside
    // a game or while a hint blinks.
    void cmdHint_Click();
    // One step (250 ms) of the hint's blink.
    void tmrHint_Timer();

    // Click of cmdNew: draws a new scene at the level cmbLevel shows and starts a game of
    // it at once. The scene stays in memory, never in the store; the list then shows no
    // entry. When no scene can be drawn a message says so and the game in play goes on.
    // With "每日一题" chosen in cmbSource it draws today's puzzle instead (seed and level
    // from today's date, see game/dailypuzzle.h); its win counts towards the streak that
    // labBest shows.
    // With "照片" chosen it starts a game of a puzzle painted into one of the player's photos
    // (game/photosource.h), at the level cmbLevel shows, never the photo of the game before;
    // nothing is written into the store. The puzzle is made ahead on a worker thread (from
    // when "照片" is chosen or, when it is the kept choice, from start), so the game starts
    // at once; when it is not ready yet the game starts as soon as it is, the window going on
    // meanwhile, and further presses add no work. When no photo can be used a "提示" message
    // says where to put photos. A job that ends with nothing for the level shown (it was made
    // for another level, or chose the photo of the game before again) is followed by another
    // one, kPhotoRetries times at most per press or change of level; then the same message
    // shows and no further job starts.
    void cmdNew_Click();
    static constexpr int kPhotoRetries = 3;
    // Replaces where cmdNew's seeds come from (tests use fixed seeds).
    void setSceneSeeds(std::function<quint32()> seeds);
    // Whether "新图" waits for a photo puzzle being made.
    bool waitingForPhoto() const { return waitingForPhoto_; }
    // Where photo puzzles come from; tests wait on it (waitForDone).
    PhotoSupply& photoSupply() { return *photos_; }
    // Replaces it with one of `settings` (tests search their own folders), dropping any
    // work under way.
    void setPhotoSupply(PhotoSupply::Settings settings);

    // Replaces where sound requests go (tests record them). The window keeps it.
    void setSoundPlayer(std::unique_ptr<SoundPlayer> player);

    const GameState& gameState() const { return state_; }
    // Replaces the random source of SetA (tests use a fixed clock).
    void setRandomSource(std::unique_ptr<RandomSource> random);

    // Click of cmdSetup: shows the maker modally, then refills the list. A game in play
    // keeps counting down meanwhile.
    void cmdSetup_Click();
    // The maker's state, kept from one maker window to the next.
    MakerState& makerState() { return makerState_; }

    // The layout's scale factor (1 at the size at start).
    double layoutScale() const;

    // Whether pictures are waiting to be decoded again for a new size.
    bool redecodePending() const;
    // Decodes the pictures for the new size now instead of after the delay (does nothing
    // when none is pending).
    void flushRedecode();
    // F11: full screen on or off; off returns to the state before (maximised or not).
    void toggleFullScreen();

    // The part of the canvas both panels show; zoom 1 at the start of every game.
    const CanvasView& view() const { return view_; }
    // Zooms both panels by `factor` (1 .. 4 in all) around canvas point `anchor`. Does
    // nothing while no game's pictures are shown.
    void zoomAround(double factor, QPointF anchor);
    // Shows the whole canvas again (zoom 1).
    void resetZoom();
    // Moves both panels' view by `delta` canvas twips, within the picture.
    void pan(QPointF delta);
    // The crosshair of keyboard play in canvas twips, or none while it is hidden.
    std::optional<QPointF> crosshair() const { return crosshair_; }

    // The crosshair moves this far per arrow key (5 canvas pixels), with Shift 5 times as far.
    static constexpr int kCrosshairStepTwips = 5 * 15;
    static constexpr int kCrosshairBigStepTwips = 25 * 15;

    // Controls, named as on the form.
    QWidget* picWeb = nullptr;
    AdStrip* adStrip = nullptr; // the browser `web` inside picWeb, once the window was shown
    QTimer* tmrTime = nullptr;
    QPushButton* cmdSetup = nullptr;
    QComboBox* cmbFile = nullptr;
    QComboBox* cmbLevel = nullptr; // "简单", "普通", "困难"; the choice is kept between runs
    QPushButton* cmdNew = nullptr; // "新图"
    // Where cmdNew's puzzles come from: "插画", "照片" or "每日一题"; the choice is kept
    // between runs
    QComboBox* cmbSource = nullptr;
    PicturePanel* Pic1 = nullptr;
    PicturePanel* Pic2 = nullptr;
    QLabel* labTime = nullptr;
    QLabel* img = nullptr;
    QPushButton* cmdHint = nullptr; // enabled only while a game is in play
    QCheckBox* chkSound = nullptr;  // sounds on or off; kept between runs
    // the best time of the set being played, the daily streak, or that a photo puzzle is
    // being made
    QLabel* labBest = nullptr;
    QTimer* tmrHint = nullptr;      // steps the hint's blink
    std::unique_ptr<ShapeSet> shp1; // markers on Pic1
    std::unique_ptr<ShapeSet> shp2; // markers on Pic2

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Keys on the panels: zoom, pan, the crosshair and its press.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void playSound(Sound sound);
    // Stops the countdown and the blink, then asks whether to show the answers.
    void endTimeUp();
    // Stores the win's time when it is a record; returns the message's second paragraph.
    QString recordWin();
    void showMarkers(int i, bool shown);
    void updateHintButton();
    void showBestTime();
    // Shows the countdown, and gives it as the seconds left to screen readers.
    void showCountdown();
    // Shows `view` (clamped) on both panels and their markers, then asks for the pictures
    // at its size.
    void applyView(const CanvasView& view);
    // An arrow key on a panel: shows or moves the crosshair.
    void moveCrosshair(int key, bool far);
    void setCrosshair(std::optional<QPointF> twips);
    // The records of the set being played: those of its store, under its name.
    RecordStore playingRecordStore() const;
    std::optional<int> playingBestTime() const;

    // The pictures on the panels, to decode them again at another size: their files, or
    // for a scene drawn in memory the pictures themselves (no file names).
    struct ShownPictures {
        QByteArray baseFile, alteredFile; // names in the store, as bytes
        QImage baseInMemory, alteredInMemory;
        QDateTime baseModified, alteredModified;
        QSize baseNatural, alteredNatural;
        QSize pixels;    // device pixels they were decoded at (or last tried)
        CanvasView view; // the view they were decoded for (or last tried)
    };
    // Paints the base picture on both panels and pastes the five regions of the game from
    // the altered picture onto the right panel. Each picture covers the canvas part given
    // with it (the whole canvas unless zoomed).
    void paintGame(const QImage& base, const QImage& altered,
                   const QRectF& baseTwips = kWholeCanvas,
                   const QRectF& alteredTwips = kWholeCanvas);
    static inline const QRectF kWholeCanvas{0, 0, kCanvasWidthTwips, kCanvasHeightTwips};
    // Deals and paints a game of `set`, prepared at `pixels`, and starts the countdown.
    // `entry` is its list entry, empty for a scene drawn in memory.
    void startGame(const PreparedSet& set, const SetEntry& entry, QSize pixels);
    // Checks `pictures` (a drawn scene or a photo puzzle) at the panels' size and starts a
    // game of it, keeping both pictures for redrawing; `daily` is the day of a puzzle of the
    // day, invalid otherwise. On a set that can't be played, shows the "提示" message, leaves
    // the game on the panels as it was and returns false.
    bool startGameInMemory(const PictureSet& pictures, QDate daily);
    bool photoChosen() const;
    scenes::Level chosenLevel() const;
    // Has the photo puzzle for the chosen level made ahead, when "照片" is chosen.
    void preparePhoto();
    void newPhotoGame();
    // A job of the photo supply ended: starts the game "新图" waits for, if any.
    void photoDone();
    void startPhotoGame(const PhotoGame& game);
    // "新图" no longer waits for a photo puzzle (another game was chosen meanwhile).
    void stopWaitingForPhoto();
    void scheduleRedecode();
    void redecodePictures();
    // The sound switch's box grows with the layout, as its text does.
    void scaleSoundIndicator(double scale);

    std::unique_ptr<ScaledLayout> layout_;
    QTimer* redecodeTimer_ = nullptr;
    ScaledIndicatorStyle* indicatorStyle_ = nullptr; // owned by this window, made when it grows
    std::optional<ShownPictures> shown_;
    StoreFolders stores_;
    GameState state_;
    GamePlay play_;
    std::unique_ptr<RandomSource> random_;
    SetEntry playing_; // the list entry of the game on the panels; empty for a new scene
    CanvasView view_;
    std::optional<QPointF> crosshair_;
    std::optional<QPointF> panAnchor_; // the canvas point held by a right-button drag
    QDate dailyDate_; // the day of the puzzle of the day in play; invalid for any other game
    std::function<quint32()> sceneSeeds_;
    PhotoSupply* photos_ = nullptr; // child of the window
    bool waitingForPhoto_ = false;
    int photoRetriesLeft_ = 0; // jobs photoDone may still ask for while "新图" waits
    std::unique_ptr<SoundPlayer> sound_;
    MakerState makerState_;
};

} // namespace kv
