// Finding the differences of a 4000 x 3000 pair of JPEGs, against its floor: decoding both
// pictures at the working scale one after the other, and nothing else.
//
//   build/bench/bench_differences
//
// Finding should take at most the floor (1.0 x): the two pictures are decoded and softened
// side by side, and the comparison that follows (BM_CompareDecoded) costs a fraction of one
// decode.

#include "benchpictures.h"
#include "pictures/picturefile.h"
#include "plugins/finder/finder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

QString gBase;
QString gAltered;

// A camera-like picture: gradients, shapes and fine noise, so the JPEG holds detail; the
// altered copy has twelve changes of several kinds, saved again at quality 85.
QImage cameraPicture() {
    QImage image(kvbench::kCameraWidth, kvbench::kCameraHeight, QImage::Format_RGB32);
    QRandomGenerator random(7);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    kvbench::paintBusyScene(p, random);
    p.end();
    kvbench::addGrain(image, random);
    return image;
}

QImage altered(const QImage& base) {
    QImage image = base.copy();
    QPainter p(&image);
    for (int i = 0; i < 12; ++i) {
        const QRect area(250 + (i % 6) * 620, 600 + (i / 6) * 1200, 260, 220);
        switch (i % 3) {
        case 0:
            p.fillRect(area, QColor::fromHsv(i * 30, 200, 180));
            break;
        case 1:
            p.drawImage(area.topLeft(), base.copy(area).mirrored(true, false));
            break;
        default:
            p.drawImage(area.topLeft(), base.copy(area).rgbSwapped());
            break;
        }
    }
    return image;
}

void BM_DecodeFloor(benchmark::State& state) {
    const QSize working = kv::workingSize();
    for (auto _ : state) {
        auto base = kv::decodeForPanel(gBase, working);
        auto changed = kv::decodeForPanel(gAltered, working);
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(changed);
    }
}

void BM_FindDifferences(benchmark::State& state) {
    std::size_t boxes = 0;
    for (auto _ : state) {
        const kv::PairDifferences found = kv::findDifferencesInFiles(gBase, gAltered);
        boxes = found ? found->boxes.size() : 0;
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = double(boxes);
    // A mirrored patch whose middle looks the same either way comes out as two boxes.
    if (boxes < 12)
        state.SkipWithError(
            ("found " + std::to_string(boxes) + " boxes for twelve changes").c_str());
}

// The comparison alone, on the two pictures already decoded at the working scale.
void BM_CompareDecoded(benchmark::State& state) {
    const QSize working = kv::workingSize();
    const auto base = kv::decodeForPanel(gBase, working);
    const auto changed = kv::decodeForPanel(gAltered, working);
    if (!base || !changed) {
        state.SkipWithError("the pair did not decode");
        return;
    }
    for (auto _ : state) {
        auto boxes = kv::findDifferences(base->image, changed->image);
        benchmark::DoNotOptimize(boxes);
    }
}

BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDifferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDecoded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    gBase = dir.filePath(QStringLiteral("base.jpg"));
    gAltered = dir.filePath(QStringLiteral("altered.jpg"));
    const QImage base = cameraPicture();
    base.save(gBase, "JPG", 90);
    altered(QImage(gBase)).save(gAltered, "JPG", 85);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
