#pragma once
// The main window: the puzzle list, the two picture panels with their markers, the
// countdown label, the maker button and the advertisement strip.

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
    QString storeFolder_;
};

} // namespace kv
