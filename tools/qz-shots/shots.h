#pragma once
// The screenshot tool's list of shots and the driver that brings each one up.
//
// Each area of the game adds its own shots from a file of its own in this folder, so that
// nobody edits one long list:
//
//     namespace {
//     [[maybe_unused]] const bool added = qz::shots::Add({"about", "the About window", [](qz::shots::Driver& d) {
//         d.Click("Options");
//         d.Click("About Orbalune");
//     }});
//     }  // namespace
//
// Each shot is taken on a game started afresh for it, with a user folder of its own. A setup
// brings its screen up as a player does, with clicks on the items the record of on-screen
// items names and with keys, and may run frames of its own; the tool then lets the screen
// settle and reads the picture back. What a player brings with them (records won, files in
// the user folder, a pad plugged in) a setup may put in place directly.
#include <SDL.h>

#include <functional>
#include <initializer_list>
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

// The shots in name order.
std::vector<Shot> All();

// A player's steps that many shots share.
// From the title: Play opens the map at the next level, Next level opens its panel, and the
// panel's Play starts it; returns once the glorbits have fallen in.
void PlayNextLevel(Driver& d);
// Options, its "Advanced menu" box ticked, and Done: the menu bar and the scripting
// shortcuts come on.
void TurnOnAdvancedMenu(Driver& d);
// The same clicks once more: the box unticked, the menu bar goes away again. What was chosen
// from the bar meanwhile stays.
void TurnOffAdvancedMenu(Driver& d);
// The advanced menu turned on, the interface scale typed into View > Appearance > UI scale,
// and the advanced menu turned off again.
void ChooseUiScale(Driver& d, std::string_view scale);
// Opens a menu of the menu bar and then each item of the path in turn ("Scripts", "Plugins",
// "Manage plugins..."); false when one of them isn't on screen.
bool ChooseFromMenu(Driver& d, std::initializer_list<const char*> path);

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
    // Types text as the keyboard's text input gives it, a few characters a frame.
    void Type(std::string_view text);
    // Clicks the item of that label (as the last complete frame drew it: a button, a menu
    // item, a tab, a window), in the window of that name when one is given, with the mouse,
    // pressing and letting go over two frames. An item not on screen yet is waited for a
    // second; false when it doesn't come.
    bool Click(std::string_view label, std::string_view window = {});
    // Types a value into the slider of that label as a player does: the slider clicked with
    // Ctrl held takes typed text in place of its value, and Enter sets it. False when the
    // slider isn't on screen.
    bool EnterValue(std::string_view label, std::string_view window, std::string_view text);
    // Presses or lets go of the left Ctrl key, with a frame after.
    void HoldCtrl(bool down);
    // Clicks a point of the window (in interface pixels) the same way.
    void ClickAt(int x, int y);
    // Moves the mouse to a point of the window and waits for the game to see it there.
    void MoveMouse(int x, int y);
    // Moves the mouse to the window's bottom right corner, away from the items it was over.
    void MouseAway();
    // Turns the mouse wheel over the window of that name, a notch a frame (up for a positive
    // count, down for a negative one); false when the window isn't on screen.
    bool Scroll(std::string_view window, int notches);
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
