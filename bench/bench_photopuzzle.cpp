// Painting a checked puzzle into a photo, against its floor: decoding the photo alone, at
// the size the painter decodes it to (the decoder shrinks a large photo on the way).
//
//   build/bench/bench_photopuzzle
//
// A 2560 x 1600 photo should become a checked puzzle within 300 ms, a 12-megapixel camera
// photo (4000 x 3000) within 500 ms. "checked" is the puzzle as the painter gives it (the
// difference finder has seen every box); "with files" adds encoding both JPEGs and checking
// them again as the set will hold them, as the command-line maker does.

#include "photo/photopuzzle.h"
#include "pictures/picturefile.h"

#include "richphotos.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString gWide;   // 2560 x 1600
QString gCamera; // 4000 x 3000

const QString& photoFor(const benchmark::State& state) {
    return state.range(0) == 0 ? gWide : gCamera;
}

void BM_DecodeFloor(benchmark::State& state) {
    const QString& photo = photoFor(state);
    const QSize natural = QImageReader(photo).size();
    const QSize decoded =
        natural.scaled(kv::photo::baseSizeFor(natural), Qt::KeepAspectRatioByExpanding);
    for (auto _ : state) {
        auto picture = kv::decodeForPanel(photo, decoded);
        benchmark::DoNotOptimize(picture);
    }
}

void BM_CheckedPuzzle(benchmark::State& state) {
    const QString& photo = photoFor(state);
    std::size_t boxes = 0;
    for (auto _ : state) {
        const kv::PhotoPuzzle puzzle =
            kv::photo::makePhotoPuzzleFromFile(photo, kv::scenes::Level::Normal, 1);
        boxes = puzzle.boxes.size();
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = double(boxes);
    if (boxes == 0)
        state.SkipWithError("no puzzle");
}

void BM_CheckedPuzzleWithFiles(benchmark::State& state) {
    const QString& photo = photoFor(state);
    std::size_t boxes = 0;
    for (auto _ : state) {
        kv::photo::PuzzleJpegs jpegs;
        const kv::PhotoPuzzle puzzle =
            kv::photo::makeCheckedPhotoPuzzle(photo, kv::scenes::Level::Normal, 1, jpegs);
        boxes = puzzle.boxes.size();
        benchmark::DoNotOptimize(jpegs);
    }
    state.counters["boxes"] = double(boxes);
    if (boxes == 0)
        state.SkipWithError("no puzzle");
}

// Argument 0: the 2560 x 1600 photo; 1: the 12-megapixel one.
BENCHMARK(BM_DecodeFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckedPuzzle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckedPuzzleWithFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    gWide = dir.filePath(QStringLiteral("wide.jpg"));
    gCamera = dir.filePath(QStringLiteral("camera.jpg"));
    if (!kvtest::richPhoto({2560, 1600}, 1).save(gWide, "JPEG", 90) ||
        !kvtest::richPhoto({4000, 3000}, 2).save(gCamera, "JPEG", 90))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
