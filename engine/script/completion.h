#pragma once
// Completion and hover help for the script editor, read from the text alone (no parse):
// the words that may complete the word at the cursor, and a help text for the name
// under the mouse pointer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/api_view.h"

namespace vesk::script {

// Whole words to put in place of the word being typed; after a ".", only the part after
// the last "." (the editor replaces that part). prefix is the cursor's line up to the
// cursor, text the whole script and cursor the byte offset of the cursor in it.
std::vector<std::string> Complete(std::string_view prefix, std::string_view text, std::size_t cursor,
                                  const ApiView& view);

// The help for the name around position in line; empty when there is none.
std::string HoverHelp(std::string_view line, std::size_t position, const ApiView& view);

// "[Engine API]" for 0, "[plugin]" for 2, else "[<title> API]".
std::string ApiSourceTag(std::uint8_t source, const std::string& productTitle);

}  // namespace vesk::script
