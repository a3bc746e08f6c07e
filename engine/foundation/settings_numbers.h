#pragma once
// How the settings file and the records read and write numbers: leniently, the way
// the C library's text-to-number conversions read, but without their locale, their
// hexadecimal forms, infinities or "not a number".
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// The longest leading decimal integer (leading white space and a sign allowed); 0 when
// there is none. A number beyond the 64-bit range reads as the nearest 64-bit limit.
std::int64_t ReadLeadingInteger(std::string_view text);

// The same number held to the 32-bit range: beyond it, the nearest 32-bit limit.
std::int32_t ReadLeadingInt32(std::string_view text);

// The longest leading decimal floating-point number (white space, sign, fraction and
// exponent allowed); 0 when there is none. The result is always finite.
double ReadLeadingNumber(std::string_view text);

// At most six significant digits with trailing zeros dropped; the exponent form only
// for very large or very small values (0.8 is "0.8", 1 is "1").
std::string FormatNumber(double value);

}  // namespace vesk
