#pragma once
// The chunks of a PNG file, read one after another after its signature: each is its data's
// length (4 bytes, most significant first), its type (4 letters), its data and the CRC-32 of
// its type and data.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vesk::png {

inline constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// The 4 bytes at `at`, most significant first.
inline std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

struct Chunk {
    std::string_view type;         // its 4 letters
    std::string_view typeAndData;  // what its CRC-32 is of
    std::string_view data;
    std::uint32_t crc = 0;         // as stored
    bool Is(std::string_view name) const { return type == name; }
    // Whether the file can't be drawn without it (an upper-case first letter): the header,
    // the palette, the pixels and the end. Others (text, colour profiles) are extras.
    bool Critical() const { return (std::uint8_t(type[0]) & 0x20) == 0; }
};

// Reads the chunk at `at` and moves `at` past it; false when no whole chunk begins there
// (the file ends, or the chunk is cut short by its end).
inline bool NextChunk(std::string_view file, std::size_t& at, Chunk& chunk) {
    if (at > file.size() || file.size() - at < 12) return false;
    const std::uint32_t length = BigEndian32(file, at);
    if (length > file.size() - at - 12) return false;
    chunk.typeAndData = file.substr(at + 4, std::size_t(length) + 4);
    chunk.type = chunk.typeAndData.substr(0, 4);
    chunk.data = chunk.typeAndData.substr(4);
    chunk.crc = BigEndian32(file, at + 8 + length);
    at += 12 + std::size_t(length);
    return true;
}

}  // namespace vesk::png
