// Pictures at the decoder's limits: time and peak memory of decoding a JPEG at the panel
// size when it is as large as its kind may be, and of refusing one that claims far more.
//
//   build/bench/bench_picturelimits
//
// Every picture, accepted or refused, should decode within 2 s and well under 1 GB.
// "peak_MB" is the growth of the resident memory while decoding, measured in a child
// process so that making the picture does not count.

#include "widgets/picturefile.h"
#include "widgets/pictureheader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Decodes once in a child process; returns how far its resident memory grew, in MB.
double peakMegabytes(const QByteArray& bytes) {
    const long before = residentKb();
    const pid_t child = fork();
    if (child == 0) {
        const bool ok = bool(kv::decodeForPanel(QByteArrayView(bytes), kPanel));
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return double(usage.ru_maxrss - before) / 1024.0;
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
    const int side = int(std::sqrt(double(kv::kProgressiveJpegPixelLimit)));
    static const QByteArray bytes = detailedJpeg(QSize(side, side), true);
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
BENCHMARK(BM_ProgressiveBomb)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
