#pragma once
// Checking a picture file's structure before it is decoded: its pixel size from the header,
// whether all of its data is there, and whether decoding it stays within the memory and
// time a picture may take. Plain C++ over bytes, no Qt, so that it can be tried on any input.

#include <cstddef>
#include <cstdint>

namespace kv {

enum class PictureVerdict {
    Ok,         // decode it
    NotJpeg,    // no JPEG start marker: another format, or not a picture (the caller decides)
    Damaged,    // a JPEG whose markers make no sense, or with no picture size
    Truncated,  // a JPEG whose data ends before its end marker
    TooLarge,   // more pixels than a picture of its kind may have
    TooComplex, // so many scans that decoding would take too long (each costs a pass)
};

// What the header check found.
struct JpegHeader {
    PictureVerdict verdict = PictureVerdict::Damaged;
    int width = 0;  // pixels, 0 when no frame header was reached
    int height = 0; // pixels, 0 when no frame header was reached
    bool progressive = false;
    int components = 0;
    int scans = 0;               // start-of-scan markers seen
    std::int64_t pixelLimit = 0; // the limit that applies to this kind of JPEG
};

// A JPEG coded in one scan is decoded a few rows at a time and scaled down on the way, so
// only the time grows with its size: 120 million pixels (a 50-megapixel camera photo is
// less than half of that).
inline constexpr std::int64_t kSequentialJpegPixelLimit = 120'000'000;
// A progressive JPEG, or any JPEG coded in more than one scan, keeps the coefficients of
// the whole picture while decoding (two to eight bytes a pixel, by its colour sampling):
// 40 million pixels keep that within 320 MB, and the decoding time near a second.
inline constexpr std::int64_t kBufferedJpegPixelLimit = 40'000'000;
// Each scan of such a JPEG costs a pass over its picture: pixels times scans stays within
// twelve scans of the largest picture (encoders write about ten).
inline constexpr std::int64_t kBufferedJpegScanPixelLimit = 12 * kBufferedJpegPixelLimit;
// No encoder writes more scans than this, whatever the size.
inline constexpr int kJpegScanLimit = 100;

// Walks the markers of the JPEG in data[0 .. size): reads the size and kind from the frame
// header, skips each scan's coded data, and requires the end-of-picture marker. The limits
// above decide TooLarge and TooComplex; a JPEG beyond kSequentialJpegPixelLimit is refused
// at its frame header, without reading further. Bytes after
// that marker are ignored. Never reads outside the given bytes; time is linear in size.
JpegHeader inspectJpeg(const unsigned char* data, std::size_t size);

// The pixel size a PNG's header (its signature and IHDR chunk, the first 24 bytes) gives.
struct PngSize {
    bool ok = false; // a PNG signature followed by an IHDR chunk
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Reads the size from the first bytes of a PNG in data[0 .. size); ok is false when they are
// not the start of a PNG or a size is 0. Never reads outside the given bytes.
PngSize inspectPngSize(const unsigned char* data, std::size_t size);

} // namespace kv
