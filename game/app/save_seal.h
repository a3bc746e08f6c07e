#pragma once
// The seal of the saved game: a digest that shows whether "game.json" was changed outside
// the game. It is the SHA-256 of a fixed prefix followed by the document's compact JSON
// with its "seal" member set to the empty text, so saving and checking hash the same bytes.
#include <string>
#include <string_view>

#include "engine/foundation/json.h"

namespace qz {

// Never change it: every saved game of an earlier version would read as changed.
inline constexpr std::string_view kSealPrefix = "orbalune-seal-v1:";

// The document's seal as 64 lower-case hexadecimal digits. The "seal" member is emptied in
// its place when the document has one and added last when it has none.
std::string SaveSeal(const vesk::json::Value& document);

}  // namespace qz
