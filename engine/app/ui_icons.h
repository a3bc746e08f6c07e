#pragma once
// The icon glyphs the interface draws: code points in the private-use area of the icon font
// merged into the interface's fonts. Only these glyphs are drawn into the font atlas; the font
// holds several hundred more, and drawing them all at every start cost more than every other
// glyph of the interface together.
#include <array>
#include <vector>

#include <imgui.h>

namespace vesk::app::icons {

constexpr char32_t kNew = 0xF016, kOpen = 0xF07C, kSave = 0xF0C7, kUndo = 0xF0E2, kRedo = 0xF01E, kFind = 0xF002,
                   kComment = 0xF0E5, kRun = 0xF04B, kContinue = 0xF04E, kOver = 0xF061, kInto = 0xF063,
                   kOut = 0xF062, kPause = 0xF04C, kStop = 0xF04D, kBreak = 0xF111;

// Every icon above; a glyph left out of this list would be drawn as the font's missing-glyph box.
constexpr std::array<char32_t, 15> kAll{kNew,  kOpen, kSave,     kUndo, kRedo,  kFind,  kComment, kRun,
                                        kContinue, kOver, kInto, kOut,  kPause, kStop, kBreak};

// The glyph ranges of the icons for the font atlas: a pair per run of neighbouring code
// points, ascending, ending with 0. The list lives as long as the program.
const ImWchar* GlyphRanges();

}  // namespace vesk::app::icons
