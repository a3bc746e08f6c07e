// What the window shows: the loading screen; the "Game" window with the board, played with
// the mouse and keys, or the level map; the "Play" bar with the play and map buttons and a
// command line through which the game can be played too; the level result; the message; and
// the notice over everything.
#include <imgui.h>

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

void App::DrawGameWindow() {
    if (screen == 4) {
        DrawLevelMap();
        DrawMessage();
        return;
    }
    screen = Playing() ? 1 : 0;
    // The board fills the window above a bar with the buttons and the command line.
    const ImGuiViewport* main = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float barHeight = ImGui::GetTextLineHeightWithSpacing() * 2 + ImGui::GetFrameHeightWithSpacing() * 2 +
                            style.WindowPadding.y * 2;
    ImGui::SetNextWindowPos(main->WorkPos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(main->WorkSize.x, std::max(main->WorkSize.y - barHeight, 100.0f)),
                             ImGuiCond_FirstUseEver);
    DrawPlayView();
    ImGui::SetNextWindowPos(ImVec2(main->WorkPos.x, main->WorkPos.y + main->WorkSize.y - barHeight),
                            ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(main->WorkSize.x, barHeight), ImGuiCond_FirstUseEver);
    DrawPlayBar();
    DrawResultPanel();
    DrawMessage();
}

void App::DrawPlayBar() {
    if (ImGui::Begin("Play")) {
        const World& world = session.world;
        ImGui::TextUnformatted(GameSummary().c_str());
        if (Playing()) {
            ImGui::SameLine();
            ImGui::Text("  moves %d, tick %llu%s", world.moves, static_cast<unsigned long long>(world.tick),
                        session.speed == 0 ? ", paused" : "");
        }
        const std::int32_t level = LevelToPlay();
        if (!Playing() || world.outcome != 0) {
            ImGui::BeginDisabled(level == 0);
            if (ImGui::Button("Play")) PlayLevel(level);
            ImGui::EndDisabled();
            ImGui::SameLine();
            if (ImGui::Button("Map")) OpenLevelMap(level);
            ImGui::SameLine();
            if (ImGui::Button("Friends")) OpenFriends();
            ImGui::SameLine();
            if (ImGui::Button("Check for updates")) CheckForUpdatesNow();
            if (level != 0) {
                ImGui::SameLine();
                ImGui::Text("level %d", level);
            }
        } else if (ImGui::Button(session.speed == 0 ? "Resume" : "Pause")) {
            RunAsPlayer(session.speed == 0 ? "game.speed speed=1" : "game.speed speed=pause");
        }
        ImGui::SameLine();
        ImGui::TextUnformatted("  Command (for example: game.start level=1, game.line cells=\"0,8 1,8 2,8\"):");
        ImGui::SetNextItemWidth(-1);
        if (ImGui::InputText("##command", commandInput.data(), commandInput.size(),
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            const vesk::cmd::Result ran = registry.RunLine(commandInput.data());
            if (ran.ok && !ran.text.empty()) Notice(ran.text);
            commandInput.fill(0);
            ImGui::SetKeyboardFocusHere(-1);
        }
    }
    ImGui::End();
}

void App::DrawMessage() {
    if (message.empty()) return;
    const ImGuiViewport* main = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(main->WorkPos.x + main->WorkSize.x * 0.5f, main->WorkPos.y + main->WorkSize.y * 0.4f),
                            ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(200, 0), ImVec2(main->WorkSize.x * 0.8f, main->WorkSize.y * 0.8f));
    if (ImGui::Begin("Message", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::PushTextWrapPos(main->WorkSize.x * 0.6f);
        ImGui::TextUnformatted(message.c_str());
        ImGui::PopTextWrapPos();
        if (ImGui::Button("OK")) message.clear();
    }
    ImGui::End();
}

void App::DrawNotice() {
    if (notice.empty() || time.clock >= noticeUntil) return;
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + view->WorkSize.x * 0.5f, view->WorkPos.y + view->WorkSize.y - 16),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##notice", nullptr, flags)) ImGui::TextUnformatted(notice.c_str());
    ImGui::End();
}

}  // namespace qz
