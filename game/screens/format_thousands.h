#pragma once
#include <cstdint>
#include <string>

namespace qz {

// The decimal text of a number with a comma between groups of three digits, "-" in
// front when negative: 1234567 gives "1,234,567".
std::string FormatThousands(std::int64_t value);

}  // namespace qz
