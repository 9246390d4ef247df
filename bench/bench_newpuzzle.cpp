// A new puzzle on demand: drawing and checking a scene and starting its game in the main
// window ("新图"), per level, beside starting a game of a bundled set from the list.
//
//   build/bench/bench_newpuzzle
//
// BM_NewPuzzle should stay within 150 ms, so that the button feels instant.

#include "game/ui/frmmain.h"
#include "scenes/generator.h"
#include "widgets/seams.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QString kBundledSets = QStringLiteral(KV_BUNDLED_SETS_DIR);
QTemporaryDir* gConfig = nullptr;
QString gMessage;

// Draws, checks and starts a new puzzle through the window, a fresh seed each time.
void BM_NewPuzzle(benchmark::State& state) {
    const auto level = kv::scenes::Level(state.range(0));
    kv::frmMain window(kBundledSets);
    window.cmbLevel->setCurrentIndex(window.cmbLevel->findData(int(level)));
    quint32 seed = 1000;
    window.setSceneSeeds([&seed] { return seed++; });
    for (auto _ : state) {
        gMessage.clear();
        window.cmdNew_Click();
        if (!gMessage.isEmpty() || !window.tmrTime->isActive())
            state.SkipWithError(qPrintable(gMessage));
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
    kv::frmMain window(kBundledSets);
    const int index = window.cmbFile->findText(QStringLiteral("花园.dat"));
    if (index < 0) {
        state.SkipWithError("the bundled set 花园 is missing");
        return;
    }
    window.cmbFile->setCurrentIndex(index);
    for (auto _ : state) {
        gMessage.clear();
        window.cmbFile_Click();
        if (!gMessage.isEmpty() || !window.tmrTime->isActive())
            state.SkipWithError(qPrintable(gMessage));
    }
}

BENCHMARK(BM_NewPuzzle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPuzzle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartBundledSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The level list reads the player's preferences: keep the real ones out of it.
    QTemporaryDir config;
    gConfig = &config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    kv::setMessageHandler([](QWidget*, const QString& text, const QString&, kv::MessageButtons) {
        gMessage = text;
        return kv::MessageAnswer::Ok;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
