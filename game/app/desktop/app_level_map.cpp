// A level started from any screen, and the level map opened with its art loaded (the map itself
// is the level map screen's; the rules that choose a level are level_rules.h).
#include "game/app/desktop/app.h"

namespace qz {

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
