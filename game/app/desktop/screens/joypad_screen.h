#pragma once
// The Joypad settings window, over the Options window: a button for each of the game's
// controller actions showing the pad button it has, vibration on or off, and the usual buttons
// back. Choosing a button starts a capture that the frame's pad reading finishes.
#include "game/app/desktop/screens/services.h"

namespace qz {

class JoypadScreen {
public:
    explicit JoypadScreen(Services& services) : s_(services) {}

    // The window, while its panel is open; it closes with Options.
    void Draw();

private:
    Services& s_;
};

}  // namespace qz
