/*
 * Builds the icons' glyph ranges once, on the first call, in static storage because the atlas
 * keeps the pointer.
 */
#include "engine/app/ui_icons.h"

#include <algorithm>

namespace vesk::app::icons {

const ImWchar* GlyphRanges() {
    static const std::vector<ImWchar> ranges = [] {
        std::array<char32_t, kAll.size()> sorted = kAll;
        std::sort(sorted.begin(), sorted.end());
        std::vector<ImWchar> out;
        for (const char32_t code : sorted) {
            const auto glyph = static_cast<ImWchar>(code);
            // The last element is the open run's end, so 0xF061, 0xF062 and 0xF063 become the one
            // pair 0xF061, 0xF063.
            if (!out.empty() && (out.back() == glyph || out.back() + 1 == glyph)) {
                out.back() = glyph;
            } else {
                out.push_back(glyph);
                out.push_back(glyph);
            }
        }
        out.push_back(0);
        return out;
    }();
    return ranges.data();
}

}  // namespace vesk::app::icons
