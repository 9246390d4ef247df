// A new puzzle on demand: drawing and checking a scene and starting its game ("新图"), per
// level, beside starting a game of a bundled set from the list. The game starts through the
// core as the main window starts it: the set checked, five regions dealt, both panels
// painted (benchgame.h).
//
//   build/bench/bench_newpuzzle
//
// BM_NewPuzzle should stay within 150 ms, so that the button feels instant; so should
// BM_NewPhotoPuzzle, "新图" with "照片" once the puzzle was made ahead. BM_PhotoSearch is the
// search of a pictures folder of 100 000 files, on the worker thread, within its bounds.

#include "benchgame.h"
#include "game/gamesetup.h"
#include "game/photosource.h"
#include "plugins/pluginloader.h"
#include "richphotos.h"
#include "scenes/generator.h"
#include "store/canvas.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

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

// "新图" with "照片" when the puzzle was made ahead (as it is while the player plays): the
// puzzle taken, set up and started. Making the next one is not timed.
void BM_NewPhotoPuzzle(benchmark::State& state) {
    QTemporaryDir pictures;
    for (quint32 i = 0; i < 3; ++i)
        kvtest::richPhoto(QSize(1600, 1200), 70 + i)
            .save(pictures.filePath(QStringLiteral("photo%1.jpg").arg(i)), "JPEG", 90);
    kv::PhotoSupply::Settings settings;
    settings.folders = [&] { return QStringList{pictures.path()}; };
    kv::PhotoSupply supply(settings);
    kvbench::GamePanels panels;
    quint32 seed = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        supply.prepare(kv::scenes::Level::Normal, seed++);
        supply.waitForDone();
        state.ResumeTiming();
        const std::optional<kv::PhotoGame> game = supply.take(kv::scenes::Level::Normal);
        if (!game || game->problem != kv::PhotoGameProblem::None) {
            state.SkipWithError("no photo puzzle was made ahead");
            break;
        }
        const kv::SetupResult set = kv::prepareSet(kv::photoPictureSet(*game), panelPixels());
        if (!set) {
            state.SkipWithError("the photo puzzle did not start");
            break;
        }
        kvbench::startGame(panels, *set, panelPixels());
    }
}

// The search of a pictures folder of 100 000 files (a few photos among them), as the worker
// runs it before each photo puzzle: its entry bound keeps it short.
void BM_PhotoSearch(benchmark::State& state) {
    QTemporaryDir pictures;
    for (int i = 0; i < 100000; ++i) {
        QFile file(pictures.filePath(QStringLiteral("scan%1.jpg").arg(i)));
        file.open(QIODevice::WriteOnly);
    }
    kvtest::richPhoto(QSize(1000, 800), 5).save(pictures.filePath("real.jpg"), "JPEG", 90);
    for (auto _ : state) {
        const kv::PhotoSearch search = kv::findPhotos({pictures.path()});
        benchmark::DoNotOptimize(search);
        state.SetLabel(search.cut ? "cut at a bound" : "searched to the end");
    }
}

BENCHMARK(BM_NewPuzzle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPuzzle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartBundledSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewPhotoPuzzle)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PhotoSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kv::setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
