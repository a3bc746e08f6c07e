// The pause menu over a dimmed game.
#include "game/app/desktop/screens/pause_screen.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "game/app/desktop/screens/pad_cancel.h"
#include "game/screens/screen_layout.h"

namespace qz {
namespace {

// Must match the number of Button calls in Draw, since the panel is laid out for this many.
constexpr int kPauseButtons = 5;

}  // namespace

void PauseScreen::Open() {
    // A game already stopped is remembered as speed 1, or carrying on would leave it standing
    // still. One running at 3 goes back to 3.
    speedBeforeMenu = s_.session.speed == 0 ? 1 : s_.session.speed;
    s_.session.speed = 0;
    s_.navigator.Open(Panel::kPause);
}

void PauseScreen::Close() {
    s_.navigator.Close(Panel::kPause);
    // A game that is decided or no longer running keeps the speed of 0 that Open gave it.
    if (s_.session.world.running && s_.session.world.outcome == 0) s_.session.speed = speedBeforeMenu;
}

// Draws at the column's current place and then moves it down, so the order of the calls is the
// order on screen: with a height of 40 and a gap of 10, a button at 100 puts the next at 150. Draw
// must fill column_ first.
bool PauseScreen::Button(const char* label, bool enabled) {
    Column& c = column_;
    ImGui::SetCursorScreenPos(ImVec2(std::round(c.centreX - c.width / 2), std::round(c.y)));
    c.y += c.height + c.gap;
    return UiButton(s_.kit, label, ImVec2(c.width, c.height), enabled, 1);
}

void PauseScreen::Draw() {
    if (!s_.navigator.IsOpen(Panel::kPause)) return;
    // Closed through the navigator and not through Close, so the session's speed is left as it is.
    if (!s_.navigator.On(ScreenId::kPlay) || !s_.session.world.running) {
        s_.navigator.Close(Panel::kPause);
        return;
    }
    // Options (and what it opens) stays over the menu: a click on the dim backdrop must not
    // bring the menu up over it.
    const bool optionsOver = s_.navigator.IsOpen(Panel::kOptions) || s_.navigator.IsOpen(Panel::kJoypad) ||
                             s_.navigator.IsOpen(Panel::kAbout);
    if (BeginFullScreen("##pause", !optionsOver)) {
        const Rect work = MainWorkArea();
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(ImVec2(work.x, work.y), ImVec2(work.Right(), work.Bottom()), IM_COL32(4, 6, 10, 168));
        const PausePanel layout = PausePanelLayout(work, kPauseButtons);
        const float c = layout.scale;
        const Rect& panel = layout.panel;
        // An empty set of pictures to take the panel from when the kit has none.
        static const UiArt kNoArt;
        DrawNineSlice(list, (s_.kit.art != nullptr ? *s_.kit.art : kNoArt).panel, ImVec2(panel.x, panel.y),
                      ImVec2(panel.Right(), panel.Bottom()), 40, 34 * c);
        ImFont* font = HeadingFont(s_.kit);
        // Never below 1.4 times the interface's font: at a scale of 0.5 with a font of 20, the
        // heading is 28 and not 26.
        const float size = std::max(52 * c, 1.4f * ImGui::GetFontSize());
        const ImVec2 ts = font->CalcTextSizeA(size, 1e30f, 0, "Paused");
        ShadowedText(list, font, size, ImVec2(std::round(panel.x + (panel.width - ts.x) / 2), panel.y + 40 * c),
                     IM_COL32(244, 230, 196, 255), "Paused");

        // The column starts below the heading's actual size, so a larger heading pushes the
        // buttons down instead of running into them.
        column_ = {panel.x + panel.width / 2, panel.y + 60 * c + size, layout.buttonWidth, layout.buttonHeight,
                       layout.gap};
        const bool undecided = s_.session.world.outcome == 0;
        const bool appearing = ImGui::IsWindowAppearing();
        // The press is kept until after the focus call, which applies to the item drawn last and
        // so must directly follow the button.
        const bool carryOn = Button("Carry on", undecided);
        if (appearing) ImGui::SetItemDefaultFocus();
        if (carryOn) Close();
        if (Button("Start again", true)) {
            s_.navigator.CloseAll();
            s_.operations.runAsPlayer("game.restart");
            // Set after the restart because the menu had stopped the game; the remembered speed
            // isn't used for a new game.
            s_.session.speed = 1;
        }
        if (Button("Options", true)) s_.navigator.ShowOptions();
        const bool map = Button("Map", true);
        const bool title = Button("Title screen", true);
        // The pad's B does what "Carry on" does while Options is closed.
        // So does the pad's Start, but not the press that opened the menu.
        constexpr int kStart = 7;
        if (!s_.navigator.IsOpen(Panel::kOptions) && (PadCancelPressed() || (!appearing && s_.pad.FreshPress(kStart)))) Close();
        if (map || title) {
            // Comes after the Close calls above, so leaving wins if both happen in one frame. The
            // game stays in the session, paused, and the title can offer to continue it.
            s_.session.speed = 0;
            if (map) s_.operations.openLevelMap(s_.session.world.level.number);
            if (title) s_.navigator.Show(ScreenId::kTitle);
        }
    }
    ImGui::End();
}

}  // namespace qz
