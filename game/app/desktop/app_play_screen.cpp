// The level being played's best score and the level the "Play" button starts; the play screen
// itself is screens/play_screen.h.
#include <algorithm>

#include "game/app/desktop/app.h"

namespace qz {

std::int64_t App::LevelBest() const {
    const Level& level = session.world.level;
    if (level.user || level.id.empty()) return 0;
    const vesk::LevelRecord* record = settings.records.Find(level.id);
    return record != nullptr ? record->score : 0;
}

std::int32_t App::LevelToPlay() const {
    const auto count = static_cast<std::int32_t>(levels.size());
    if (count == 0) return 0;
    const std::int32_t wanted = nextLevel > 0 ? nextLevel : FurthestLevelWon() + 1;
    return std::clamp(wanted, 1, count);
}

void App::RunAsPlayer(const std::string& line) { RunLine(line); }

}  // namespace qz
