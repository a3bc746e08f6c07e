#pragma once
// Keeps the texts scripts send to the player (printed lines, error messages) within a bound,
// so that a script can't make the console or a notice hold what the memory cap refused it.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/foundation/bounded_text.h"

namespace vesk::script {

// The most bytes one printed line or error message keeps, its cut marker included.
inline constexpr std::size_t kMaxMessageBytes = 8192;

// vesk::BoundedText, by default within the bound of a printed line.
inline std::string BoundedText(std::string_view text, std::size_t most = kMaxMessageBytes) {
    return ::vesk::BoundedText(text, most);
}

}  // namespace vesk::script
