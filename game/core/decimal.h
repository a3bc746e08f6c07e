#pragma once
// Reading an unsigned 64-bit number from its decimal text, as seeds and generator
// states are saved: leading white space is skipped and the digits up to the first other
// character count.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// False with "invalid stoull argument" when no digit starts the text (after white space),
// or "stoull argument out of range" when the number needs more than 64 bits.
bool ParseDecimal(std::string_view text, std::uint64_t& out, std::string& why);

}  // namespace qz
