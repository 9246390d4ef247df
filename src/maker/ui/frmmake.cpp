/*
 * Runs the window in which a puzzle set is made: pictures are opened or painted, boxes are placed
 * on the altered one, and the set is saved. drawing_ holds the boxes and their rules, and shp1 the
 * visible shapes under the same indexes, so a change to one has to be repeated in the other. Mouse
 * signals from Pic1 go to drawing_ first, and its answer decides what happens to the shapes. The
 * paths, addMode and boxCount live in the shared MakerState and outlast the window, while the
 * boxes do not.
 */
#include "maker/ui/frmmake.h"

#include "texts/messages.h"

#include "maker/makeset.h"
#include "pictures/picturefile.h"
#include "plugins/differencefinder.h"
#include "plugins/photopainter.h"
#include "store/canvas.h"
#include "widgets/fittext.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace kv {

namespace {

// The client area in twips.
constexpr int kClientWidthTwips = 8790;
constexpr int kClientHeightTwips = 7590;

// The boxes: red rectangles, outline 1 pixel, no fill; box 0 hidden at 120, 120.
const Shape::Style kBoxStyle{Shape::Kind::Rectangle, QColor(255, 0, 0), 1};

const QString kFilterLabel = QStringLiteral("JPG文件");
const QString kFilterPattern = QStringLiteral("*.jpg");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Enter in the name box presses no button, as on the form.
    button->setAutoDefault(false);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption,
                  const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// drawing_ and the window work on the same `state`, which must outlive both. boxCount is not reset
// here, so the first box of a new window can get an index above 0.
frmMake::frmMake(MakerState& state, const QString& storeFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state), storeFolder_(storeFolder), drawing_(state) {
    setObjectName(QStringLiteral("frmMake"));
    setWindowTitle(QStringLiteral("找茬源文件制作"));
    setModal(true);
    // The controls sit at fixed positions without a layout, so a resized window would not
    // rearrange them.
    setFixedSize(twipsSize(kClientWidthTwips, kClientHeightTwips));

    Label1 = makeLabel(
        this, "Label1",
        QStringLiteral(
            "制作规则:先点击打开原始文件,然后点击打开找荐文件,再点击添加框框,然后在右图上点鼠标"
            "左键在图上画出要找茬的框框,一幅图最少要有10个不同之处,在画的过程中,你可以点击清除框"
            "框来重新画,最后在设置找茬名称的地方设置一个名称,点击制作,即可完成,你可以回到主界面上"
            "试试你自己制作的找茬图了"),
        twipsRect(0, 0, 8655, 615));
    Label1->setAutoFillBackground(false);
    fitTextToLabel(Label1);

    cmdOpen1 = makeButton(this, "cmdOpen1", QStringLiteral("打开原始图片"),
                          twipsRect(120, 720, 1695, 375));

    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(twipsRect(120, 1200, 1695, 1575));
    // The base picture arrives decoded for the drawing area, not for this label, so the label has
    // to scale it.
    img1->setScaledContents(true);

    cmdOpen2 = makeButton(this, "cmdOpen2", QStringLiteral("打开找茬图片"),
                          twipsRect(120, 2880, 1695, 375));
    cmdAuto =
        makeButton(this, "cmdAuto", QStringLiteral("自动找框"), twipsRect(360, 3300, 1215, 375));
    cmdAdd =
        makeButton(this, "cmdAdd", QStringLiteral("添加框框"), twipsRect(360, 3720, 1215, 375));
    cmdClear =
        makeButton(this, "cmdClear", QStringLiteral("清除框框"), twipsRect(360, 4200, 1215, 375));

    Label2 = makeLabel(this, "Label2", QStringLiteral("设置找茬图名称"),
                       twipsRect(360, 4800, 1335, 255));

    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setGeometry(twipsRect(360, 5040, 1215, 390));

    cmdMake = makeButton(this, "cmdMake", QStringLiteral("制作"), twipsRect(360, 5520, 1215, 375));

    Label3 =
        makeLabel(this, "Label3",
                  QStringLiteral("你要先在图像制作软件里先做好两张图片,一张是原始的图片,不做任何"
                                 "修改,另一张是在原始图片上做了10多处修改的图片,修改的越多,"
                                 "找茬就越难,图片都是JPG格式的"),
                  twipsRect(0, 6000, 1815, 1455));
    fitTextToLabel(Label3);

    Pic1 = new PicturePanel(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setGeometry(twipsRect(1920, 600, kCanvasWidthTwips, kCanvasHeightTwips));
    // The shapes are placed on the panel's canvas, so Pic1 has to exist first.
    shp1 = std::make_unique<ShapeSet>(Pic1->canvas(), kBoxStyle, 120, 120, 135, 135);

    // What a screen reader announces for each control.
    const std::pair<QWidget*, QString> names[] = {
        {Label1, QStringLiteral("制作规则")},    {cmdOpen1, QStringLiteral("打开原始图片")},
        {img1, QStringLiteral("原始图片")},      {cmdOpen2, QStringLiteral("打开找茬图片")},
        {cmdAuto, QStringLiteral("自动找框")},   {cmdAdd, QStringLiteral("添加框框")},
        {cmdClear, QStringLiteral("清除框框")},  {Label2, QStringLiteral("设置找茬图名称")},
        {txtName, QStringLiteral("找茬图名称")}, {cmdMake, QStringLiteral("制作")},
        {Label3, QStringLiteral("图片说明")},    {Pic1, QStringLiteral("找茬图片")},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(name);

    // Tab order: Pic1, cmdMake, cmdClear, cmdOpen1, cmdOpen2, txtName, cmdAdd (the labels
    // in between take no focus); cmdAuto comes after cmdOpen2, in its place on the window.
    QWidget* order[] = {Pic1, cmdMake, cmdClear, cmdOpen1, cmdOpen2, cmdAuto, txtName, cmdAdd};
    // Each call links one neighbouring pair, so the 8 controls need 7 calls, made from front to
    // back to form one chain.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdOpen1, &QPushButton::clicked, this, &frmMake::cmdOpen1_Click);
    connect(cmdOpen2, &QPushButton::clicked, this, &frmMake::cmdOpen2_Click);
    connect(cmdAuto, &QPushButton::clicked, this, &frmMake::cmdAuto_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmMake::cmdAdd_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmMake::cmdClear_Click);
    connect(cmdMake, &QPushButton::clicked, this, &frmMake::cmdMake_Click);
    connect(
        Pic1, &PicturePanel::mousePressed, this,
        [this](Qt::MouseButton b, Qt::KeyboardModifiers, float x, float y) { onPress(b, x, y); });
    // Drawing takes the second press of a double-click as a press too.
    connect(
        Pic1, &PicturePanel::mouseDoubleClicked, this,
        [this](Qt::MouseButton b, Qt::KeyboardModifiers, float x, float y) { onPress(b, x, y); });
    connect(
        Pic1, &PicturePanel::mouseMoved, this,
        [this](Qt::MouseButtons b, Qt::KeyboardModifiers, float x, float y) { onMove(b, x, y); });
    connect(
        Pic1, &PicturePanel::mouseReleased, this,
        [this](Qt::MouseButton b, Qt::KeyboardModifiers, float x, float y) { onRelease(b, x, y); });
}

frmMake::~frmMake() = default;

// Overridden here because both show() and exec() pass through setVisible. A window that is already
// visible is left where the user moved it.
void frmMake::setVisible(bool visible) {
    // Centred on the screen (not on the main window) each time it is shown.
    if (visible && !isVisible()) {
        // The parent's screen is preferred, so that with several monitors the window opens on the
        // one showing the main window.
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            // The whole frame is centred, title bar included, because move() places the frame's
            // corner and not the client area's.
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::setVisible(visible);
}

void frmMake::keyPressEvent(QKeyEvent* event) {
    // The window closes only by its close button: Escape must not throw the boxes away.
    if (event->key() == Qt::Key_Escape) {
        // Returning before the base class matters: QDialog answers Escape by rejecting the dialog.
        // Accepting the event also keeps it from travelling on to the parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lets the user choose a picture and decodes it. `path` and `picture` are written only on success,
// so a caller that gets false can return with the earlier picture intact. Cancelling is silent; a
// picture that fails to load is reported here, and callers need no message of their own.
bool frmMake::openPicture(QString& path, QImage& picture) {
    const QString chosen = chooseOpenFile(this, kFilterLabel, kFilterPattern);
    if (chosen.isEmpty())
        return false;
    // Decoded at the drawing area's size: quick, sharp, and fine for photos of any size.
    const qreal ratio = Pic1->devicePixelRatioF();
    // The canvas size is in logical pixels: at a ratio of 1.5, 400 of them need 600 decoded pixels
    // to look sharp.
    auto loaded = decodeForPanel(chosen, QSize(qRound(canvasSizePx().width() * ratio),
                                               qRound(canvasSizePx().height() * ratio)));
    if (!loaded) {
        showMessage(
            this,
            QStringLiteral("这个图片无法打开,%1:\r\n").arg(pictureFaultText(loaded.failure())) +
                QDir::toNativeSeparators(chosen),
            QStringLiteral("提示"));
        return false;
    }
    path = chosen;
    picture = std::move(loaded->image);
    return true;
}

void frmMake::cmdOpen1_Click() {
    // Switched off before the file dialog, so adding stays off even when the user cancels.
    state_.addMode = false;
    QString path;
    QImage picture;
    if (!openPicture(path, picture))
        return;
    state_.basePath = path;
    img1->setPixmap(QPixmap::fromImage(picture));
    // An altered picture the user opened is kept, since painted_ is null then; only one painted by
    // the program is dropped.
    if (!painted_.isNull()) {
        // The picture painted from the earlier base picture no longer belongs to it.
        painted_ = paintedBase_ = QImage();
        state_.alteredPath.clear();
        Pic1->clearPicture();
    }
    clearBoxes();
}

void frmMake::cmdOpen2_Click() {
    QString path;
    QImage picture;
    if (!openPicture(path, picture))
        return;
    state_.alteredPath = path;
    // Null images mark the altered picture as the user's own: removing a box then leaves its
    // pixels and its file alone.
    painted_ = paintedBase_ = QImage();
    Pic1->clearPicture();
    Pic1->paintPicture(picture);
    clearBoxes();
    state_.addMode = false;
}

void frmMake::cmdAuto_Click() {
    // Only the base picture: the program may paint the differences itself.
    if (!state_.basePath.isEmpty() && state_.alteredPath.isEmpty() &&
        showMessage(this,
                    QStringLiteral("还没有打开找茬图片。要让程序自己在原始图片里画出不同的地方,"
                                   "做成找茬图片吗?"),
                    QStringLiteral("提示"), MessageButtons::YesNo) == MessageAnswer::Yes) {
        // Once this succeeds alteredPath is set, so the next click compares the two pictures
        // instead of offering to paint again.
        paintFromBase();
        return;
    }
    // Override cursors stack, so this call needs exactly one restore, made before a message box
    // can open.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const PairDifferences found = findDifferencesWithPlugin(state_.basePath, state_.alteredPath);
    QGuiApplication::restoreOverrideCursor();
    // Without the finder (an installation that lacks it) the boxes are drawn by hand.
    if (!found) {
        showMessage(this, pairProblemMessage(found.failure()), QStringLiteral("提示"));
        return;
    }
    // Must come before replace(), which forgets the old indexes: the shapes of the earlier boxes
    // could no longer be found and would stay on the picture.
    clearBoxes();
    drawing_.replace(found->boxes);
    for (const auto& [index, box] : drawing_.boxes()) {
        shp1->create(index); // box 0 exists from the start
        showBox(index, box);
    }
    // Too few boxes are still kept, so the user draws only the rest: after 7 found, 3 more are
    // enough.
    const int count = int(drawing_.boxes().size());
    if (count < kMinimumBoxes)
        showMessage(this,
                    QStringLiteral("自动找到了%1处不同的地方。一幅图最少要有10处不同,才可以制作:"
                                   "请点击\"添加框框\",在右图上画出其余的框框。")
                        .arg(count),
                    QStringLiteral("提示"));
}

// Has the plugin paint differences into the base picture and takes over both the result and its
// boxes. The earlier boxes stay until the painted picture has been saved, so a failure before that
// does not cost the user any of them.
void frmMake::paintFromBase() {
    std::optional<PhotoPuzzle> puzzle;
    QString pluginError;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The seed is raised before each call, so a repeated attempt does not hand the painter the
        // same one.
        puzzle =
            paintPhotoWithPlugin(state_.basePath, scenes::Level::Normal, ++paintSeed_, pluginError);
        QGuiApplication::restoreOverrideCursor();
    }
    if (!puzzle) {
        showMessage(
            this,
            QStringLiteral("这次安装缺少自动画出不同之处的组件,请点击\"打开找茬图片\"。\r\n") +
                pluginError,
            QStringLiteral("提示"));
        return;
    }
    // Here the plugin was loaded but could not use this photo, which calls for a different message
    // than a missing plugin.
    if (puzzle->problem != PhotoProblem::None) {
        showMessage(this, photoProblemText(*puzzle, state_.basePath), QStringLiteral("提示"));
        return;
    }
    // Both images are kept in memory: onPress needs the base pixels to undo a single painted
    // change.
    paintedBase_ = std::move(puzzle->base);
    painted_ = std::move(puzzle->altered);
    // Saved before it is shown, because makeSet and the finder work from file paths and never see
    // painted_.
    if (!savePainted()) {
        painted_ = paintedBase_ = QImage();
        return;
    }
    showPainted();
    clearBoxes();
    drawing_.replace(puzzle->boxes);
    for (const auto& [index, box] : drawing_.boxes()) {
        shp1->create(index); // box 0 exists from the start
        showBox(index, box);
    }
    state_.addMode = false;
}

// Writes painted_ to a temporary file and makes that the altered picture. The folder is created on
// first use and then reused, so a later save overwrites the earlier file under the same path.
bool frmMake::savePainted() {
    if (!paintedFolder_)
        paintedFolder_ = std::make_unique<QTemporaryDir>();
    const QString path = paintedFolder_->filePath(QStringLiteral("painted-2.jpg"));
    // The folder's validity is tested too, as creating a temporary folder can fail without an
    // exception.
    if (!paintedFolder_->isValid() || !painted_.save(path, "JPEG", scenes::kJpegQuality)) {
        showMessage(this,
                    QStringLiteral("无法保存画好的找茬图片:\r\n") + QDir::toNativeSeparators(path),
                    QStringLiteral("提示"));
        // With no path, cmdMake_Click is refused for a missing choice instead of using a file that
        // does not match the picture.
        state_.alteredPath.clear();
        return false;
    }
    state_.alteredPath = path;
    return true;
}

// Draws from the image in memory, scaled for the panel, so the saved file need not be decoded
// again.
void frmMake::showPainted() {
    const qreal ratio = Pic1->devicePixelRatioF();
    const auto shown = pictureForPanel(painted_, QSize(qRound(canvasSizePx().width() * ratio),
                                                       qRound(canvasSizePx().height() * ratio)));
    Pic1->clearPicture();
    if (shown)
        Pic1->paintPicture(shown->image);
}

void frmMake::cmdAdd_Click() {
    // Stays on from box to box and when the boxes are cleared; opening or painting a picture
    // switches it off.
    state_.addMode = true;
}

void frmMake::cmdClear_Click() {
    clearBoxes();
}

// Removes the shapes first and empties drawing_ last, because the shapes are found through the
// indexes and the boxCount that drawing_.clear() wipes.
void frmMake::clearBoxes() {
    // The boxes of this window sit at the indexes they were drawn at, which need not start
    // at 1 when boxCount carried over from an earlier window.
    for (const auto& [index, box] : drawing_.boxes())
        shp1->remove(index);
    // A box still being drawn is not among boxes() yet; its shape sits at boxCount, the index its
    // press was given.
    if (drawing_.drawing())
        shp1->remove(state_.boxCount);
    // The shape at index 0 can't be removed, only hidden, and is used again by a later box 0.
    if (Shape* first = shp1->at(0))
        first->hide();
    drawing_.clear();
}

// Does nothing when the index has no shape, so create() has to come first. Raising the shape makes
// later calls lie on top, which is why callers go through the boxes in index order: removeAt also
// takes the highest index as the topmost.
void frmMake::showBox(int index, const RegionTwips& box) {
    if (Shape* shape = shp1->at(index)) {
        shape->moveTo(box.left, box.top, box.width, box.height);
        shape->show();
        shape->bringToFront();
    }
}

void frmMake::onPress(Qt::MouseButton button, float x, float y) {
    if (button == Qt::RightButton) {
        // A right press on a box removes it; the later boxes move down one index.
        const std::map<int, RegionTwips> before = drawing_.boxes();
        // The copy above is needed because removeAt shifts the later boxes down, after which the
        // removed rectangle can no longer be looked up.
        const std::optional<int> removed = drawing_.removeAt(x, y);
        if (!removed)
            return;
        if (!painted_.isNull()) {
            // A painted difference goes with its box: the altered picture takes back the
            // base picture's pixels there.
            painted_ = withoutChange(painted_, paintedBase_, before.at(*removed));
            // The file has to follow the image at once, or a set made next would still contain the
            // difference without its box.
            if (savePainted())
                showPainted();
        }
        // With boxes 0 to 4 and box 2 removed, shapes 2 and 3 take the rectangles of the former 3
        // and 4. boxCount is now 4, which is the index of the shape left over.
        for (const auto& [index, box] : drawing_.boxes())
            if (index >= *removed)
                showBox(index, box);
        // The last shape is left over; box 0 can't be removed and is hidden instead.
        if (!shp1->remove(state_.boxCount))
            if (Shape* last = shp1->at(state_.boxCount))
                last->hide();
        return;
    }
    // No index comes back when adding is off, the button is not the left one, a box is already
    // being drawn or the numbers have run out.
    const std::optional<int> index = drawing_.press(button, x, y);
    if (!index)
        return;
    // Box 0 exists from the start and is used as it is.
    shp1->create(*index);
}

void frmMake::onMove(Qt::MouseButtons buttons, float x, float y) {
    // The rectangle is worked out afresh from the press point, so a drag may go in any direction:
    // from (900, 600) to (600, 800) it is 300 by 200 at (600, 600). Nothing is stored before the
    // release.
    const auto change = drawing_.move(buttons, x, y);
    if (!change)
        return;
    if (Shape* shape = shp1->at(change->index)) {
        shape->moveTo(change->box.left, change->box.top, change->box.width, change->box.height);
        shape->show();
        shape->bringToFront();
    }
}

void frmMake::onRelease(Qt::MouseButton button, float x, float y) {
    // The release decides whether the box counts: a drag of 300 by 30 twips falls below the
    // minimum side of 45 and comes back without a box.
    const auto released = drawing_.release(button, x, y);
    if (!released)
        return;
    Shape* shape = shp1->at(released->index);
    if (!shape)
        return;
    // boxCount has not moved in this case, so the next press gets the same index and creates its
    // shape anew.
    if (!released->box) {
        // A box without area is dropped; box 0 can't be removed and is hidden instead.
        if (!shp1->remove(released->index))
            shape->hide();
        return;
    }
    // Placed once more, since the release point can differ from the last reported move.
    showBox(released->index, *released->box);
}

void frmMake::cmdMake_Click() {
    // Only finished boxes are passed on, and the checks are left to makeSet. Neither outcome
    // clears anything or closes the window, so the user can correct the request and try again.
    const MakeResult made = makeSet(MakeRequest{storeFolder_, txtName->text(), state_.basePath,
                                                state_.alteredPath, drawing_.regions()});
    const MakeMessage message = made ? madeMessage(*made) : makeFailureMessage(made.failure());
    showMessage(this, message.text, message.title);
}

} // namespace kv
