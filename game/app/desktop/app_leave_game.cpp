// The question before a key or menu item throws away a game the player has made moves in:
// "Start again" (R) and "Next level" (N) are one key away from any other, so a stray press
// must not cost a level's worth of play without a word.
#include <imgui.h>

#include <string>

#include "engine/app/noted_widgets.h"
#include "game/app/desktop/app.h"
#include "game/screens/screen_kit.h"

namespace qz {
namespace {

const char* LeavingLabel(std::uint8_t how) { return how == kLeaveForNextLevel ? "Next level" : "Start again"; }

}  // namespace

bool App::MovesWouldBeLost() const {
    const World& world = session.world;
    return world.running && world.outcome == 0 && world.movesUsed > 0 && !session.watching;
}

void App::LeaveGame(std::uint8_t how) {
    if (MovesWouldBeLost()) {
        leaveAsked = how;
        return;
    }
    CarryOutLeaving(how);
}

void App::CarryOutLeaving(std::uint8_t how) {
    if (how == kLeaveForNextLevel) {
        StartLevel(NextLevelToPlay());
    } else if (Playing()) {
        RunLine("game.restart");
    }
}

void App::LeaveGameQuestion(ImGuiWindowFlags flags) {
    if (leaveAsked != 0 && !ImGui::IsPopupOpen("Leave this game?")) ImGui::OpenPopup("Leave this game?");
    if (!ImGui::BeginPopupModal("Leave this game?", nullptr, flags)) return;
    const float s = displayScale;
    PanelHeader(kit, "Leave this game?", nullptr);
    const World& world = session.world;
    const std::string lost = "The game that's going is thrown away: " + std::to_string(world.movesUsed) +
                             (world.movesUsed == 1 ? " move" : " moves") + " made, score " + std::to_string(world.score) + ".";
    ImGui::TextUnformatted(lost.c_str());
    ImGui::Spacing();
    const char* go = LeavingLabel(leaveAsked);
    const ImVec2 answer(FittedWidth({go, "Keep playing"}, 160 * s), 0);
    if (vesk::app::NotedButton(go, answer)) {
        const std::uint8_t how = leaveAsked;
        leaveAsked = 0;
        ImGui::CloseCurrentPopup();
        CarryOutLeaving(how);
    }
    ImGui::SameLine();
    if (vesk::app::NotedButton("Keep playing", answer) || CancelPressed() || !MovesWouldBeLost()) {
        leaveAsked = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace qz
