/*
 * Judges JPEG and PNG bytes by their structure alone, without decoding a pixel. The JPEG walk
 * keeps one position that never moves back: it steps over segments by their stated length and
 * searches coded scan data for the next marker. Results are filled in as they are met, so a
 * refusal still carries what was read up to then. The pixel limit is applied at the frame header
 * and again at the end marker, when the number of scans is known. The PNG check is separate and
 * reads fixed offsets only.
 */
#include "pictures/pictureheader.h"

#include <cstring>

namespace kv {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

bool isFrameHeader(unsigned char m) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool isProgressiveFrame(unsigned char m) {
    return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
}

// Markers that stand alone, without a length: restart markers and TEM.
bool isStandalone(unsigned char m) {
    return (m >= 0xD0 && m <= 0xD7) || m == 0x01;
}

// Big-endian, as JPEG stores its numbers: the bytes 0x01 0x2C give 300.
int readU16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

} // namespace

JpegHeader inspectJpeg(const unsigned char* data, std::size_t size) {
    JpegHeader header;
    if (size < 2 || data[0] != kMarkerPrefix || data[1] != kStartOfImage) {
        header.verdict = PictureVerdict::NotJpeg;
        return header;
    }
    auto finish = [&](PictureVerdict verdict) {
        header.verdict = verdict;
        return header;
    };
    bool haveFrame = false;
    std::size_t pos = 2;
    for (;;) {
        // A marker: 0xFF, any number of 0xFF fill bytes, then the code.
        if (pos >= size)
            return finish(PictureVerdict::Truncated);
        if (data[pos] != kMarkerPrefix)
            return finish(PictureVerdict::Damaged);
        while (pos < size && data[pos] == kMarkerPrefix)
            ++pos;
        if (pos >= size)
            return finish(PictureVerdict::Truncated);
        const unsigned char marker = data[pos++];
        if (marker == 0x00 || marker == kStartOfImage)
            return finish(PictureVerdict::Damaged);
        if (marker == kEndOfImage) {
            if (!haveFrame || header.scans == 0)
                return finish(PictureVerdict::Damaged);
            // Widened before multiplying, since two 16-bit sizes can give a product beyond a
            // 32-bit int.
            const std::int64_t pixels = std::int64_t(header.width) * header.height;
            // A non-progressive JPEG shows only here that it has several scans, so the stricter
            // limit replaces the one set at its frame header: 8000 x 6000 (48 million pixels)
            // passes there, but with two scans it is TooLarge here.
            if (header.progressive || header.scans > 1) {
                header.pixelLimit = kBufferedJpegPixelLimit;
                if (pixels > kBufferedJpegPixelLimit)
                    return finish(PictureVerdict::TooLarge);
                // At 40 million pixels, 12 scans just fit (480 million) and 13 do not.
                if (pixels * header.scans > kBufferedJpegScanPixelLimit)
                    return finish(PictureVerdict::TooComplex);
            }
            return finish(PictureVerdict::Ok);
        }
        if (isStandalone(marker))
            continue;

        // pos never exceeds size, so this unsigned subtraction cannot wrap round.
        if (size - pos < 2)
            return finish(PictureVerdict::Truncated);
        // The length counts its own two bytes, so 2 means an empty segment and anything less is
        // impossible.
        const int length = readU16(data + pos);
        if (length < 2)
            return finish(PictureVerdict::Damaged);
        if (size - pos < std::size_t(length))
            return finish(PictureVerdict::Truncated);
        const unsigned char* segment = data + pos + 2; // length - 2 bytes of content
        const int contentLength = length - 2;
        pos += std::size_t(length);

        if (isFrameHeader(marker)) {
            // precision, height, width, component count, then three bytes per component.
            if (haveFrame || contentLength < 6)
                return finish(PictureVerdict::Damaged);
            header.height = readU16(segment + 1);
            header.width = readU16(segment + 3);
            header.components = segment[5];
            header.progressive = isProgressiveFrame(marker);
            // Three components need 6 + 9 = 15 bytes of content.
            if (header.width == 0 || header.height == 0 || header.components == 0 ||
                contentLength < 6 + 3 * header.components)
                return finish(PictureVerdict::Damaged);
            haveFrame = true;
            header.pixelLimit =
                header.progressive ? kBufferedJpegPixelLimit : kSequentialJpegPixelLimit;
            // Refused here already: nothing after the frame header can make it smaller.
            if (std::int64_t(header.width) * header.height > header.pixelLimit)
                return finish(PictureVerdict::TooLarge);
            continue;
        }
        if (marker != kStartOfScan)
            continue;

        if (!haveFrame)
            return finish(PictureVerdict::Damaged);
        // Counted before the comparison, so the 101st scan ends the walk.
        if (++header.scans > kJpegScanLimit)
            return finish(PictureVerdict::TooComplex);
        // Coded data runs to the next marker other than a stuffed 0xFF00 or a restart marker.
        for (;;) {
            // When nothing is left, memchr searches zero bytes and finds nothing, which gives
            // Truncated.
            const void* found = std::memchr(data + pos, kMarkerPrefix, size - pos);
            if (!found)
                return finish(PictureVerdict::Truncated);
            pos = std::size_t(static_cast<const unsigned char*>(found) - data);
            std::size_t next = pos + 1;
            while (next < size && data[next] == kMarkerPrefix)
                ++next;
            if (next >= size)
                return finish(PictureVerdict::Truncated);
            const unsigned char code = data[next];
            if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) {
                pos = next + 1;
                continue;
            }
            // The outer loop expects to start on a 0xFF; stopping at the code itself would make it
            // report Damaged.
            pos = next - 1; // at the last 0xFF before the code
            break;
        }
    }
}

PngSize inspectPngSize(const unsigned char* data, std::size_t size) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngSize png;
    // The signature, the first chunk's length (13) and type, then width and height.
    if (size < 24 || std::memcmp(data, kSignature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return png;
    // Each byte is made unsigned before the shift, because a top byte of 0x80 or more would
    // overflow a signed int.
    const auto u32 = [](const unsigned char* p) {
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
               (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    };
    png.width = u32(data + 16);
    png.height = u32(data + 20);
    // With a zero size ok stays false, though width and height keep the values read.
    png.ok = png.width > 0 && png.height > 0;
    return png;
}

} // namespace kv
