#pragma once
// What the game hands the engine's desktop parts before the program entry: the input
// actions of the controller with their default buttons, and the hook through which the
// script engine asks for the game's script API. The identity record and the names of the
// AI access levels are handed over by qz::RegisterGame, which this also runs.
#include <vector>

#include "engine/app/pad_input.h"

namespace qz {

// The thirteen actions in the order the pad map and the joypad settings list them.
const std::vector<vesk::app::PadAction>& GamePadActions();

// Safe to run more than once.
void RegisterDesktopGame();

}  // namespace qz
