#pragma once
// The rules by which every screen chooses a level: the furthest won, the next to play, the one
// the "Play" button starts, and the best score of the level being played.
#include <cstdint>
#include <vector>

#include "engine/foundation/records.h"
#include "game/core/level.h"

namespace qz {

// The highest level number of the pack won; 0 when none.
std::int32_t FurthestWon(const std::vector<Level>& levels, const vesk::Records& records);
// The level after the furthest won, within the pack (1 for an empty one).
std::int32_t NextToPlay(const std::vector<Level>& levels, const vesk::Records& records);
// The level the "Play" button starts: the one asked for after a result (above 0), else the one
// after the furthest won, within the pack; 0 for an empty pack.
std::int32_t PlayButtonLevel(const std::vector<Level>& levels, const vesk::Records& records, std::int32_t asked);
// A level's best score from its record; 0 for a user level or one without an id.
std::int64_t BestScore(const Level& level, const vesk::Records& records);

}  // namespace qz
