#pragma once
// The engine's record of what is on screen: every labelled interface item drawn in a frame
// (its readable label, its root window and where both are), kept for the frame being drawn
// and the last complete one. Tools and tests read it (the screenshot tool finds buttons by
// their labels in it).
//
// The interface library calls the item-added and item-information hooks when it is built
// with its test hooks; Debian's build of it is not, so every labelled widget is drawn through
// a call that reports its item through NoteLastItem (noted_widgets.h, and the engine's own
// widgets: the game's buttons, menu items with icons, toolbar buttons), and NoteWindows
// reports every window shown, once a frame before the frame is rendered.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace vesk::app {

struct VisibleItem {
    std::string window;  // the readable name of the item's root window
    std::string label;   // the item's readable label
    ImRect rect;         // screen pixels, clipped to the window when it came from an added item
    ImRect windowRect;   // the root window's rectangle
    ImGuiID id = 0;
};

struct VisibleItemsState {
    std::vector<VisibleItem> current;   // the frame being drawn
    std::vector<VisibleItem> previous;  // the last complete frame
    int frame = -1;                     // the interface frame `current` belongs to
    ImGuiID lastId = 0;                 // the last added item
    ImRect lastRect;
    ImGuiID waitingId = 0;  // a label reported before its item was added; 0 for none
    std::string waitingLabel;
};
VisibleItemsState& VisibleItems();

// The hooks, with the interface library's arguments.
void ItemAddedHook(ImGuiContext* context, ImGuiID id, const ImRect& rect, const ImGuiLastItemData* item);
void ItemInfoHook(ImGuiContext* context, ImGuiID id, const char* label, ImGuiItemStatusFlags flags);
void LogHook(ImGuiContext* context, const char* format, ...);

// A label as a player reads it: cut before "###"; a label starting with "##" is the part
// after it, any other the part before its first "##"; spaces and tabs trimmed.
std::string ReadableLabel(std::string_view label);

// Reports the item just drawn with its label, as the library's hooks would.
void NoteLastItem(const char* label);
// Reports every window drawn this frame by its name and rectangle.
void NoteWindows();
// ImGui::BeginMenu that also reports the menu's own item (in its bar or its parent menu) by
// its label, whether the menu is open or not, so that tools can find and click it.
bool BeginNotedMenu(const char* label, bool enabled = true);
// Reports, just after a menu or combo opened its popup window, the item that opened it by
// its label, as its parent window's.
void NoteOpenerItem(const char* label);

// The item of that readable label in the last complete frame (the first one drawn), or null.
const VisibleItem* FindVisibleItem(std::string_view label);

}  // namespace vesk::app
