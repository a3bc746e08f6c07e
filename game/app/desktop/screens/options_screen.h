#pragma once
// The Options window with the player's choices: About, updates, sound, motion, the Joypad
// settings, starting afresh and the advanced menu.
#include "engine/foundation/settings.h"
#include "game/app/desktop/screens/services.h"

namespace qz {

// Whether the player has the desktop's advanced menu on.
bool AdvancedMenuOn(const vesk::Settings& settings);

class OptionsScreen {
public:
    explicit OptionsScreen(Services& services) : s_(services) {}

    // The window, while its panel is open.
    void Draw();

private:
    Services& s_;
    bool shownOnce_ = false;  // the window took the focus when it opened
};

}  // namespace qz
