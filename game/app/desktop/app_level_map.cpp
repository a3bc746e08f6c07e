// The rules by which every screen chooses and starts a level, and the level map opened with its
// art loaded (the map itself is the level map screen's).
#include <algorithm>

#include "game/app/desktop/app.h"

namespace qz {

std::int32_t App::NextLevelToPlay() const {
    const auto count = std::max<std::int32_t>(static_cast<std::int32_t>(levels.size()), 1);
    return std::clamp(FurthestLevelWon() + 1, 1, count);
}

void App::StartLevel(std::int32_t level) {
    if (!RunLine("game.start level=" + std::to_string(level)).ok) return;
    nextLevel = 0;
    navigator.Show(ScreenId::kPlay);
    play.result.resultShown = false;
    navigator.Close(Panel::kPause);
    session.speed = 1;
}

void App::OpenLevelMap(std::int32_t level) {
    if (!mapArt.loaded) LoadMapArt();
    levelMapScreen.Open(level);
}

}  // namespace qz
