#pragma once
// Texts drawn as interface items, kept within what the interface library can draw. It writes
// every character as four corners into its window's list of shapes, and a list holds at most
// 65,536 corners (16-bit indices): one item with a long enough text would stop the game. So
// a short text (a notice, a message, a tooltip, a window title, a label) is cut to a few
// hundred bytes with a marker, a line (of the console or a log) to 8 KB, and long wrapped
// text is drawn in pieces, each an item of its own that the library skips when it is out of
// sight.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::app {

// The most bytes of a notice, message, tooltip, window title or label, its cut marker included.
inline constexpr std::size_t kShortTextBytes = 400;
// The most bytes of one console or log line, its cut marker included.
inline constexpr std::size_t kLineTextBytes = 8192;
// The most bytes of one piece of wrapped text.
inline constexpr std::size_t kTextPieceBytes = 1024;

// The text cut to the most bytes, with "... (cut: N more bytes)" when it was longer.
std::string ItemText(std::string_view text, std::size_t most = kShortTextBytes);

// The text in pieces of at most kTextPieceBytes, each ended at its last line break or space
// (which is left out) when it has one in its second half, and never inside a UTF-8 character.
std::vector<std::string_view> TextPieces(std::string_view text);

// Draws the text wrapped at the wrap position (0: the window's right edge; see
// ImGui::PushTextWrapPos), in pieces, with no gap between them.
void WrappedText(std::string_view text, float wrapPos = 0.0f);

}  // namespace vesk::app
