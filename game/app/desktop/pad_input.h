#pragma once
// The game controller's state the frame keeps: the pad and its poll, the button of each action
// of the game's table, and the capture of a new button for an action, which the Joypad
// settings window starts and the frame's pad reading finishes.
#include <cstdint>
#include <vector>

#include "engine/app/pad_input.h"

namespace qz {

struct PadInput {
    vesk::app::XInputPad pad;
    vesk::app::PadState state;
    std::vector<int> map;           // the button of each action, in the actions' order
    std::int32_t capture = -1;      // the action waiting for a new button; -1 for none
    bool captureRelease = false;    // the pad's buttons are let go before the next capture counts
    float captureTime = 0;          // seconds left for the capture

    // A pad button pressed down this frame (not a repeat).
    bool FreshPress(int button) const {
        return state.current.connected && button >= 0 && button < vesk::app::kPadButtons &&
               (state.current.buttons & ~state.previous.buttons & (1u << button)) != 0;
    }
};

}  // namespace qz
