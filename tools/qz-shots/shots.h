#pragma once
// The screenshot tool's list of shots and the driver that brings each one up.
//
// Each area of the game adds its own shots from a file of its own in this folder, so that
// nobody edits one long list:
//
//     namespace {
//     [[maybe_unused]] const bool added = qz::shots::Add({"about", "the About window", [](qz::shots::Driver& d) {
//         d.app.aboutOpen = true;  // what the Options window's About button does
//     }});
//     }  // namespace
//
// A setup brings its screen up through the calls a player's clicks and keys make (a
// command line run as the player, a button's own call, a key), and may run frames of its
// own; the tool then lets the screen settle and reads the picture back.
#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/desktop/app.h"

namespace qz::shots {

class Driver;

struct Shot {
    std::string name;   // the picture's file name without ".png"
    std::string about;  // one line for --list
    std::function<void(Driver&)> setup;
    int settleFrames = 30;  // frames drawn after the setup before the picture is taken
    // Draws the frame that is taken; empty: a game frame. A loading frame draws itself.
    std::function<void(Driver&)> frame{};
};

// A player part of the way up the map: the pack's first levels won with one to three stars.
void GiveRecords(App& app, int levelsWon);

// Adds a shot; returns true so that it can start a file's static initialiser. A second
// shot of the same name replaces the first.
bool Add(Shot shot);
// Adds a step that puts its area back as the game starts (windows closed, flags cleared);
// every one runs before each shot.
bool AddReset(std::function<void(Driver&)> reset);

// The shots in name order, and the reset steps in the order added.
std::vector<Shot> All();
const std::vector<std::function<void(Driver&)>>& Resets();

// Runs the game's frames for the shots and takes pictures.
class Driver {
public:
    explicit Driver(App& app) : app(app) {}

    // One turn of the shell's loop: wait for the device, hand the window's events to the
    // interface and the game, draw a frame.
    void Frame();
    void Frames(int count);
    // Runs frames until the test holds or `limit` frames have passed; true when it held.
    bool FramesUntil(const std::function<bool()>& test, int limit);
    // Presses and lets go of a key as the player would, with a frame between.
    void Key(SDL_Keycode key);
    // Clicks the item of that label (as the last complete frame drew it: a button, a menu
    // item, a window) with the mouse, pressing and letting go over two frames; false when no
    // item of that label is on screen.
    bool Click(std::string_view label);
    // Clicks a point of the window (in interface pixels) the same way.
    void ClickAt(int x, int y);
    // Runs a command line as the player would type it.
    void Run(const std::string& line) { app.RunAsPlayer(line); }

    // Draws one more game frame and writes what reached the swap image as a PNG; false
    // with a message when it cannot.
    bool Capture(const std::string& path, std::string& error);
    // The same for a frame that `draw` makes and shows itself (a loading frame).
    bool CaptureDrawn(const std::function<void()>& draw, const std::string& path, std::string& error);

    App& app;
};

}  // namespace qz::shots
