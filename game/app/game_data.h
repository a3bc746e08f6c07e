#pragma once
// The game's data read while the loading screen shows: the level pack, the demo games, and
// what the player must be told about damaged or outdated data files.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/json.h"
#include "engine/foundation/packs.h"
#include "game/core/level.h"

namespace qz {

// The maker's site, named where the player is told to download the game again.
inline constexpr const char* kMakerSite = "https://vesk.games/orbalune";

struct GameData {
    std::vector<Level> levels;
    std::vector<vesk::json::Value> demos;  // "game-replay-1" objects, in file-name order
    std::string error;                     // why the level pack didn't load; empty when it did
    std::string message;                   // what the player must be told; empty when nothing
};

// Reads "levels/original.json" and the "demos" folder under the content root (through the
// mounted packs when a file is not loose). packProblems is what mounting reported, one
// line a problem; mounted the packs that are mounted (none: loose data).
GameData ReadGameData(const std::filesystem::path& contentRoot, const std::string& packProblems,
                      const std::vector<vesk::PackHeader>& mounted);

}  // namespace qz
