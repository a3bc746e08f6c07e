#pragma once
// Keeps the interface's windows where the player can reach them. A window's size and place
// are kept in "layout.ini" in pixels, so a window saved at a larger interface scale, or on a
// larger screen, would come back with its edges, buttons and resize grip off the screen.
#include <imgui.h>

namespace vesk::app {

// Brings every window, and every place saved for a window not made yet, within the given
// area: a window larger than the area is made as large as it (one that sizes itself to
// its content only moves), and one standing partly outside is moved in. Popups, tooltips
// and child windows are left to the interface library. Call it after the frame has begun.
void KeepWindowsWithin(ImVec2 pos, ImVec2 size);

// The same within the main viewport's work area (the display less the menu bar).
void KeepWindowsOnScreen();

}  // namespace vesk::app
