#include "engine/foundation/bounded_text.h"

namespace vesk {

std::string BoundedText(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    // The marker's number can't be longer than twenty digits, so room for it is kept first.
    constexpr std::size_t kMarkerRoom = 48;
    std::size_t keep = most > kMarkerRoom ? most - kMarkerRoom : 0;
    // Never end inside a character: back off over continuation bytes to its first byte.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::string cut(text.substr(0, keep));
    cut += "... (cut: " + std::to_string(text.size() - keep) + " more bytes)";
    return cut;
}

}  // namespace vesk
