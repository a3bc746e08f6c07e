#pragma once
// The wooden look shared by the game's panels: a nine-slice painter, the large themed
// button, the panel theme and the panel heading.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>

#include <imgui.h>

#include "game/screens/sprite.h"
#include "game/screens/ui_art.h"

namespace qz {

// What the kit keeps and reads across frames.
struct UiKit {
    std::map<ImGuiID, float> buttonHover;  // each button's hover amount, 0 to 1
    float lastButtonHover = 0;             // of the button drawn last
    bool motion = true;                    // the interface animates; off: it jumps
    float frameTime = 1.0f / 60;           // seconds
    float scale = 1;                       // the display scale
    ImFont* headingFont = nullptr;         // the current font when null
    const UiArt* art = nullptr;
    std::function<void(std::string_view sound)> playSound;  // interface sounds
};

// Paints the sprite stretched over min..max keeping its corners unstretched; without a
// picture, a plain rounded wooden rectangle.
void DrawNineSlice(ImDrawList* list, const Sprite& sprite, ImVec2 min, ImVec2 max, float sourceCorner,
                   float screenCorner);

// A large themed button at the cursor; the label shows up to any "##". True on the frame
// it is pressed while enabled (and then "ui_click" plays).
bool UiButton(UiKit& kit, const char* label, ImVec2 size, bool enabled = true, float textScale = 1);

// The wooden theme's colours and style values, pushed and popped as a pair.
void PushPanelStyle(float scale);
void PopPanelStyle();

// Inside a panel window just begun: the panel background over the whole window and the
// heading, with a close button clearing *open when open is given.
void PanelHeader(UiKit& kit, const char* title, bool* open);

// A borderless window without background over the main viewport's work area; the caller
// ends it with End whatever the result. bringToFront: it comes to the front when focused.
bool BeginFullScreen(const char* id, bool bringToFront);

// The panel's scrolling body, a child window leaving `reserve` pixels below it for what
// follows; only as tall as its content up to 0.94 of the work area (and never below 120
// pixels at scale 1 when its content is taller). When it scrolls it ends at the last place
// marked with PanelBodyBreak that fits, so that no line is cut across, and its scroll bar
// stands in the panel's margin. Always end it with EndPanelBody.
bool BeginPanelBody(const UiKit& kit, const char* id, float reserve);
void EndPanelBody();
// Marks the place before the next item as one where the body may end when it scrolls.
void PanelBodyBreak();

// The width a panel window takes: `least`, or more when last frame's body or a row noted with
// NotePanelRow needed more for its widest line, but no more than 0.96 of the work area. Call
// before the window begins, with its name and the display scale.
float PanelWidth(const char* window, float least, float scale);
// Notes, inside a panel window, a row's width as it needs it (its items side by side).
void NotePanelRow(float width);

// The width of a column of buttons with these labels: the widest label with the frame's
// padding, and at least `least`.
float FittedWidth(std::initializer_list<const char*> labels, float least);

// Keeps the next item on the line of the last one when `width` pixels are left there, and
// starts a new line otherwise (a larger interface scale leaves less room).
void SameLineIfRoom(float width);

// The scale of the interface's text: the display's scale times the player's interface scale,
// never below the display's. Sizes that must keep pace with the text (a panel's title, a
// slider's length) take it in place of the display's scale.
float TextScale(float displayScale);


// The heading font of the kit, or the current font when it has none.
ImFont* HeadingFont(const UiKit& kit);

// Text with the screens' shadow (black at 75 %, offset by a 18th of the size, at least a
// pixel) under it; wrap: the width to wrap at, 0 for none. The text is drawn as it is.
void ShadowedText(ImDrawList* list, ImFont* font, float size, ImVec2 at, ImU32 colour, const char* text,
                  float wrap = 0);

// Test access: how many colours the panel theme pushes in this build of the interface library.
int PanelStyleColourCount();

}  // namespace qz
