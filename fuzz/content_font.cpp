// A font from the content folder or a pack goes through the game's font check before the
// interface library's TrueType reader sees it. Any bytes either fail the check with a
// reason or build the interface's font atlas, at the interface's size, as the game builds it.
#include <imgui.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/app/font_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ImGuiContext* context = [] {
        ImGuiContext* made = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        return made;
    }();
    ImGui::SetCurrentContext(context);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (!vesk::app::CheckFont(bytes, atlas.GetGlyphRangesDefault(), why)) {
        if (why.rfind("it", 0) != 0) std::abort();
        return 0;
    }
    void* copy = IM_ALLOC(size);
    std::memcpy(copy, data, size);
    ImFontConfig config;
    config.FontData = copy;
    config.FontDataSize = int(size);
    config.SizePixels = 16;
    atlas.AddFont(&config);
    if (!atlas.Build()) std::abort();
    atlas.Clear();
    return 0;
}
