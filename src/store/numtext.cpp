/*
 * Converts between number text and values, independent of the locale. Both readers find the number
 * with numberPrefix and hand exactly that length to parsePrefix; numericValue ignores whatever
 * follows it, while toInt16 demands that it fill the trimmed text. The shortestText overloads
 * share one template that writes fixed notation.
 */
#include "store/numtext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace kv {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
// ASCII digits only, unlike QChar::isDigit, so an accepted prefix converts to Latin-1 without
// loss.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Length of the longest prefix of `s` that forms a decimal number
// ([sign] digits [. digits] [e|E [sign] digits]), 0 when there is none.
qsizetype numberPrefix(QStringView s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only with a digit in it: "12e+" gives length 2, so numericValue reads 12
    // and toInt16 refuses the text.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && isDigit(s[j]))
            ++j;
        if (j > expStart)
            i = j;
    }
    return i;
}

double parsePrefix(QStringView s, qsizetype len) {
    const QByteArray ascii = s.first(len).toLatin1();
    double value = 0;
    const char* begin = ascii.constData();
    // std::from_chars accepts a leading minus but not a plus.
    if (*begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, ascii.constData() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return (*begin == '-') ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
    return value;
}

// T stays float for a float, since widening would lengthen the text: 0.1f gives "0.1", but
// "0.10000000149011612" as a double.
template <typename T> QString shortest(T value) {
    if (value == 0 || std::isnan(value))
        return QStringLiteral("0"); // no "-0"
    // Room for the longest fixed notation of a double, roughly 330 characters near the smallest
    // magnitudes.
    std::array<char, 400> buf{};
    const auto result =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buf.data(), result.ptr - buf.data());
}

} // namespace

double numericValue(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const QStringView rest = text.sliced(start);
    const qsizetype len = numberPrefix(rest);
    return len == 0 ? 0.0 : parsePrefix(rest, len);
}

std::optional<std::int16_t> toInt16(QStringView text) {
    const QStringView trimmed = text.trimmed();
    const qsizetype len = numberPrefix(trimmed);
    if (len == 0 || len != trimmed.size())
        return std::nullopt;
    const double value = parsePrefix(trimmed, len);
    if (!std::isfinite(value))
        return std::nullopt;
    // Round half to even: the default floating-point rounding mode.
    const double rounded = std::nearbyint(value);
    // Checked after rounding and before the cast: 32767.5 rounds to 32768 and is refused, -32768.5
    // rounds to -32768 and passes.
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

QString shortestText(float value) {
    return shortest(value);
}
QString shortestText(double value) {
    return shortest(value);
}

} // namespace kv
