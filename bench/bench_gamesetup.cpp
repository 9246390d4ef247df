// Set-up of a game from a 4000 x 3000 pair of JPEGs, against its sequential floor (decoding
// both pictures at the panel size one after the other and nothing else), the same pair
// decoded side by side on two threads, and a plain full-resolution decode. Then the cost of
// a resize: the window grown to twice its size decodes the pair again at the larger panels.
//
//   build/bench/bench_gamesetup
//
// Set-up decodes the two pictures side by side: on two free cores it should take at most
// 0.65 times the sequential floor. A resize to twice the size should cost no more than
// starting a game at that size (BM_GameSetup/2).
//
// A zoomed view decodes again only the part in view, at the zoomed size: BM_ZoomTo4x is the
// window at its size at start zoomed to 4x (both pictures' visible parts decoded and
// painted); it should cost no more than starting a game (BM_GameSetup/1).

#include "benchpictures.h"
#include "game/gamesetup.h"
#include "game/ui/frmmain.h"
#include "pictures/picturefile.h"
#include "store/canvas.h"
#include "store/profile.h"
#include "store/puzzlestore.h"
#include "widgets/picturepanel.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QTemporaryDir* gStore = nullptr;
const QString kName = QStringLiteral("bench");

// A camera-like picture: gradients and shapes with fine noise, so the JPEG holds detail.
QImage cameraPicture(bool altered) {
    QImage image(kvbench::kCameraWidth, kvbench::kCameraHeight, QImage::Format_RGB32);
    QRandomGenerator random(7);
    QPainter p(&image);
    kvbench::paintBusyScene(p, random);
    if (altered)
        for (int i = 0; i < 10; ++i)
            p.fillRect(200 + i * 360, 1400, 200, 200, Qt::red);
    p.end();
    kvbench::addGrain(image, random);
    return image;
}

void makeSet() {
    const kv::PuzzleSet set = kv::puzzleSet(gStore->path(), kName);
    cameraPicture(false).save(set.basePath, "JPG", 90);
    cameraPicture(true).save(set.alteredPath, "JPG", 90);
    for (int i = 0; i < 10; ++i)
        kv::WriteProfileValue("bmp", QString::number(i),
                              kv::regionText(337 + i * 606, 3200, 337, 457), set.profilePath);
    kv::WriteProfileValue("bmp", "num", "10", set.profilePath);
}

QSize panelPixels() {
    return kv::canvasSizePx();
}

// The window at `scale` times its size at start (it must be shown to lay itself out).
void resizeToScale(kv::frmMain& window, double scale) {
    window.resize(kv::twipsSize(13815, 7665, scale));
    window.flushRedecode();
}

// Starting a game; the argument is the window's scale factor.
void BM_GameSetup(benchmark::State& state) {
    kv::frmMain window(gStore->path());
    window.show();
    resizeToScale(window, double(state.range(0)));
    window.cmbFile->setCurrentIndex(window.cmbFile->findText(kName + ".dat"));
    for (auto _ : state) {
        window.cmbFile_Click();
        if (!window.tmrTime->isActive())
            state.SkipWithError("the game did not start");
    }
}

void BM_DecodeFloor(benchmark::State& state) {
    const kv::PuzzleSet set = kv::puzzleSet(gStore->path(), kName);
    for (auto _ : state) {
        auto base = kv::decodeForPanel(set.basePath, panelPixels());
        auto altered = kv::decodeForPanel(set.alteredPath, panelPixels());
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(altered);
    }
}

void BM_DecodePairSideBySide(benchmark::State& state) {
    const kv::PuzzleSet set = kv::puzzleSet(gStore->path(), kName);
    for (auto _ : state) {
        auto pair = kv::decodePairForPanel(set.basePath, set.alteredPath, panelPixels());
        if (!pair.first || !pair.second)
            state.SkipWithError("a picture did not decode");
        benchmark::DoNotOptimize(pair);
    }
}

// A game in play, the window grown from its size at start to twice that: layout, decoding
// both pictures again at the larger panels, and painting them.
void BM_ResizeTo2x(benchmark::State& state) {
    kv::frmMain window(gStore->path());
    window.show();
    window.cmbFile->setCurrentIndex(window.cmbFile->findText(kName + ".dat"));
    window.cmbFile_Click();
    for (auto _ : state) {
        state.PauseTiming();
        resizeToScale(window, 1.0);
        state.ResumeTiming();
        resizeToScale(window, 2.0);
    }
    if (!window.tmrTime->isActive() || window.Pic1->painted().width() < 898)
        state.SkipWithError("the game did not go on at twice the size");
}

// A game in play at the size at start, zoomed from 1x to 4x around a point of the picture:
// the part in view of both pictures decoded again at the zoomed size, and painted.
void BM_ZoomTo4x(benchmark::State& state) {
    kv::frmMain window(gStore->path());
    window.show();
    window.cmbFile->setCurrentIndex(window.cmbFile->findText(kName + ".dat"));
    window.cmbFile_Click();
    for (auto _ : state) {
        state.PauseTiming();
        window.resetZoom();
        window.flushRedecode();
        state.ResumeTiming();
        window.zoomAround(4.0, QPointF(2500, 4000));
        window.flushRedecode();
    }
    if (window.view().zoom != 4.0 || window.redecodePending())
        state.SkipWithError("the view was not zoomed to 4x");
}

void BM_FullDecode(benchmark::State& state) {
    const kv::PuzzleSet set = kv::puzzleSet(gStore->path(), kName);
    for (auto _ : state) {
        QImage base(set.basePath);
        QImage altered(set.alteredPath);
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(altered);
    }
}

BENCHMARK(BM_GameSetup)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePairSideBySide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeTo2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomTo4x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir store;
    gStore = &store;
    makeSet();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
