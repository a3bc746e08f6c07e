// The Options window with the player's choices.
#include "game/app/desktop/screens/options_screen.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <string>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/app/visible_items.h"
#include "engine/foundation/product_info.h"
#include "game/app/desktop/screens/pad_cancel.h"
#include "game/screens/screen_layout.h"

namespace qz {

// The choice is kept as text, so it is read as a number: "1" is on, while "0" or text with no
// number in front reads as 0, which is off. The checkbox in Draw writes those two values back
// under the same key.
bool AdvancedMenuOn(const vesk::Settings& settings) { return std::atoi(settings.GetText("advancedMenu").c_str()) != 0; }

namespace {

struct VolumeSlider {
    const char* label;
    int index;  // in the settings' volume list: 0 everything, 1 + the sound's category
};

// Listed in the order shown, not by index. The audio engine counts from one lower than the
// settings do: Music, at 7 in the settings, goes to it as category 6, and Everything, at 0, as -1.
constexpr VolumeSlider kVolumes[] = {
    {"Everything", 0}, {"Music", 7}, {"Effects", 4}, {"Voices", 2}, {"Interface", 1},
};

// A group's heading over a line, as the Options window separates its groups. A body too
// short for them all ends before a heading rather than across one.
void SeparatorText(const char* text) {
    PanelBodyBreak();
    ImGui::Spacing();
    ImGui::TextDisabled("%s", text);
    vesk::app::NoteLastItem(text);
    ImGui::Separator();
}

}  // namespace

// Runs every frame and keeps no copy of the choices. A change goes straight into the settings, is
// passed on where something else must hear of it, and is saved there and then, so Done, Escape and
// the pad's B only close the window and undo nothing.
void OptionsScreen::Draw() {
    if (!s_.navigator.IsOpen(Panel::kOptions)) {
        // Forgotten while closed, so that the next opening takes the focus again.
        shownOnce_ = false;
        return;
    }
    const float s = s_.displayScale;
    // 520 s wide, or wider where the interface's text needs more (a larger interface scale).
    const float e = PanelWidth("Options", 520 * s, s);
    const Rect work = MainWorkArea();
    const float x = OptionsCentreX(work, e, s, s_.navigator.On(ScreenId::kTitle), TitleDesign{s_.uiArt.logo, s_.uiArt.buttons});
    ImGui::SetNextWindowPos(ImVec2(x, work.y + work.height / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The least and greatest width are the same, which fixes it at e. The height follows the
    // contents up to 96% of the work area: 960 in one 1000 high.
    ImGui::SetNextWindowSizeConstraints(ImVec2(e, 0), ImVec2(e, 0.96f * work.height));
    // Only in the first frame: asking for the focus every frame would take it back from the Joypad
    // or About window opened from here.
    if (!shownOnce_) ImGui::SetNextWindowFocus();
    shownOnce_ = true;

    PushPanelStyle(s);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Options", s_.navigator.FlagForWindow(Panel::kOptions), flags)) {
        PanelHeader(s_.kit, "Options", s_.navigator.FlagForWindow(Panel::kOptions));
        // Set after the header, which keeps its own size, and before the measurements below, which
        // read the enlarged font.
        ImGui::SetWindowFontScale(1.4f);
        const ImGuiStyle& style = ImGui::GetStyle();
        // Room kept below the scrolling body for the Done button and its spacing, counted as two
        // rows. With a font of 20, padding of 4 and spacing of 6 that is 2 * (8 + 20 + 6) = 68.
        const float reserve = 2 * (2 * style.FramePadding.y + ImGui::GetFontSize() + style.ItemSpacing.y);
        if (BeginPanelBody(s_.kit, "##options", reserve)) {
            // The body's text takes the window's larger size: a child window's scale multiplies
            // its parent's, so setting it here as well would make it twice as large.
            // The sliders grow with the text, so that a value ("70%") keeps clear of the grab.
            ImGui::PushItemWidth(230 * TextScale(s));
            const std::string about = std::string("About ") + vesk::ProductInfo::Current().title;
            // One width for the column of buttons, wide enough for the longest label.
            const ImVec2 button(
                FittedWidth({about.c_str(), "Check for updates", "Joypad settings...", "Start afresh..."}, 200 * s), 0);
            if (vesk::app::NotedButton(about.c_str(), button)) s_.navigator.Open(Panel::kAbout);
            if (vesk::app::NotedButton("Check for updates", button)) s_.operations.checkForUpdates();
            ImGui::SameLine();
            // The checkbox changes the setting itself, so only the saving is left to do.
            if (vesk::app::NotedCheckbox("Once a month", &s_.settings.update_check)) s_.settings.Save();
            vesk::app::TooltipOnHover(
                "Once a month the game asks its update server whether there is a newer version. It sends nothing else.");

            SeparatorText("Sound");
            for (const VolumeSlider& slider : kVolumes) {
                // Stored from 0 to 1 and shown from 0 to 100: 0.7 appears as 70%. The clamp also
                // holds for a value typed into the slider, so what is stored stays in range.
                float percent = s_.settings.volumes[std::size_t(slider.index)] * 100;
                if (vesk::app::NotedSliderFloat(slider.label, &percent, 0, 100, "%.0f%%", ImGuiSliderFlags_AlwaysClamp)) {
                    s_.settings.volumes[std::size_t(slider.index)] = percent / 100;
                    // Applied while the slider is still being dragged, so the change is heard at
                    // once.
                    s_.audio.SetVolume(slider.index - 1, percent / 100);
                }
                // Saved once, when the slider is let go after a change, rather than in each frame
                // of the drag.
                if (ImGui::IsItemDeactivatedAfterEdit()) s_.settings.Save();
            }
            // Muting is a setting apart from the volumes, so the sliders keep their values for
            // when the sound comes back.
            if (vesk::app::NotedCheckbox("Sound off", &s_.settings.muted)) {
                s_.audio.SetMuted(s_.settings.muted);
                s_.settings.Save();
            }

            SeparatorText("Playing");
            if (vesk::app::NotedCheckbox("Things on screen move (panels, numbers)", &s_.settings.motion)) s_.settings.Save();
            vesk::app::TooltipOnHover(
                "Untick it for a stiller screen (for anyone movement bothers): panels appear rather than slide in, "
                "numbers jump rather than roll, nothing pulses. The game itself plays the same.");

            if (vesk::app::NotedButton("Joypad settings...", button)) s_.navigator.Open(Panel::kJoypad);
            vesk::app::TooltipOnHover(
                "Everything about playing with a joypad: which button does what in the game, and whether it vibrates.");

            SeparatorText("Progress");
            // Nothing is forgotten here: the flag only asks for the question to be put.
            if (vesk::app::NotedButton("Start afresh...", button)) s_.startAfreshRequested = true;
            vesk::app::TooltipOnHover("Forget every level reached, its stars and best score, and the game going (medals and options stay).");

            SeparatorText("For the curious");
            // The setting is text, so the checkbox works on a local bool that is written back when
            // it changes.
            bool advanced = AdvancedMenuOn(s_.settings);
            if (vesk::app::NotedCheckbox("Advanced menu", &advanced)) {
                s_.settings.values["advancedMenu"] = advanced ? "1" : "0";
                s_.settings.Save();
            }
            vesk::app::TooltipOnHover("The desktop menus and panels: scripting, plugins, AI access, the assistant, and more.");
            ImGui::PopItemWidth();
        }
        // Outside the condition above, so it runs whether or not the body was drawn, as End does
        // for the window.
        EndPanelBody();
        ImGui::Spacing();
        if (vesk::app::NotedButton("Done", ImVec2(-1, 0))) s_.navigator.Close(Panel::kOptions);
        const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
        // Escape counts only while this window or a child of it has the focus, and a held key
        // doesn't repeat.
        if (focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) s_.navigator.Close(Panel::kOptions);
        // The pad's B isn't tied to the focus, so the windows opened from here are checked by
        // name: while either is open, B leaves Options alone.
        if (!s_.navigator.IsOpen(Panel::kJoypad) && !s_.navigator.IsOpen(Panel::kAbout) && PadCancelPressed()) s_.navigator.Close(Panel::kOptions);
        // ImGui remembers a window's font scale between frames; left at 1.4, it would enlarge the
        // next frame's header.
        ImGui::SetWindowFontScale(1);
    }
    ImGui::End();
    PopPanelStyle();
}

}  // namespace qz
