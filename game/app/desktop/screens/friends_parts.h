#pragma once
// The small pieces the friends screen's files share: its colours, headings, tabs, text
// filters and the backdrop behind the window.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/app/ui_helpers.h"
#include "engine/app/visible_items.h"
#include "game/app/friends_form.h"
#include "game/screens/screen_layout.h"
#include "game/screens/sprite.h"

namespace qz::friends_parts {

inline const ImVec4 kStale{0.95f, 0.75f, 0.45f, 1};
inline const ImVec4 kError{1, 0.62f, 0.5f, 1};
inline const ImVec4 kGood{0.72f, 0.92f, 0.56f, 1};
inline const ImVec4 kAsk{1, 0.85f, 0.55f, 1};

inline void SeparatorHeading(const char* text) {
    ImGui::Spacing();
    ImGui::TextDisabled("%s", text);
    ImGui::Separator();
}

inline void Wrapped(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

// A name or code the player reads out to others, in the heading font like the window's other
// headings, and in the record of what is on screen so that tools can read it.
inline void HeadingLine(const std::string& text) {
    vesk::app::Heading(text.c_str(), ImGui::GetStyleColorVec4(ImGuiCol_Text));
    vesk::app::NoteLastItem(text.c_str());
}

// A tab of the window, reported with its label like the game's buttons so that tools can
// find it on screen.
inline bool FriendsTab(const char* label) {
    const bool selected = ImGui::BeginTabItem(label);
    vesk::app::NoteLastItem(label);
    return selected;
}

inline int NameFilter(ImGuiInputTextCallbackData* data) { return NameCharAllowed(data->EventChar) ? 0 : 1; }

inline int InitialFilter(ImGuiInputTextCallbackData* data) {
    const unsigned int c = InitialChar(data->EventChar);
    if (c == 0) return 1;
    data->EventChar = ImWchar(c);
    return 0;
}

template <std::size_t N>
std::string Text(const std::array<char, N>& buffer) {
    return std::string(buffer.data());
}

template <std::size_t N>
void Fill(std::array<char, N>& buffer, const std::string& text, std::size_t most) {
    buffer.fill(0);
    std::memcpy(buffer.data(), text.data(), std::min({text.size(), most, N - 1}));
}

// Behind the window, over the whole screen: the title picture covering it at 16:9 (on a
// dark ground while the picture isn't there), under a veil that keeps the window readable.
inline void DrawFriendsBackdrop(ImDrawList* list, const Sprite& title, ImVec2 pos, ImVec2 size) {
    const ImVec2 end(pos.x + size.x, pos.y + size.y);
    list->AddRectFilled(pos, end, IM_COL32(6, 9, 14, 255));
    if (title.Loaded()) {
        const Rect cover = CoverRect(Rect{pos.x, pos.y, size.x, size.y});
        list->AddImage(title.Id(), ImVec2(cover.x, cover.y), ImVec2(cover.Right(), cover.Bottom()));
    }
    list->AddRectFilled(pos, end, IM_COL32(4, 6, 10, 144));
}

}  // namespace qz::friends_parts
