/*
 * Gives the engine an icon path and a tint for each of the game's own menu labels, ahead of the
 * engine's general rules.
 */
#include "game/app/desktop/icon_rules.h"

#include <iterator>

#include "engine/app/menu_icons.h"

namespace qz {

void AddGameIconRules() {
    const vesk::app::IconRule rows[] = {
        {"New game", "ui/icons/menu/play", IM_COL32(76, 160, 78, 255)},
        {"Start again", "ui/icons/menu/restart", IM_COL32(224, 168, 30, 255)},
        {"Pause", "ui/icons/menu/pause", IM_COL32(224, 168, 30, 255)},
        {"Normal speed", "ui/icons/menu/play", IM_COL32(76, 160, 78, 255)},
        {"Fast", "ui/icons/menu/fast", IM_COL32(46, 154, 150, 255)},
        {"Fastest", "ui/icons/menu/fastest", IM_COL32(138, 92, 200, 255)},
    };
    // This call must stay before the general rules, or those would stand ahead of the game's rows.
    vesk::app::AddIconRules(rows, std::size(rows));
    vesk::app::AddGeneralIconRules();
}

}  // namespace qz
