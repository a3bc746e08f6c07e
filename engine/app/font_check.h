#pragma once
// The check a font passes before the interface library's TrueType reader sees it. That
// reader trusts the file: a table, a glyph location or a character map that points outside
// the file, or glyphs out of all proportion, make it read past the bytes or pack rectangles
// without end. So the file's tables are checked here, and FreeType, a font library made
// for untrusted fonts, reads its character maps and every glyph the interface will draw.
#include <string>
#include <string_view>

#include <imgui.h>

namespace vesk::app {

// Whether the font can be handed to the interface library for the characters of the
// ranges (pairs of first and last code points ending in 0, as the library takes them);
// when not, why in a few words: "it isn't a TrueType font", "its glyph 12 is damaged".
bool CheckFont(std::string_view bytes, const ImWchar* ranges, std::string& why);

}  // namespace vesk::app
