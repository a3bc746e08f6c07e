#pragma once
// What every part of the play view's drawing shares within one frame.
#include <imgui.h>

#include "game/core/world.h"
#include "game/screens/play_art.h"
#include "game/screens/play_layout.h"

namespace qz {

struct PlayPaint {
    ImDrawList* list = nullptr;
    // Where the board's cells go while nothing that moves was drawn among them (the first
    // rock turns, and every cell after it must cover it as before); null: list.
    ImDrawList* still = nullptr;
    PlayLayout layout;
    const World* world = nullptr;
    const PlayArt* art = nullptr;
    float frac = 1;         // how far the game is between its last tick and the next
    float endedTicks = 0;   // ticks of frame time since the level was decided (explosions run out)
    float seconds = 0;      // time within the level
    float phaseTime = 0;    // seconds x 60
    ImFont* font = nullptr; // the head-up display's font
    float hudFont = 16;     // its size
    double clock = 0;       // the application clock
    float scale = 1;        // the display's content scale
    const Sprite* panel = nullptr;  // the head-up display's plates; plain wood when null
    int* fallbacks = nullptr;       // counts the pictures drawn as plain shapes this frame
};

// Notes that a picture was missing and a plain shape was drawn in its place.
inline void CountFallback(const PlayPaint& p) {
    if (p.fallbacks != nullptr) ++*p.fallbacks;
}

ImU32 Rgba(unsigned rgb, unsigned alpha);
// The disc colour of a glorbit colour 0 to 7 (clamped), used when its picture is missing.
ImU32 DiscColour(int colour, unsigned alpha);

// The sprite as a quad of w by h centred on c, turned by angle (radians) and tinted; drawn
// with alpha blending, only around the part of the picture that isn't see-through.
void DrawSpriteRotated(ImDrawList* list, const Sprite& sprite, ImVec2 c, float w, float h, float angle, ImU32 colour);
// Text with the head-up display's shadow: black at 3/4 of its alpha, a little right and down.
void ShadowText(ImDrawList* list, ImFont* font, float size, ImVec2 at, ImU32 colour, const char* text);
ImVec2 TextSize(ImFont* font, float size, const char* text);

// A glorbit's drawn position between ticks, on screen.
ImVec2 DrawnPosition(const PlayPaint& p, const Piece& g);

// The parts of the board, in drawing order.
void DrawCells(const PlayPaint& p);
void DrawLine(const PlayPaint& p);
void DrawPieces(const PlayPaint& p);
void DrawTutorialHand(const PlayPaint& p);
void DrawHandAt(const PlayPaint& p, ImVec2 point);
void DrawCursor(const PlayPaint& p, int cell, bool holding);

}  // namespace qz
