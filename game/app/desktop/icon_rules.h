#pragma once
// The menu-icon rules of the game's own menu items.

namespace qz {

// Adds the game's six rules ("New game" and the speeds), then the engine's general rules
// once per process; the game's stand first, so "New game" gets the play icon.
void AddGameIconRules();

}  // namespace qz
