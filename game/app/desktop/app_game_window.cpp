// What the window shows: the loading screen, and in every normal frame the shortcuts, the menu
// bar, the screen (title, play, friends, achievements or level map), the panels over it, the popups,
// the overlay and last the notice over everything.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/foundation/product_info.h"
#include "engine/app/visible_items.h"
#include "game/app/desktop/app.h"

namespace qz {

void App::DrawInterface() {
    kit.frameTime = float(time.smoothed);
    kit.scale = displayScale;
    kit.motion = settings.motion;
    // The play screen needs the panels' picture too: its head-up display and level result
    // stand on it.
    if (!uiArt.loaded) LoadUiArt();
    artLoader.LoadLater(false);

    Shortcuts();
    if (screen == 1) PadSpeedKeys();
    if (AdvancedMenu()) MenuBar();

    const std::uint64_t screensStart = Counter();
    if (screen == 1) {
        PinGameWindow();
        DrawPlayView();
        // The play view has its own figure; the other screens' fades as the view's does there,
        // so the overlay never shows the title's last time as part of a play frame.
        screensMs *= 0.95f;
    } else {
        if (screen == 0) DrawTitleScreen();
        if (screen == 2) DrawFriendsWindow();
        if (screen == 3) {
            artLoader.LoadLater(true);
            DrawAchievements();
        }
        if (screen == 4) DrawLevelMap();
        Smooth(screensMs, float(double(Counter() - screensStart) / frequency_ * 1000.0));
        play.view.drawMsAverage *= 0.95f;
    }

    // The scripting and AI windows, each only while open.
    scripting.DrawScriptWindows();
    scripting.DrawAiWindows();
    scriptTools.DrawCommandPalette(displayScale);

    vesk::app::AwayReport::Hooks hooks;
    hooks.canUndo = [this] { return ai.CanUndoAi(); };
    hooks.undo = [this] { ai.UndoAi(); };
    hooks.undoTooltip = "Takes back what it changed that can be undone. What it did in play is part of play.";
    hooks.openAiAccess = [this] { scriptTools.aiWindowOpen = true; };
    awayReport.Draw("the game", hooks, displayScale);
    if (screen == 1) play.DrawResult();
    DrawPauseMenu();
    medals.UpdateFriendMedals();
    artLoader.LoadLater(!medals.toasts.empty() || navigator.IsOpen(Panel::kAbout));
    DrawMedalToasts();
    DrawOptions();
    DrawJoypadSettings();
    updating.DrawWindows();
    DrawAbout();
    MessagePopup();
    StatsOverlay();
    DrawSplashFade();

    // The topmost modal popup stays in front of every window opened after it.
    if (ImGuiWindow* modal = ImGui::GetTopMostPopupModal()) ImGui::BringWindowToDisplayFront(modal);
    DrawNotice();
    vesk::app::NoteWindows();
}

}  // namespace qz
