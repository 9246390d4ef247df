#pragma once
// The maker window in tests: boxes drawn with the mouse, the two pictures chosen through
// the open-file recorder, a maker window with its dialogs answered, and the maker opened
// from the main window.

#include "dialogrecorders.h"
#include "game/ui/frmmain.h"
#include "maker/makerstate.h"
#include "maker/ui/frmmake.h"
#include "widgets/picturepanel.h"

#include <QApplication>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace kvtest {

// Drags on the drawing area from `from` to `to` (logical pixels of the canvas) with
// `button`, through the middle.
inline void drag(kv::frmMake& maker, QPoint from, QPoint to,
                 Qt::MouseButton button = Qt::LeftButton) {
    QWidget* canvas = maker.Pic1->canvas();
    mouse(canvas, QEvent::MouseButtonPress, from, button, button);
    mouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
    mouse(canvas, QEvent::MouseMove, to, Qt::NoButton, button);
    mouse(canvas, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// Draws `n` boxes of 20 x 10 pixels in rows of ten (adding must be on).
inline void drawBoxes(kv::frmMake& maker, int n) {
    for (int i = 0; i < n; ++i) {
        const QPoint at(10 + 30 * (i % 10), 10 + 20 * (i / 10));
        drag(maker, at, at + QPoint(20, 10));
    }
}

// Chooses `base` with "打开原始图片", then `altered` with "打开找茬图片", answering the
// dialogs from `files`. Returns whether the maker took both.
[[nodiscard]] inline bool openPictures(kv::frmMake& maker, OpenFileQueue& files,
                                       const QString& base, const QString& altered) {
    files.answers.push_back(base);
    files.answers.push_back(altered);
    maker.cmdOpen1->click();
    maker.cmdOpen2->click();
    return maker.state().basePath == base && maker.state().alteredPath == altered;
}

// A maker window saving into `store`, its open-file dialogs answered from `files` and its
// messages recorded, for as long as the fixture lives.
class MakerFixture {
  public:
    explicit MakerFixture(const QString& store, kv::MakerState start = {})
        : state(std::move(start)), maker(state, store) {}
    MakerFixture(const MakerFixture&) = delete;
    MakerFixture& operator=(const MakerFixture&) = delete;

    [[nodiscard]] bool openPictures(const QString& base, const QString& altered) {
        return kvtest::openPictures(maker, files, base, altered);
    }
    // Switches adding on and draws `n` boxes (see drawBoxes).
    void addBoxes(int n) {
        maker.cmdAdd->click();
        drawBoxes(maker, n);
    }

    OpenFileQueue files;
    MessageRecorder messages;
    kv::MakerState state;
    kv::frmMake maker;
};

// Runs `work` on the maker window once the main window's "制作" button (cmdSetup) has shown it,
// then closes the maker. Returns whether a modal maker window of `window`, working on the
// window's maker state, was found.
[[nodiscard]] inline bool withMaker(kv::frmMain& window,
                                    const std::function<void(kv::frmMake&)>& work) {
    bool found = false;
    QTimer::singleShot(0, &window, [&] {
        auto* maker = qobject_cast<kv::frmMake*>(QApplication::activeModalWidget());
        if (!maker)
            return;
        found = maker->isModal() && maker->parentWidget() == &window &&
                &maker->state() == &window.makerState();
        work(*maker);
        maker->close();
    });
    window.cmdSetup->click();
    return found;
}

} // namespace kvtest
