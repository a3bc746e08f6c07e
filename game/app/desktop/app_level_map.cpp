// The level map joined to the application: opened from the "Play" bar or the level result,
// it starts a chosen level as the player would and goes back to the game window.
#include "game/app/desktop/app.h"

namespace qz {

void App::OpenLevelMap(std::int32_t level) {
    screen = 4;
    if (!mapArt.loaded) LoadMapArt();
    result.resultShown = false;
    OpenMap(levelMap, level, LevelToPlay(), static_cast<std::int32_t>(levels.size()));
}

void App::DrawLevelMap() {
    kit.frameTime = float(time.smoothed);
    kit.scale = displayScale;
    LevelMapFrame frame;
    frame.levels = &levels;
    frame.records = &settings.records;
    frame.furthestWon = FurthestLevelWon();
    frame.nextToPlay = LevelToPlay();
    frame.clock = time.clock;
    frame.inputBlocked = !message.empty();
    frame.art = &art;
    frame.mapArt = &mapArt;
    frame.whyCantPlay = [this](std::int32_t level) { return WhyCantPlay(level); };
    frame.startLevel = [this](std::int32_t level) { StartLevel(level); };
    frame.back = [this] { screen = 0; };
    qz::DrawLevelMap(kit, levelMap, frame);
}

}  // namespace qz
