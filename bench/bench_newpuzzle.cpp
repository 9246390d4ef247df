// A new puzzle on demand: drawing and checking a scene and starting its game in the main
// window ("新图"), per level, beside starting a game of a bundled set from the list.
//
//   build/bench/bench_newpuzzle
//
// BM_NewPuzzle should stay within 150 ms, so that the button feels instant; so should
// BM_NewPhotoPuzzle, "新图" with "照片" once the puzzle was made ahead. BM_PhotoSearch is the
// search of a pictures folder of 100 000 files, on the worker thread, within its bounds.

#include "game/photosource.h"
#include "game/ui/frmmain.h"
#include "plugins/pluginloader.h"
#include "richphotos.h"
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

// "新图" with "照片" when the puzzle was made ahead (as it is while the player plays): the
// puzzle taken, set up and started. Making the next one is not timed.
void BM_NewPhotoPuzzle(benchmark::State& state) {
    QTemporaryDir pictures;
    for (quint32 i = 0; i < 3; ++i)
        kvtest::richPhoto(QSize(1600, 1200), 70 + i)
            .save(pictures.filePath(QStringLiteral("photo%1.jpg").arg(i)), "JPEG", 90);
    kv::frmMain window(kBundledSets);
    window.setPhotoSupply(kv::PhotoSupply::Settings{[&] { return QStringList{pictures.path()}; }});
    window.cmbSource->setCurrentIndex(window.cmbSource->findData(QStringLiteral("photo")));
    quint32 seed = 1000;
    window.setSceneSeeds([&seed] { return seed++; });
    window.photoSupply().prepare(kv::scenes::Level::Normal, seed++);
    for (auto _ : state) {
        state.PauseTiming();
        window.photoSupply().waitForDone();
        gMessage.clear();
        state.ResumeTiming();
        window.cmdNew_Click();
        if (!gMessage.isEmpty() || window.waitingForPhoto() || !window.tmrTime->isActive())
            state.SkipWithError(gMessage.isEmpty() ? "not made ahead" : qPrintable(gMessage));
    }
    window.photoSupply().waitForDone();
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
    // The level list reads the player's preferences: keep the real ones out of it.
    QTemporaryDir config;
    gConfig = &config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    kv::setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
    kv::setMessageHandler([](QWidget*, const QString& text, const QString&, kv::MessageButtons) {
        gMessage = text;
        return kv::MessageAnswer::Ok;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
