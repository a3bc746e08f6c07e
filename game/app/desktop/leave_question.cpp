// The "Leave this game?" question and what each answer does.
#include "game/app/desktop/leave_question.h"

#include <string>

#include "engine/app/noted_widgets.h"
#include "game/app/desktop/screens/pad_cancel.h"
#include "game/screens/screen_kit.h"

namespace qz {
namespace {

// Any value but kLeaveForNextLevel reads as "Start again", the same split CarryOut makes.
const char* LeavingLabel(std::uint8_t how) { return how == kLeaveForNextLevel ? "Next level" : "Start again"; }

}  // namespace

bool LeaveQuestion::MovesWouldBeLost() const {
    const Session& session = services_.session;
    const World& world = session.world;
    // All four must hold: a game is running, it is undecided (outcome 0), at least one move was
    // made, and the player isn't just watching.
    return world.running && world.outcome == 0 && world.movesUsed > 0 && !session.watching;
}

void LeaveQuestion::Leave(std::uint8_t how) {
    if (MovesWouldBeLost()) {
        // Only the request is noted here; the next Draw opens the popup, and nothing is carried
        // out until the player answers.
        asked = how;
        return;
    }
    CarryOut(how);
}

void LeaveQuestion::CarryOut(std::uint8_t how) {
    const Services::Operations& ops = services_.operations;
    if (how == kLeaveForNextLevel) {
        ops.startLevel(ops.nextLevelToPlay());
    } else if (services_.session.world.running) {
        ops.runAsPlayer("game.restart");
    }
}

void LeaveQuestion::Draw(ImGuiWindowFlags flags) {
    // ImGui ties a popup's name to the window and ID stack it is opened from, so it is opened here
    // beside BeginPopupModal and not in Leave, which a key or a menu item may call from elsewhere.
    if (asked != 0 && !ImGui::IsPopupOpen("Leave this game?")) ImGui::OpenPopup("Leave this game?");
    if (!ImGui::BeginPopupModal("Leave this game?", nullptr, flags)) return;
    const float s = services_.displayScale;
    PanelHeader(services_.kit, "Leave this game?", nullptr);
    const World& world = services_.session.world;
    const std::string lost = "The game that's going is thrown away: " + std::to_string(world.movesUsed) +
                             (world.movesUsed == 1 ? " move" : " moves") + " made, score " + std::to_string(world.score) + ".";
    ImGui::TextUnformatted(lost.c_str());
    ImGui::Spacing();
    const char* go = LeavingLabel(asked);
    const ImVec2 answer(FittedWidth({go, "Keep playing"}, 160 * s), 0);
    if (vesk::app::NotedButton(go, answer)) {
        // The answer is copied and the question cleared before the action runs, so the next frame
        // doesn't open it again.
        const std::uint8_t how = asked;
        asked = 0;
        ImGui::CloseCurrentPopup();
        CarryOut(how);
    }
    ImGui::SameLine();
    // The question also closes by itself when there is nothing left to lose, for example when the
    // game is decided while it stands open.
    if (vesk::app::NotedButton("Keep playing", answer) || CancelPressed() || !MovesWouldBeLost()) {
        asked = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace qz
