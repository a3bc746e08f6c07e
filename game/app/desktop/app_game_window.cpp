// What the window shows: the loading screen, and in every normal frame the shortcuts, the menu
// bar, the screen (title, play, achievements or level map), the panels over it, the popups,
// the overlay and last the notice over everything.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/foundation/product_info.h"
#include "game/app/desktop/app.h"

namespace qz {

void App::DrawLoading(float progress, const char* text) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const float width = std::min(480.0f, view->WorkSize.x * 0.8f);
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + view->WorkSize.x * 0.5f, view->WorkPos.y + view->WorkSize.y * 0.6f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Loading", nullptr, flags)) {
        ImGui::TextUnformatted(vesk::ProductInfo::Current().displayTitle);
        ImGui::ProgressBar(progress, ImVec2(-1, 0), text);
    }
    ImGui::End();
}

void App::DrawInterface() {
    kit.frameTime = float(time.smoothed);
    kit.scale = displayScale;
    kit.motion = settings.motion;

    // A screen change closes the windows that belonged to the screen left.
    if (screen != previousScreen) {
        previousScreen = screen;
        optionsOpen = false;
        aboutOpen = false;
        joypadOpen = false;
        startAfreshRequested = false;
    }

    Shortcuts();
    if (screen == 1) PadSpeedKeys();
    if (AdvancedMenu()) MenuBar();

    const std::uint64_t screensStart = Counter();
    if (screen == 1) {
        PinGameWindow();
        DrawPlayView();
    } else {
        if (screen == 0) DrawTitleScreen();
        if (screen == 3) DrawAchievements();
        if (screen == 4) DrawLevelMap();
        Smooth(screensMs, float(double(Counter() - screensStart) / frequency_ * 1000.0));
        view.drawMsAverage *= 0.95f;
    }

    // The friends window stands over the screen it was opened from.
    DrawFriendsWindow();
    // The scripting and AI windows, each only while open.
    DrawScriptWindows();
    DrawAiWindows();

    vesk::app::AwayReport::Hooks hooks;
    hooks.canUndo = [this] { return ai.CanUndoAi(); };
    hooks.undo = [this] { ai.UndoAi(); };
    hooks.undoTooltip = "Takes back what it changed that can be undone. What it did in play is part of play.";
    hooks.openAiAccess = [this] { scriptTools.aiWindowOpen = true; };
    awayReport.Draw("the game", hooks, displayScale);
    if (screen == 1) DrawResultPanel();
    DrawPauseMenu();
    medals.UpdateFriendMedals();
    DrawMedalToasts();
    DrawOptions();
    DrawJoypadSettings();
    DrawUpdateWindows();
    MessagePopup();
    StatsOverlay();

    // The topmost modal popup stays in front of every window opened after it.
    if (ImGuiWindow* modal = ImGui::GetTopMostPopupModal()) ImGui::BringWindowToDisplayFront(modal);
    DrawNotice();
}

}  // namespace qz
