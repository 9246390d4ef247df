#pragma once
// The main window: the puzzle list, the two picture panels with their markers, the
// countdown label, the maker button and the advertisement strip.

#include "game/gamerules.h"
#include "maker/makerstate.h"
#include "store/puzzlestore.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class AdStrip;
class PicturePanel;
class ShapeSet;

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
    PicturePanel* Pic1 = nullptr;
    PicturePanel* Pic2 = nullptr;
    QLabel* labTime = nullptr;
    QLabel* img = nullptr;
    std::unique_ptr<ShapeSet> shp1; // markers on Pic1
    std::unique_ptr<ShapeSet> shp2; // markers on Pic2

  private:
    StoreFolders stores_;
    GameState state_;
    GamePlay play_;
    std::unique_ptr<RandomSource> random_;
    SetEntry playing_; // the list entry of the game on the panels
    MakerState makerState_;
};

} // namespace kv
