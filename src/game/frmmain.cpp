#include "game/frmmain.h"

#include "game/adstrip.h"
#include "game/widgets/appicon.h"
#include "game/widgets/picturepanel.h"
#include "game/widgets/shapes.h"
#include "store/canvas.h"
#include "store/puzzlestore.h"

#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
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
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("NSimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setPointSize(24);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

frmMain::frmMain(const QString& storeFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      storeFolder_(storeFolder) {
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
    tmrTime->setInterval(1000);

    cmdSetup = new QPushButton(QStringLiteral("制作"), this);
    cmdSetup->setObjectName(QStringLiteral("cmdSetup"));
    cmdSetup->setGeometry(twipsRect(12480, 360, 1215, 375));

    cmbFile = new QComboBox(this);
    cmbFile->setObjectName(QStringLiteral("cmbFile"));
    cmbFile->setEditable(false);
    cmbFile->setGeometry(twipsRect(120, 360, 2295, 300));

    Pic1 = new PicturePanel(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setGeometry(twipsRect(120, 720, kCanvasWidthTwips, kCanvasHeightTwips));
    shp1 = std::make_unique<ShapeSet>(Pic1->canvas(), kMarkerStyle, 0, 0, kMarkerSide,
                                      kMarkerSide);

    Pic2 = new PicturePanel(this);
    Pic2->setObjectName(QStringLiteral("Pic2"));
    Pic2->setGeometry(twipsRect(6960, 720, kCanvasWidthTwips, kCanvasHeightTwips));
    shp2 = std::make_unique<ShapeSet>(Pic2->canvas(), kMarkerStyle, 0, 0, kMarkerSide,
                                      kMarkerSide);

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
    setTabOrder(cmbFile, cmdSetup);

    // Load: markers 1 to 4 on both panels, then the puzzle list.
    for (int i = 1; i <= 4; ++i) {
        shp1->create(i);
        shp2->create(i);
    }
    LoadDat();

    // Then the advertisement page, asked for once the window is on screen, so that
    // start-up never waits for the browser engine.
    adStrip = new AdStrip(picWeb, cmdSetup, this);
    adStrip->startWhenShown(this);
}

frmMain::~frmMain() = default;

void frmMain::LoadDat() {
    cmbFile->clear();
    cmbFile->addItems(listSets(storeFolder_));
    cmbFile->setCurrentIndex(-1);
}

void frmMain::showCentred() {
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

} // namespace kv
