#pragma once
// Presses shorter than one interface frame. The interface reads the state of keys and mouse
// buttons once a frame, so a key or button that went down and up between two frames would
// never be seen. The platform layer keeps such a press down for the frame that first sees
// it and lets it go at the start of the frame after. It also keeps the pointer's place over
// the window for a window without the keyboard's focus, which the back end doesn't read.
#include <string>
#include <vector>

union SDL_Event;

namespace vesk::app {

// A key that went down (repeats included), or text that was typed, as the platform layer
// received it. The interface reads keys as a state once a frame, so two keys pressed within
// one frame would otherwise come out in a fixed order of its own, not the player's.
struct TypedInput {
    int scancode = -1;  // the key's scancode; -1 for typed text
    bool ctrl = false, shift = false, alt = false;
    std::string text;  // the typed text (UTF-8) when scancode is -1
};

// Notes a key or mouse button event once the interface's platform back end has taken it.
void NotePressEvent(const SDL_Event& event);
// Gives the interface the presses kept for this frame and lets go of those a frame has
// seen. Called once at the start of every interface frame, after the platform back end's
// new frame and before the interface's.
void BeginPressFrame();
// The keys and text of this frame in the order they came, or null when the interface is not
// fed by the platform layer (then only the interface's own state tells what was pressed).
const std::vector<TypedInput>* FrameTypedInput();

}  // namespace vesk::app
