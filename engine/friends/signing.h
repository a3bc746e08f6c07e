#pragma once
// The signature of a request to the player service: an HMAC-SHA256, with the game's
// 32-byte key, over a canonical text of the request.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesk::friends {

using SigningKey = std::span<const std::uint8_t, 32>;

// The tag the canonical text begins with (a setting of the build).
std::string_view SigningTag();

// The canonical text: the tag, the method, the path, the time, the nonce and the body's
// SHA-256 in hex, joined by line feeds, with none after the last.
std::string CanonicalText(std::string_view method, std::string_view path, std::string_view time,
                          std::string_view nonce, std::string_view body);

// The signature of the canonical text, 64 lower-case hex digits.
std::string CanonicalRequest(SigningKey key, std::string_view method, std::string_view path, std::string_view time,
                             std::string_view nonce, std::string_view body);

// HMAC-SHA256 of the text with a 32-byte key, in lower-case hex. The padded key buffers
// are wiped before it returns.
std::string HmacSha256Hex(SigningKey key, std::string_view text);

// SHA-256 of the text's bytes in lower-case hex.
std::string Sha256Hex(std::string_view text);

// 32 characters drawn from the 62 letters and digits by the system's random device.
std::string MakeNonce();

}  // namespace vesk::friends
