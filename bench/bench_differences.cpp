// Finding the differences of a 4000 x 3000 pair of JPEGs, against its floor: decoding both
// pictures at the working scale and nothing else.
//
//   build/bench/bench_differences
//
// Finding should stay within 1.5 times the floor: the pixel work costs less than half the
// decoding.

#include "maker/differencefinder.h"
#include "widgets/picturefile.h"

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
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(230, 200, 150));
    p.fillRect(image.rect(), sky);
    QRandomGenerator random(7);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(120), 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(random.bounded(4000), random.bounded(3000)), 20 + random.bounded(120),
                      20 + random.bounded(120));
    }
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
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
        boxes = found.boxes.size();
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = double(boxes);
    // A mirrored patch whose middle looks the same either way comes out as two boxes.
    if (boxes < 12)
        state.SkipWithError(
            ("found " + std::to_string(boxes) + " boxes for twelve changes").c_str());
}

BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDifferences)->Unit(benchmark::kMillisecond);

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
