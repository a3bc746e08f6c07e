#include "engine/foundation/settings_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vesk {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first byte after leading white space.
size_t SkipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

}  // namespace

std::int64_t ReadLeadingInteger(std::string_view text) {
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate towards the negative side, which holds one more value than the positive.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (saturated || value < (lowest + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (saturated) return negative ? lowest : std::numeric_limits<std::int64_t>::max();
    if (negative) return value;
    return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::int32_t ReadLeadingInt32(std::string_view text) {
    const std::int64_t value = ReadLeadingInteger(text);
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

double ReadLeadingNumber(std::string_view text) {
    size_t i = SkipSpace(text);
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t mantissa = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    bool digits = i > mantissa;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        digits = digits || i > fraction;
    }
    if (!digits) return 0;
    size_t end = i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
        const size_t exponent = j;
        while (j < text.size() && IsDigit(text[j])) ++j;
        if (j > exponent) end = j;
        else negativeExponent = false;
    }
    // from_chars takes neither a leading plus nor white space; both were stepped over above.
    const bool negative = text[start] == '-';
    const size_t first = text[start] == '+' ? start + 1 : start;
    double value = 0;
    const auto result = std::from_chars(text.data() + first, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small reads as 0, too large as the largest finite number of its sign.
        bool wholePartZero = true;
        for (size_t k = mantissa; k < end && IsDigit(text[k]); ++k) wholePartZero = wholePartZero && text[k] == '0';
        if (negativeExponent || wholePartZero) return 0;
        return negative ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
    }
    return std::isfinite(value) ? value : 0;
}

std::string FormatNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace vesk
