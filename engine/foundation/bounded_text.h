#pragma once
// Cutting a text that may be of any length to a bound, with a marker that says how much was
// left out: for texts shown to the player or kept in logs, whatever sent them.
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// The text itself when it fits in the most bytes; else its start, cut at a whole UTF-8
// character, with "... (cut: N more bytes)" after it, all within the most bytes (a bound
// too small for the marker keeps the marker alone).
std::string BoundedText(std::string_view text, std::size_t most);

}  // namespace vesk
