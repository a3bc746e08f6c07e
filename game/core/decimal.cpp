/*
 * Turns decimal text into an unsigned 64-bit number in one pass, writing out only on success and
 * why only on failure.
 */
#include "game/core/decimal.h"

namespace qz {

bool ParseDecimal(std::string_view text, std::uint64_t& out, std::string& why) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') {
        why = "invalid stoull argument";
        return false;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const std::uint64_t digit = std::uint64_t(text[i] - '0');
        // Tested before multiplying, so value never wraps: 1844674407370955161 followed by 5 just
        // fits, followed by 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) {
            why = "stoull argument out of range";
            return false;
        }
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

}  // namespace qz
