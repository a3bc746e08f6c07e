#pragma once
// SHA-256 as FIPS 180-4 defines it, for the saved game's seal and request signatures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of the whole message (the length may be 0), in the standard's byte order.
Sha256Digest Sha256(const void* data, std::uint64_t length);
inline Sha256Digest Sha256(std::string_view bytes) { return Sha256(bytes.data(), bytes.size()); }

// The digest as 64 lower-case hexadecimal digits.
std::string ToHex(const Sha256Digest& digest);

}  // namespace vesk
