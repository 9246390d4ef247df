// Set-up of a game from a 4000 x 3000 pair of JPEGs, against its sequential floor (decoding
// both pictures at the panel size one after the other and nothing else), the same pair
// decoded side by side on two threads, and a plain full-resolution decode. Then the cost of
// a resize: a game in play whose panels grow to twice their size decodes the pair again at
// the larger panels. Everything runs through the core, as the main window calls it (game
// set-up, zoom, the pieces a game paints); the panels are images (benchgame.h).
//
//   build/bench/bench_gamesetup
//
// Set-up decodes the two pictures side by side: on two free cores it should take at most
// 0.65 times the sequential floor. A resize to twice the size should cost no more than
// starting a game at that size (BM_GameSetup/2).
//
// A zoomed view decodes again only the part in view, at the zoomed size: BM_ZoomTo4x is a
// game at the panels' size at start zoomed to 4x (both pictures' visible parts decoded and
// painted); it should cost no more than starting a game (BM_GameSetup/1).

#include "benchgame.h"
#include "benchpictures.h"
#include "game/gamesetup.h"
#include "game/zoomview.h"
#include "pictures/picturefile.h"
#include "store/canvas.h"
#include "store/profile.h"
#include "store/puzzlestore.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

QSize panelPixels(double scale = 1.0) {
    return kv::canvasDevicePixels(scale, 1.0);
}

const QString kEntry = kName + ".dat";

// A game of the bench set started on panels at `scale` times their size at start.
kvbench::GamePanels startedGame(benchmark::State& state, double scale) {
    kvbench::GamePanels panels;
    const kv::SetupResult set = kv::prepareSet(gStore->path(), kEntry, panelPixels(scale));
    if (!set)
        state.SkipWithError("the set did not start");
    else
        kvbench::startGame(panels, *set, panelPixels(scale));
    return panels;
}

// Starting a game: the set read and checked, both pictures decoded side by side, five
// regions dealt and both panels painted. The argument is the panels' scale factor.
void BM_GameSetup(benchmark::State& state) {
    const QSize pixels = panelPixels(double(state.range(0)));
    kvbench::GamePanels panels;
    for (auto _ : state) {
        const kv::SetupResult set = kv::prepareSet(gStore->path(), kEntry, pixels);
        if (!set) {
            state.SkipWithError("the game did not start");
            break;
        }
        kvbench::startGame(panels, *set, pixels);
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

// A game in play, its panels grown from their size at start to twice that: both pictures
// decoded again at the larger panels (unless they changed on disk since) and painted.
void BM_ResizeTo2x(benchmark::State& state) {
    kvbench::GamePanels panels = startedGame(state, 1.0);
    const QString& store = gStore->path();
    const QDateTime baseModified = kv::storeFileModified(store, panels.baseFile);
    const QDateTime alteredModified = kv::storeFileModified(store, panels.alteredFile);
    const QSize pixels = panelPixels(2.0);
    for (auto _ : state) {
        if (kv::storeFileModified(store, panels.baseFile) != baseModified ||
            kv::storeFileModified(store, panels.alteredFile) != alteredModified) {
            state.SkipWithError("the pictures changed");
            break;
        }
        const kv::PanelPicturePair pair =
            kv::decodeSetPictures(store, panels.baseFile, panels.alteredFile, pixels);
        if (!pair.first || !pair.second) {
            state.SkipWithError("a picture did not decode at twice the size");
            break;
        }
        panels.left = panels.right = QImage(pixels, QImage::Format_RGB32);
        kvbench::paintGame(panels, pair.first->image, pair.second->image);
    }
    if (panels.left.width() < 898)
        state.SkipWithError("the game did not go on at twice the size");
}

// A game in play at the panels' size at start, zoomed from 1x to 4x around a point of the
// picture: the part in view of both pictures decoded again at the zoomed size, and painted.
void BM_ZoomTo4x(benchmark::State& state) {
    kvbench::GamePanels panels = startedGame(state, 1.0);
    const QSize pixels = panelPixels();
    for (auto _ : state) {
        panels.view = kv::zoomAround(kv::CanvasView(), 4.0, QPointF(2500, 4000));
        const kv::ViewClip baseClip = kv::clipForView(panels.baseNatural, panels.view, pixels);
        const kv::ViewClip alteredClip =
            kv::clipForView(panels.alteredNatural, panels.view, pixels);
        const kv::PanelPicturePair pair = kv::decodeSetPictures(
            gStore->path(), panels.baseFile, panels.alteredFile, baseClip, alteredClip);
        if (!pair.first || !pair.second) {
            state.SkipWithError("the zoomed parts did not decode");
            break;
        }
        kvbench::paintGame(panels, pair.first->image, pair.second->image, baseClip.canvasTwips,
                           alteredClip.canvasTwips);
    }
    if (panels.view.zoom != 4.0)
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
    QGuiApplication app(argc, argv);
    QTemporaryDir store;
    gStore = &store;
    makeSet();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
