#pragma once
// The play view: the "Game" window in which the level being played is drawn, with its
// head-up display, popups and banners, and in which the player's input is read.
#include <functional>
#include <string>

#include <imgui.h>

#include "engine/app/ui_backdrop.h"
#include "game/core/session.h"
#include "game/screens/play_art.h"
#include "game/screens/play_cues.h"
#include "game/screens/play_input.h"
#include "game/screens/play_layout.h"

namespace qz {

struct PlayPaint;

// The text shown for a callout word when its picture is missing.
std::string CalloutWordText(int word);

// What the view reads from the application each frame.
struct PlayFrame {
    const Session* session = nullptr;
    PlayArt* art = nullptr;
    const Sprite* background = nullptr;  // the level's background picture, or null
    const Sprite* panel = nullptr;       // the panels' wooden picture, under the head-up display
    double clock = 0;                    // the application clock, seconds
    float frameTime = 1.0f / 60;         // the smoothed frame time, seconds
    float displayScale = 1;
    ImFont* headingFont = nullptr;       // the head-up display's font; the current font when null
    bool demoRunning = false;            // the title screen's demo is being watched
    bool pinned = false;                 // the window stays where the layout host put it
    bool titleBar = true;                // the window shows its title bar
    const PlayInputState* input = nullptr;  // the keyboard cursor to draw
    // Called once the board's place is known, before the board is drawn: the play input
    // and the play medals run here so input maps to this frame's cells.
    std::function<void(const PlayLayout& layout, bool boardHovered)> afterLayout;
};

class PlayView {
public:
    // Begins the "Game" window, draws the canvas in it and ends it.
    void DrawWindow(const PlayFrame& frame);
    // Draws the play view into the rectangle of a draw list (the window's content, or a
    // test's own list); canvasActive: the canvas item holds the mouse (for the input).
    void DrawCanvas(ImDrawList* list, ImVec2 min, ImVec2 size, const PlayFrame& frame);

    // A new game: the shown score starts at the world's and no popup shows.
    void NewGame(const World& world) {
        shownScore = world.score;
        popups.NewGame();
    }

    PlayLayout layout;
    // The canvas fill, the level's background and the board's cells: drawn once and pasted
    // into each frame while they stay the same, where the device can paste.
    vesk::app::UiBackdrop backdrop;
    bool boardHovered = false;
    bool canvasActive = false;
    double shownScore = 0;
    // Frame time since the level was decided, in ticks, up to the longest explosion left: the
    // world no longer ticks, and its explosions run out by the view's own clock.
    float endedTicks = 0;
    PlayPopups popups;
    float drawMs = 0;
    float drawMsAverage = 0;
    // How many pictures the last frame drew as plain shapes because their art was missing
    // (a background, a cell, a glorbit, a head-up display plate, a callout word...).
    int fallbacksDrawn = 0;
};

// Parts of the drawing shared with the board's drawing file.
void DrawHud(const PlayPaint& p, double shownScore);
void DrawPopupText(const PlayPaint& p, double start, double duration, const char* text, float grow, ImU32 colour);
void DrawPopups(const PlayPaint& p, const PlayPopups& popups);

}  // namespace qz
