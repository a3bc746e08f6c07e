#pragma once
// What the game commands need of the game: the one session, the level pack and the game's
// rules about what may be played now. One object answers the trigger, view and game
// commands.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/level.h"
#include "game/core/session.h"
#include "game/core/view_host.h"

namespace qz {

class GameHost : public ViewHost {
public:
    // The one session; every game command works on it and its world.
    virtual qz::Session& Session() = 0;
    // The levels of the pack in order: level n stands at position n - 1.
    virtual const std::vector<Level>& Levels() = 0;
    // Empty when the level may be played now, else why not (to follow "can't be played: ").
    virtual std::string WhyCantPlay(std::int32_t level) = 0;
    // Empty when the game may run now, else why not.
    virtual std::string WhyCantRun() = 0;
};

}  // namespace qz
