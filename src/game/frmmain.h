#pragma once
// The main window: the puzzle list, the two picture panels with their markers, the
// countdown label, the level list and the button that draws a new puzzle, the maker button
// and the advertisement strip.

#include "game/gamerules.h"
#include "maker/makerstate.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class AdStrip;
class PicturePanel;
class ShapeSet;
struct PreparedSet;

class frmMain : public QWidget {
    Q_OBJECT
  public:
    // `storeFolder` is where the puzzle sets are (the program passes the folder bmp beside
    // the executable). The window lays itself out and fills the list (Load); it is not
    // shown.
    explicit frmMain(const QString& storeFolder, QWidget* parent = nullptr);
    ~frmMain() override;

    const QString& storeFolder() const { return storeFolder_; }

    // Empties the puzzle list and refills it from the store, in the file system's order.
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
    // Click of cmdNew: draws a new scene at the level cmbLevel shows and starts a game of
    // it at once. The scene stays in memory, never in the store; the list then shows no
    // entry. When no scene can be drawn a message says so and the game in play goes on.
    void cmdNew_Click();
    // Replaces where cmdNew's seeds come from (tests use fixed seeds).
    void setSceneSeeds(std::function<quint32()> seeds);

    const GameState& gameState() const { return state_; }
    // Replaces the random source of SetA (tests use a fixed clock).
    void setRandomSource(std::unique_ptr<RandomSource> random);

    // Click of cmdSetup: shows the maker modally, then refills the list. A game in play
    // keeps counting down meanwhile.
    void cmdSetup_Click();
    // The maker's state, kept from one maker window to the next.
    MakerState& makerState() { return makerState_; }

    // Controls, named as on the form.
    QWidget* picWeb = nullptr;
    AdStrip* adStrip = nullptr; // the browser `web` inside picWeb, once the window was shown
    QTimer* tmrTime = nullptr;
    QPushButton* cmdSetup = nullptr;
    QComboBox* cmbFile = nullptr;
    QComboBox* cmbLevel = nullptr; // "简单", "普通", "困难"; the choice is kept between runs
    QPushButton* cmdNew = nullptr; // "新图"
    PicturePanel* Pic1 = nullptr;
    PicturePanel* Pic2 = nullptr;
    QLabel* labTime = nullptr;
    QLabel* img = nullptr;
    std::unique_ptr<ShapeSet> shp1; // markers on Pic1
    std::unique_ptr<ShapeSet> shp2; // markers on Pic2

  private:
    // Deals and paints a game of `set` and starts the countdown; `entry` is its list
    // entry, empty for a set held in memory.
    void startGame(const PreparedSet& set, const QString& entry);
    // The panels' size in device pixels.
    QSize panelPixels() const;

    QString storeFolder_;
    GameState state_;
    GamePlay play_;
    std::unique_ptr<RandomSource> random_;
    QString playingEntry_; // the list entry of the game on the panels; empty for a new scene
    std::function<quint32()> sceneSeeds_;
    MakerState makerState_;
};

} // namespace kv
