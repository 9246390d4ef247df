#pragma once
// The maker window: open the base and the altered picture, draw a box over every
// difference on the altered picture, name the set and save it into the store.

#include "maker/boxdrawing.h"
#include "maker/makerstate.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class PicturePanel;
class ShapeSet;

class frmMake : public QDialog {
    Q_OBJECT
  public:
    // `state` (owned by the caller, usually the main window) must outlive the window; its
    // fields carry over from one window to the next. Sets are saved into `storeFolder`.
    frmMake(MakerState& state, const QString& storeFolder, QWidget* parent = nullptr);
    ~frmMake() override;

    MakerState& state() const { return state_; }
    const BoxDrawing& drawing() const { return drawing_; }

    // Button handlers; the buttons call them when clicked.
    void cmdOpen1_Click();
    void cmdOpen2_Click();
    // Finds the differences of the chosen pictures and puts a box over each, in place of
    // this window's boxes.
    void cmdAuto_Click();
    void cmdAdd_Click();
    void cmdClear_Click();
    void cmdMake_Click();

    // Controls, named as on the form.
    QLabel* Label1 = nullptr;
    QPushButton* cmdOpen1 = nullptr;
    QLabel* img1 = nullptr; // thumbnail of the base picture
    QPushButton* cmdOpen2 = nullptr;
    QPushButton* cmdAuto = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdClear = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtName = nullptr;
    QPushButton* cmdMake = nullptr;
    QLabel* Label3 = nullptr;
    PicturePanel* Pic1 = nullptr;   // the drawing area; the altered picture covers it
    std::unique_ptr<ShapeSet> shp1; // the boxes

    void setVisible(bool visible) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void onPress(Qt::MouseButton button, float x, float y);
    void onMove(Qt::MouseButtons buttons, float x, float y);
    void onRelease(Qt::MouseButton button, float x, float y);
    // Removes every box but box 0, hides box 0, sets boxCount to 0.
    void clearBoxes();
    // Shows box `index` of shp1 at `box`, on top.
    void showBox(int index, const RegionTwips& box);
    // Asks for a JPEG picture and loads it. Returns false, changing nothing, when the
    // user cancels or the picture can't be loaded (the user is told).
    bool openPicture(QString& path, QImage& picture);
    // Paints the differences into the base picture through the photo painter plugin and
    // shows the painted picture with its boxes, as if it had been opened and its boxes
    // found. Tells the user when the plugin is missing or the photo is refused.
    void paintFromBase();
    // Writes the painted picture to the file that stands for the altered picture. False
    // (the user told) when it can't be written.
    bool savePainted();
    // Shows the painted picture in the drawing area.
    void showPainted();

    MakerState& state_;
    QString storeFolder_;
    BoxDrawing drawing_;
    // A puzzle the program painted, at the base picture's own size: a right press on one of
    // its boxes takes that change back. Null when the altered picture was opened.
    QImage paintedBase_;
    QImage painted_;
    std::unique_ptr<QTemporaryDir> paintedFolder_;
    quint32 paintSeed_ = 0;
};

} // namespace kv
