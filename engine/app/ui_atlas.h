#pragma once
// The interface sprite atlas: one texture page of small pictures (the menu icons among
// them) described by a JSON manifest, read into a list of sprites with a map by id.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace vesk::app {

// One picture on the atlas page.
struct UiSprite {
    ImVec2 uv0;         // texture coordinates of the top-left corner
    ImVec2 uv1;         // and of the bottom-right one
    std::string id{};   // such as "ui/icons/menu/open"; a tinted form adds "_tinted"
    int32_t width = 0;  // pixels on the page
    int32_t height = 0;
    float scale = 2;    // the drawing scale
    bool nineSlice = false;
    int32_t insets[4] = {0, 0, 0, 0};  // a nine-slice frame's insets, in the manifest's order
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
};

// The interface atlas as the icons see it.
class UiIconAtlas {
public:
    virtual ~UiIconAtlas() = default;
    virtual const UiSprite* Find(const std::string& id) const = 0;
};

class UiAtlas final : public UiIconAtlas {
public:
    // Reads a manifest's text. A parse error leaves the atlas as it was; otherwise the
    // sprites are read afresh, and false comes back when none was kept or the page has no
    // file ("ui atlas: no sprites"), the sprites read so far kept.
    bool Load(std::string_view manifest, std::string& error);
    // The sprite of that id, or null; a later sprite of the same id hides an earlier one.
    const UiSprite* Find(const std::string& id) const override;

    std::vector<UiSprite> sprites;
    std::map<std::string, size_t> byId;
    std::string pageFile;  // the first page's picture, relative to the content root
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
};

}  // namespace vesk::app
