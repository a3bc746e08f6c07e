// The title's layout ("front.json") and the medal badge sheet ("badges.json") come from the
// content folder and its packs, which a modder may fill with anything. Any text is read as
// both: the layout's rectangles stay finite, and the sheet's numbers are ones the medals
// screen can lay its cells out with: at least one column and, when there are rows (none
// means the screen draws badges of its own), the screen's own arithmetic (two halves of
// rows, a cell's column and row, unearned looks below the earned ones) done in its own
// integer types without overflow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/screens/ui_art.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qz::UiArt art;
    qz::ReadFrontLayout(text, art);
    for (const float value : art.logo) {
        if (!std::isfinite(value)) std::abort();
    }
    for (const float value : art.buttons) {
        if (!std::isfinite(value)) std::abort();
    }

    qz::ReadBadgeSheet(text, art);
    if (art.columns < 1) std::abort();
    if (art.rows <= 0) return 0;
    const std::int32_t sheetRows = 2 * art.rows;
    for (const auto& [id, cell] : art.ids) {
        const std::int32_t column = cell % art.columns;
        const std::int32_t unearnedRow = cell / art.columns + art.rows;
        if (column < 0 || unearnedRow < art.rows || sheetRows <= art.rows) std::abort();
    }
    return 0;
}
