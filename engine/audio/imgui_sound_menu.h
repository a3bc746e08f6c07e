#pragma once
// The Sound menu's widgets drawn with Dear ImGui. Header-only, so the audio library itself
// does not depend on the interface library; the application that draws the menu includes
// this and links ImGui and the record of on-screen items (vesk_ui_items).
#include <imgui.h>

#include "engine/app/noted_widgets.h"
#include "engine/audio/sound_menu.h"

namespace vesk::app {

class ImGuiSoundMenuUi final : public SoundMenuUi {
public:
    bool MenuItem(const char* label, const char* shortcut, bool selected) override {
        return NotedMenuItem(label, shortcut, selected);
    }
    bool SliderFloat(const char* label, float* value, float width, float min, float max, const char* format) override {
        ImGui::SetNextItemWidth(width);
        return NotedSliderFloat(label, value, min, max, format);
    }
    bool ItemDeactivatedAfterEdit() override { return ImGui::IsItemDeactivatedAfterEdit(); }
    void Tooltip(const std::string& text) override {
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
    }
    void Separator() override { ImGui::Separator(); }
    void TextDisabled(const std::string& text) override { ImGui::TextDisabled("%s", text.c_str()); }
    bool RadioButton(const char* label, bool active) override { return NotedRadioButton(label, active); }
};

// Draws the Sound menu's items with ImGui inside a menu the caller has opened.
inline void DrawSoundMenu(Settings& settings, AudioEngine& engine, TrackDirector* director, const MusicList* list,
                          float scale) {
    ImGuiSoundMenuUi ui;
    DrawSoundMenu(ui, settings, engine, director, list, scale);
}

}  // namespace vesk::app
