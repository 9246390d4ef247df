// Pictures at the decoder's limits: time and peak memory of decoding a JPEG at the panel
// size when it is as large as its kind may be, and of refusing one that claims far more.
//
//   build/bench/bench_picturelimits
//
// Every picture, accepted or refused, should decode within 2 s and well under 1 GB.
// "peak_MB" is how far the resident memory grows while one picture decodes.

#include "pictures/picturefile.h"
#include "pictures/pictureheader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

const QSize kPanel(449, 457);

// A JPEG of `size` with detail everywhere (a busy pattern codes like a sharp photo).
QByteArray detailedJpeg(QSize size, bool progressive) {
    QByteArray bytes;
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
                line[x] = qRgb((x + (h & 31)) & 255, (y + ((h >> 5) & 31)) & 255, (x ^ y) & 255);
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(image))
            std::abort();
    }
    return bytes;
}

// The peak resident memory (VmHWM) in kB; resetPeak() starts a new peak from the current size.
long peakKb() {
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Decodes once more; returns how far the resident memory grew meanwhile, in MB.
double peakMegabytes(const QByteArray& bytes) {
    resetPeak();
    const long before = peakKb();
    const bool ok = bool(kv::decodeForPanel(QByteArrayView(bytes), kPanel));
    benchmark::DoNotOptimize(ok);
    return double(peakKb() - before) / 1024.0;
}

void decode(benchmark::State& state, const QByteArray& bytes, bool accepted) {
    for (auto _ : state) {
        const auto picture = kv::decodeForPanel(QByteArrayView(bytes), kPanel);
        if (bool(picture) != accepted)
            state.SkipWithError("the decoder's verdict changed");
        benchmark::DoNotOptimize(picture);
    }
    state.counters["peak_MB"] = peakMegabytes(bytes);
    state.counters["file_MB"] = double(bytes.size()) / (1024.0 * 1024.0);
}

void BM_SequentialAtLimit(benchmark::State& state) {
    const int side = int(std::sqrt(double(kv::kSequentialJpegPixelLimit)));
    static const QByteArray bytes = detailedJpeg(QSize(side, side), false);
    decode(state, bytes, true);
}

void BM_ProgressiveAtLimit(benchmark::State& state) {
    const int side = int(std::sqrt(double(kv::kBufferedJpegPixelLimit)));
    static const QByteArray bytes = detailedJpeg(QSize(side, side), true);
    decode(state, bytes, true);
}

// The same picture with its last scan repeated up to the limit of scans times pixels: each
// scan costs the decoder a pass over the picture.
void BM_ProgressiveMostScans(benchmark::State& state) {
    static const QByteArray bytes = [] {
        const int side = int(std::sqrt(double(kv::kBufferedJpegPixelLimit)));
        QByteArray jpeg = detailedJpeg(QSize(side, side), true);
        const int scans =
            kv::inspectJpeg(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size()))
                .scans;
        const qsizetype last = jpeg.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
        const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
        QByteArray more;
        const auto allowed = kv::kBufferedJpegScanPixelLimit / (std::int64_t(side) * side);
        for (auto i = std::int64_t(scans); i < allowed; ++i)
            more += scan;
        jpeg.insert(jpeg.size() - 2, more);
        return jpeg;
    }();
    decode(state, bytes, true);
}

// A few hundred bytes claiming 40000 x 40000 pixels.
void BM_ProgressiveBomb(benchmark::State& state) {
    QByteArray bytes = detailedJpeg(QSize(16, 16), true);
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i)
        if (uchar(bytes[i]) == 0xFF && uchar(bytes[i + 1]) == 0xC2) {
            bytes[i + 5] = char(40000 >> 8);
            bytes[i + 6] = char(40000 & 0xFF);
            bytes[i + 7] = char(40000 >> 8);
            bytes[i + 8] = char(40000 & 0xFF);
            break;
        }
    decode(state, bytes, false);
}

BENCHMARK(BM_SequentialAtLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgressiveAtLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgressiveMostScans)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgressiveBomb)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
