#pragma once
// The level map as a screen of the game: opened from the title's Play (or Map) button, the
// pause menu's Map or the level result, it starts a chosen level as the player would. A player
// who has joined Vesk Friends sees their friends on it.
#include <cstdint>

#include "game/app/desktop/screens/services.h"
#include "game/screens/level_map.h"

namespace qz {

class LevelMapScreen {
public:
    static constexpr double kRestSeconds = 8;  // the map's pulse and bob stop after this long alone

    explicit LevelMapScreen(Services& services) : s_(services) {}

    // Shows the map with a level selected (below 1: the next to play).
    void Open(std::int32_t level);
    void Draw();

    LevelMapState state;
    double clock = 0;      // the map's animation clock
    double clockSeen = 0;  // the application clock when the map last looked

private:
    Services& s_;
};

}  // namespace qz
