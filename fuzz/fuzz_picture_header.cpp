// The input is a picture file. The header check must never read outside the input, and what
// it lets through must be within the limits it promises; a small share of the inputs it
// accepts is also decoded, which must stay within them too.

#include "pictures/picturefile.h"
#include "pictures/pictureheader.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The JPEG decoder warns about every damaged input; printing them would slow the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kv::JpegHeader header = kv::inspectJpeg(data, size);
    if (header.verdict == kv::PictureVerdict::Ok) {
        if (header.width <= 0 || header.height <= 0 || header.scans < 1 ||
            header.scans > kv::kJpegScanLimit ||
            std::int64_t(header.width) * header.height > header.pixelLimit)
            std::abort();
    }
    if (header.verdict == kv::PictureVerdict::TooLarge &&
        std::int64_t(header.width) * header.height <= header.pixelLimit)
        std::abort();
    // Decoding runs the real decoder behind the check; small claimed sizes keep it quick.
    if (header.verdict == kv::PictureVerdict::Ok &&
        std::int64_t(header.width) * header.height <= 1 << 20) {
        const auto picture = kv::decodeForPanel(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), {32, 32});
        if (picture && picture->image.size() != QSize(32, 32))
            std::abort();
    }
    return 0;
}
