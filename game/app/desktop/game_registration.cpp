#include "game/app/desktop/game_registration.h"

#include "engine/script/api_items.h"
#include "game/app/product_info.h"
#include "game/core/script_surface.h"

namespace qz {

const std::vector<vesk::app::PadAction>& GamePadActions() {
    // Buttons: 0 A, 1 B, 2 X, 3 Y, 4 LB, 5 RB, 6 Select, 7 Start, 9 RS, 10 to 13 the D-pad.
    // No action has the left stick's button by default.
    static const std::vector<vesk::app::PadAction> actions = {
        {"click", "Click", 0},     {"action1", "Action 1", 1}, {"action2", "Action 2", 2}, {"fast", "Fast", 3},
        {"prev", "Previous", 4},   {"next", "Next", 5},        {"menu", "Pause menu", 7},  {"pause", "Pause", 6},
        {"up", "Up", 10},          {"down", "Down", 11},       {"left", "Left", 12},       {"right", "Right", 13},
        {"cycle", "Cycle", 9},
    };
    return actions;
}

void RegisterDesktopGame() {
    vesk::app::SetPadActions(GamePadActions());
    RegisterGame();
    vesk::script::gameApiProvider = &GameScriptApi;
}

namespace {

// Before the program entry, wherever the desktop game is linked in.
[[maybe_unused]] const bool registered = (RegisterDesktopGame(), true);

}  // namespace

}  // namespace qz
