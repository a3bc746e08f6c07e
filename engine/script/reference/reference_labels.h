#pragma once
// The names and small text forms that the scripting reference's writers share: the engine's
// and the game's section names and tags from the product identity, the script global, the
// table-cell and anchor forms, and a command's group.
#include <string>
#include <string_view>

namespace vesk::script {

struct ReferenceLabels {
    std::string title;           // the product's title
    std::string displayTitle;    // the product's display title
    bool series = false;         // the product belongs to a series
    std::string engineSection;   // "Engine API", or "VESK" without a series
    std::string gameSection;     // display title + " API", or the display title
    std::string engineTag;       // "Engine", or "VESK"
    std::string gameTag;         // the display title
    std::string scriptGlobal;    // the product's script global, else "vx"
};

// The labels of the current product identity.
ReferenceLabels CurrentReferenceLabels();

// The text with "|" written "\|" and every line break (CR or LF) as a space.
std::string TableCell(std::string_view text);

// A heading's anchor for a link: the same id the page gives the heading (HeadingId), so that
// every contents link reaches its section.
std::string Anchor(std::string_view text);

// The part of a command's name before its first '.', or the whole name.
std::string_view GroupOf(std::string_view name);

// The text with every line break written as a space.
std::string OneLine(std::string_view text);

}  // namespace vesk::script
