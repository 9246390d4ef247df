// A new puzzle on demand: drawing and checking a scene and starting its game ("新图"), per
// level, beside starting a game of a bundled set from the list. The game starts through the
// core as the main window starts it: the set checked, five regions dealt, both panels
// painted (benchgame.h).
//
//   build/bench/bench_newpuzzle
//
// BM_NewPuzzle should stay within 150 ms, so that the button feels instant.

#include "benchgame.h"
#include "game/gamesetup.h"
#include "scenes/generator.h"
#include "store/canvas.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString kBundledSets = QStringLiteral(KV_BUNDLED_SETS_DIR);

// The panels' device pixels at the window's size at start.
QSize panelPixels() {
    return kv::canvasDevicePixels(1.0, 1.0);
}

// Draws, checks and starts a new puzzle, a fresh seed each time.
void BM_NewPuzzle(benchmark::State& state) {
    const auto level = kv::scenes::Level(state.range(0));
    quint32 seed = 1000;
    kvbench::GamePanels panels;
    for (auto _ : state) {
        QString error;
        const auto scene = kv::scenes::drawPuzzle(level, seed++, &error);
        if (!scene) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        const kv::SetupResult set =
            kv::prepareSet(kv::PictureSet{QStringLiteral("新图"), scene->basePicture,
                                          scene->alteredPicture, scene->regions()},
                           panelPixels());
        if (!set) {
            state.SkipWithError("the new puzzle did not start");
            break;
        }
        kvbench::startGame(panels, *set, panelPixels());
    }
    state.SetLabel(qPrintable(kv::scenes::levelName(level)));
}

// The scene alone: drawn and checked, no window.
void BM_DrawPuzzle(benchmark::State& state) {
    const auto level = kv::scenes::Level(state.range(0));
    quint32 seed = 1000;
    for (auto _ : state) {
        QString error;
        auto scene = kv::scenes::drawPuzzle(level, seed++, &error);
        if (!scene)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(scene);
    }
    state.SetLabel(qPrintable(kv::scenes::levelName(level)));
}

// Starting a game of a bundled set from the list, for comparison.
void BM_StartBundledSet(benchmark::State& state) {
    kvbench::GamePanels panels;
    for (auto _ : state) {
        const kv::SetupResult set =
            kv::prepareSet(kBundledSets, QStringLiteral("花园.dat"), panelPixels());
        if (!set) {
            state.SkipWithError("the bundled set 花园 did not start");
            break;
        }
        kvbench::startGame(panels, *set, panelPixels());
    }
}

BENCHMARK(BM_NewPuzzle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPuzzle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartBundledSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
