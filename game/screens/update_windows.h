#pragma once
// The player's view of updating: the "Updates" window, the Help menu's "Check for updates"
// item, the menu bar's button that announces a release, and the small window shown instead
// of the game while the first-run data download runs. They read and change the game's
// update state (vesk::updater::GameUpdates, vesk::updater::FirstRunData) on the main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/settings.h"
#include "engine/update/first_run_data.h"
#include "engine/update/game_updates.h"
#include "game/screens/screen_kit.h"

namespace qz {

// "the game, rudarera_art data: 12.3 MB, signed by Vesk Games": what the offer brings.
std::string UpdateSizeLine(const vesk::updater::GameUpdates& updates);

// The Help menu's item; true when it was chosen (the caller starts a check asked for by
// the player, which opens the window).
bool DrawUpdateMenuItem();

// The button at the right end of the menu bar while a release is on offer; opens the window.
void DrawUpdateButton(vesk::updater::GameUpdates& updates, float scale);

// The "Updates" window while it is open. The settings' monthly check is its checkbox;
// saveSettings is called after a change.
void DrawUpdateWindow(vesk::updater::GameUpdates& updates, vesk::Settings& settings, UiKit& kit,
                      const std::string& gameVersion, const std::function<void()>& saveSettings);

// What the first-run window's second button opens: the game's page on the maker's site.
std::string MakerPageUrl();

// The window shown alone while the game's data is being fetched (or failed to come).
void DrawGettingDataWindow(vesk::updater::FirstRunData& data, float scale, const std::function<void()>& quit);

}  // namespace qz
