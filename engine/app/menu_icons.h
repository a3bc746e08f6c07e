#pragma once
// Menu icons: rules that give a menu item or a tab label a small coloured icon from the
// interface sprite atlas, chosen by the item's text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/app/ui_atlas.h"

namespace vesk::app {

struct IconRule {
    std::string label;  // ending in "*": every text that starts with the part before it
    std::string icon;   // sprite id, such as "ui/icons/menu/open"
    uint32_t colour = 0;
};

// The rules, tried in order; the first match wins. Made empty on first use.
std::vector<IconRule>& IconRules();
void AddIconRules(const IconRule* rows, size_t count);
// The engine's general rules, appended once per process.
void AddGeneralIconRules();

// The grey of an item without a rule.
inline constexpr uint32_t kIconGrey = IM_COL32(112, 120, 128, 255);

struct IconMatch {
    std::string icon;  // empty: none
    uint32_t colour = kIconGrey;
};
// The label is cut at its first "##" before the rules are tried.
IconMatch FindIcon(std::string_view label);

// Set by the game when it loads its interface art: the atlas and its page's texture.
extern const UiIconAtlas* ActiveUiAtlas;
extern ImTextureID UiAtlasTexture;

// The sprite of the active atlas, or null.
const UiSprite* FindUiIcon(const std::string& id);
// Draws the icon (its "_tinted" form in the colour when the atlas has one) on a soft
// disc in the rectangle; false when the atlas has neither form.
bool DrawUiIcon(ImDrawList* list, const std::string& id, ImVec2 min, ImVec2 max, uint32_t colour);
// For a tab label between begin and end (end null: up to the zero): whether it has an
// icon, drawn in the square at `pos` of side `size` when a draw list is given. A text
// starting with a space never has one.
bool IconTextHook(const char* begin, const char* end, ImDrawList* list, ImVec2 pos, float size);

}  // namespace vesk::app
