// The Joypad settings window, over the Options window: a button for each of the game's
// controller actions showing the pad button it has (choosing one waits for the pad button
// the player presses next, see PadNavigation), vibration on or off, and the usual buttons back.
#include "game/app/desktop/screens/joypad_screen.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/foundation/product_info.h"

namespace qz {
namespace {

constexpr const char* kTitle = "Joypad settings";
constexpr float kCaptureSeconds = 5;
constexpr int kHalfRows = 7;  // the actions in two halves, side by side

// The action's label; a row without one shows the game's title.
std::string ActionLabel(const vesk::app::PadAction& action) {
    if (action.label) return *action.label;
    const char* title = vesk::ProductInfo::Current().title;
    return title != nullptr && title[0] != '\0' ? title : "Game";
}

// The widths of the table's label and button columns: the longest action label and the
// longest button name (or the capture's prompt) at the current text size, so that none is cut.
struct ColumnWidths {
    float label = 0;
    float button = 0;
};

ColumnWidths MeasureColumns() {
    const auto width = [](const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; };
    ColumnWidths widths;
    for (const vesk::app::PadAction& action : vesk::app::PadActions()) {
        widths.label = std::max(widths.label, width(ActionLabel(action)));
    }
    widths.button = width("Press one...");
    for (int button = 0; button < vesk::app::kPadButtons; ++button) {
        widths.button = std::max(widths.button, width(vesk::app::PadButtonName(button)));
    }
    widths.button += 2 * ImGui::GetStyle().FramePadding.x;
    return widths;
}

}  // namespace

void JoypadScreen::Draw() {
    // It lives over the Options window and closes with it; a capture lives only while it is open.
    if (s_.navigator.IsOpen(Panel::kJoypad) && !s_.navigator.IsOpen(Panel::kOptions)) s_.navigator.Close(Panel::kJoypad);
    if (!s_.navigator.IsOpen(Panel::kJoypad)) {
        s_.pad.capture = -1;
        return;
    }
    const float s = s_.displayScale;
    const ImGuiViewport* main = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(main->GetWorkCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The window is as wide as last frame's table and buttons needed (see below), and no
    // narrower than usual.
    const ImGuiWindow* before = ImGui::FindWindowByName(kTitle);
    const float width = PanelWidth(kTitle, 660 * s, s);
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, 0.96f * main->WorkSize.y));
    if (before == nullptr || !before->WasActive) ImGui::SetNextWindowFocus();
    PushPanelStyle(s);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin(kTitle, s_.navigator.FlagForWindow(Panel::kJoypad), flags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        s_.kit.scale = s;
        PanelHeader(s_.kit, kTitle, s_.navigator.FlagForWindow(Panel::kJoypad));
        ImGui::SetWindowFontScale(1.4f);
        const bool connected = s_.pad.state.current.connected;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float reserve = 2 * (2 * style.FramePadding.y + ImGui::GetFontSize() + style.ItemSpacing.y);
        if (BeginPanelBody(s_.kit, "##padbody", reserve)) {
            // The body's text takes the window's larger size: a child window's scale multiplies
            // its parent's, so setting it here as well would make it twice as large.
            ImGui::TextWrapped("%s", connected ? "Choose one, then press the pad button you want for it."
                                               : "No pad connected: plug one in to change these.");
            const std::vector<vesk::app::PadAction>& actions = vesk::app::PadActions();
            const int count = static_cast<int>(actions.size());
            // Two label and button pairs side by side, with the cells' padding.
            const ColumnWidths columns = MeasureColumns();
            NotePanelRow(2 * (columns.label + columns.button) + 8 * style.CellPadding.x);
            if (ImGui::BeginTable("##padButtons", 4, ImGuiTableFlags_SizingFixedFit)) {
                const float widths[4] = {columns.label, columns.button, columns.label, columns.button};
                const char* names[4] = {"a", "b", "c", "d"};
                for (int c = 0; c < 4; ++c) ImGui::TableSetupColumn(names[c], ImGuiTableColumnFlags_WidthFixed, widths[c]);
                for (int row = 0; row < kHalfRows; ++row) {
                    ImGui::TableNextRow();
                    for (const int action : {row, row + kHalfRows}) {
                        ImGui::TableNextColumn();
                        if (action == row) PanelBodyBreak();  // a short body ends between rows
                        if (action >= count) {
                            ImGui::TableNextColumn();
                            continue;
                        }
                        ImGui::AlignTextToFramePadding();
                        ImGui::TextUnformatted(ActionLabel(actions[static_cast<std::size_t>(action)]).c_str());
                        ImGui::TableNextColumn();
                        ImGui::PushID(action);
                        const bool capturing = s_.pad.capture == action;
                        const int button = action < static_cast<int>(s_.pad.map.size()) ? s_.pad.map[static_cast<std::size_t>(action)] : 0;
                        ImGui::BeginDisabled(!connected);
                        const char* name = capturing ? "Press one..." : vesk::app::PadButtonName(button);
                        if (vesk::app::NotedButton(name, ImVec2(columns.button, 0)) && !capturing) {
                            s_.pad.capture = action;
                            s_.pad.captureTime = kCaptureSeconds;
                            s_.pad.captureRelease = true;  // the press that chose it does not count
                        }
                        ImGui::EndDisabled();
                        ImGui::PopID();
                    }
                }
                ImGui::EndTable();
            }
            ImGui::TextWrapped("The left stick moves the pointer; hold A and move it to draw a line.");
            ImGui::Spacing();
            if (vesk::app::NotedCheckbox("Vibration", &s_.settings.padVibration)) {
                s_.pad.pad.vibration = s_.settings.padVibration;
                s_.settings.Save();
            }
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
                ImGui::SetTooltip("The pad shakes at the game's big moments.");
            }
        }
        EndPanelBody();
        ImGui::Spacing();

        const std::vector<int> usual = vesk::app::DefaultPadMap();
        const float usualWidth = FittedWidth({"Back to the usual buttons"}, 260 * s);
        NotePanelRow(usualWidth + style.ItemSpacing.x + FittedWidth({"Done"}, 0));
        ImGui::BeginDisabled(s_.pad.map == usual);
        if (vesk::app::NotedButton("Back to the usual buttons", ImVec2(usualWidth, 0))) {
            s_.pad.map = usual;
            s_.settings.padMap = vesk::app::FormatPadMap(s_.pad.map);
            s_.settings.Save();
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (vesk::app::NotedButton("Done", ImVec2(-FLT_MIN, 0))) s_.navigator.Close(Panel::kJoypad);
        // The pad's B closes it, unless B is being chosen for an action.
        const bool freshB = (s_.pad.state.current.buttons & ~s_.pad.state.previous.buttons & 2u) != 0;
        if (freshB && s_.pad.capture < 0 && !s_.pad.captureRelease) s_.navigator.Close(Panel::kJoypad);
        const ImGuiWindow* nav = ImGui::GetCurrentContext()->NavWindow;
        if (nav != nullptr && nav->RootWindow == ImGui::GetCurrentWindow() &&
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            s_.navigator.Close(Panel::kJoypad);
        }
        ImGui::SetWindowFontScale(1);
    }
    ImGui::End();
    if (!s_.navigator.IsOpen(Panel::kJoypad)) s_.pad.capture = -1;
    PopPanelStyle();
}

}  // namespace qz
