#include "engine/foundation/settings_numbers.h"

#include <algorithm>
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

// Exponents are held well beyond any a double can use, so that adding the mantissa's
// digits to one can't overflow.
constexpr std::int64_t kExponentCap = 1'000'000'000;

// The power of ten of the first significant digit of "digits[.digits]" times ten to the
// exponent: 0 for 1.5, 2 for 150, -1 for 0.5. A number whose digits are all zero has none,
// and counts as small.
std::int64_t DecimalPlace(std::string_view mantissa, std::int64_t exponent) {
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return -1;
    const std::int64_t place = first < point ? std::int64_t(point - first) - 1 : -std::int64_t(first - point);
    return place + exponent;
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
    const size_t mantissaEnd = i;
    size_t end = i;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
        const size_t exponentStart = j;
        for (; j < text.size() && IsDigit(text[j]); ++j) {
            exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), kExponentCap);
        }
        if (j > exponentStart) end = j;
        if (negativeExponent) exponent = -exponent;
    }
    // from_chars takes neither a leading plus nor white space; both were stepped over above.
    const bool negative = text[start] == '-';
    const size_t first = text[start] == '+' ? start + 1 : start;
    double value = 0;
    const auto result = std::from_chars(text.data() + first, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small reads as 0, too large as the largest finite number of its sign.
        if (DecimalPlace(text.substr(mantissa, mantissaEnd - mantissa), exponent) < 0) return 0;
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
