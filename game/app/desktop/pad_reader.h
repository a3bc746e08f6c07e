#pragma once
// The game controller read once a frame (app_pad.cpp): handed to the interface, which navigates
// its windows with it, or on the board a pointer of its own that the stick and the D-pad move
// and whose "click" button holds the interface's left mouse button; the speed and pause-menu
// buttons; the rumble; and the end of a new button's capture that the Joypad settings start.
// Made before the program entry, it touches the interface only in Navigation.
#include <array>
#include <functional>

#include "game/app/desktop/screens/services.h"
#include "game/screens/play_layout.h"

namespace qz {

class PadReader {
public:
    PadReader(Services& services, const PlayLayout& board, std::function<void()> openPauseMenu)
        : s_(services), board_(board), openPauseMenu_(std::move(openPauseMenu)) {}

    // Reads the pad and hands it to the interface; once a frame, before the interface frame.
    void Navigation();
    // The pad's speed and pause-menu buttons; every frame of the play screen.
    void SpeedKeys();
    // Starts the pad's two motors (0 to 1) for a time, while the pad plays on the play screen.
    void Rumble(float low, float high, float seconds);
    // The button map from the actions' default buttons, with the `padMap` setting applied
    // (an old broken map is dropped first and the settings saved).
    void LoadMap();
    // The button of an action of the game's table by its id: A when the map has no entry.
    int ButtonOf(const char* action) const;
    bool Pressed(const char* action) const;
    // The pad is busy with the interface (not the board): the play view is covered or a
    // button is being chosen for an action.
    bool BusyWithInterface() const;

    bool cursorActive = false;
    float cursorX = 0, cursorY = 0;
    std::array<float, 2> cursorSent{-1e9f, -1e9f};
    bool buttonDown = false;
    // Where the platform's real mouse stood when the pad's pointer was last handed over.
    std::array<float, 2> realMouse{-1e9f, -1e9f};

private:
    Services& s_;
    const PlayLayout& board_;
    std::function<void()> openPauseMenu_;
};

}  // namespace qz
