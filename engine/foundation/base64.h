#pragma once
// Standard base64 (the RFC 4648 alphabet with "+" and "/", padded with "=", no line breaks).
#include <string>
#include <string_view>

namespace vesk {

// n bytes give 4 x ceil(n / 3) characters.
std::string Base64Encode(std::string_view bytes);

}  // namespace vesk
