#pragma once
// Number <-> text conversions shared by the profile format, the game and the maker.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace kv {

// The number at the start of a text: leading blanks are skipped, then an optional sign,
// digits, an optional fraction and exponent are read as far as they go. A text with no
// number at its start (including the empty text) is 0. Never fails.
double numericValue(QStringView text);

// A text read as a whole number and converted to a signed 16-bit integer: blanks around it
// are allowed, halves round to the even neighbour (100.5 -> 100, 101.5 -> 102).
// Returns nullopt when the text is not a number or the rounded result lies outside
// -32768 .. 32767.
std::optional<std::int16_t> toInt16(QStringView text);

// The shortest decimal text that reads back as the same single-precision value: no decimal
// point for whole numbers, a leading "-" for negatives, never an exponent ("1815", "1522.5").
QString shortestText(float value);

// The shortest decimal text of a double (used for countdown captions and similar).
QString shortestText(double value);

} // namespace kv
