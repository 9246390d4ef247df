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
    TooComplex, // more scans than any encoder writes; decoding each costs a pass over the picture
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

// Baseline (sequential) JPEGs are decoded a few rows at a time and scaled down on the way,
// so only the time grows with their size: 120 million pixels (a 50-megapixel camera photo
// is less than half of that).
inline constexpr std::int64_t kSequentialJpegPixelLimit = 120'000'000;
// A progressive JPEG keeps the coefficients of the whole picture while decoding (two to
// eight bytes a pixel, by its colour sampling): 50 million pixels keep that within 400 MB.
inline constexpr std::int64_t kProgressiveJpegPixelLimit = 50'000'000;
// Encoders write about ten scans; each costs a pass over the whole coefficient buffer.
inline constexpr int kJpegScanLimit = 100;

// Walks the markers of the JPEG in data[0 .. size): reads the size and kind from the frame
// header, skips each scan's coded data, and requires the end-of-picture marker. Bytes after
// that marker are ignored. Never reads outside the given bytes; time is linear in size.
JpegHeader inspectJpeg(const unsigned char* data, std::size_t size);

} // namespace kv
