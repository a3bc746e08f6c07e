#pragma once
// The title screen with its buttons, and the demo games it plays while left alone.
#include <cstdint>
#include <vector>

#include "engine/foundation/json.h"
#include "game/app/desktop/screens/services.h"

namespace qz {

// A game is in progress: a level is being played, undecided, and has run a tick.
bool GameInProgress(const Session& session);

class TitleScreen {
public:
    explicit TitleScreen(Services& services) : s_(services) {}

    void Draw();
    // Once a frame: starts the next demo after a while alone on the title, and ends the one
    // running when the player acts, it ends or another screen is shown.
    void UpdateDemo();

    std::vector<vesk::json::Value> demos;  // the recorded games it plays in turn
    std::uint64_t nextDemo = 0;
    bool demoRunning = false;
    double demoStart = 0;

private:
    Services& s_;
};

}  // namespace qz
