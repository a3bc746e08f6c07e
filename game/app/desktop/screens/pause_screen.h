#pragma once
// The pause menu over a dimmed game: carry on, start again, Options, the map or the title.
#include <cstdint>

#include "game/app/desktop/screens/services.h"

namespace qz {

class PauseScreen {
public:
    explicit PauseScreen(Services& services) : s_(services) {}

    // Opens the menu: it remembers the speed to go back to and pauses.
    void Open();
    // Closes it, and a game still undecided goes on at the speed it had.
    void Close();
    void Draw();
    // A button of the menu's column, under the one before.
    bool Button(const char* label, bool enabled);

    std::uint8_t speedBeforeMenu = 1;

private:
    // Where the next button goes, and the size of each.
    struct Column {
        float centreX = 0, y = 0, width = 0, height = 0, gap = 0;
    };
    Services& s_;
    Column column_;
};

}  // namespace qz
