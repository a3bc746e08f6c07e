#include "game/screens/format_thousands.h"

namespace qz {

std::string FormatThousands(std::int64_t value) {
    // Work on the magnitude as unsigned so the most negative number has one too.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? ~std::uint64_t(value) + 1 : std::uint64_t(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace qz
