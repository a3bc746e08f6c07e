#pragma once
// The question before a key or menu item throws away a game the player has made moves in:
// "Start again" (R) and "Next level" (N) are one key away from any other, so a stray press
// must not cost a level's worth of play without a word.
#include <imgui.h>

#include <cstdint>

#include "game/app/desktop/screens/services.h"

namespace qz {

// What a "Leave this game?" question is about.
constexpr std::uint8_t kLeaveToStartAgain = 1;
constexpr std::uint8_t kLeaveForNextLevel = 2;

class LeaveQuestion {
public:
    explicit LeaveQuestion(Services& services) : services_(services) {}

    // Start again or the next level from a key or menu item: asked first when the game going
    // has moves the player made ("Leave this game?"), else done at once.
    void Leave(std::uint8_t how);
    // The question itself, drawn with the popups' flags where the window was placed.
    void Draw(ImGuiWindowFlags flags);

    std::uint8_t asked = 0;  // kLeaveToStartAgain or kLeaveForNextLevel while asked, else 0

private:
    bool MovesWouldBeLost() const;
    void CarryOut(std::uint8_t how);

    Services& services_;
};

}  // namespace qz
