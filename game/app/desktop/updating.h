#pragma once
// The game's updates seen from the application: the check at the end of start-up and on
// request, the download and install, and the Updates window and menu button; and the first-run
// data download that runs before the game boots (app_updates.cpp). Made before the program
// entry, it touches nothing until start-up starts it.
#include <memory>
#include <vector>

#include "engine/foundation/settings.h"
#include "engine/update/first_run_data.h"
#include "engine/update/game_updates.h"
#include "game/app/desktop/notices.h"
#include "game/screens/screen_kit.h"

namespace qz {

class Updating {
public:
    Updating(vesk::Settings& settings, Notices& notices, UiKit& kit, bool& restartWanted)
        : settings_(settings), notices_(notices), kit_(kit), restartWanted_(restartWanted) {}

    // The data packs this version of the game needs.
    static std::vector<vesk::update::RequiredPack> RequiredPacks();
    // Starts the updater and its check at start, with the work tests may have put in.
    void Start();
    // Takes a finished check or download in; an installed update asks for a restart.
    void Frame();
    void CheckNow();  // the check the player asked for
    void DrawWindows();
    bool WindowOpen() const { return updates && updates->updateWindowOpen; }
    void CloseWindow() {
        if (updates) updates->updateWindowOpen = false;
    }

    std::unique_ptr<vesk::updater::GameUpdates> updates;
    std::unique_ptr<vesk::updater::FirstRunData> firstRun;
    std::unique_ptr<vesk::updater::UpdateWork> updateWork;  // tests replace the work; else the real one

private:
    vesk::Settings& settings_;
    Notices& notices_;
    UiKit& kit_;
    bool& restartWanted_;  // the application restarts as it ends
};

}  // namespace qz
