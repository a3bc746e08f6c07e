#pragma once
// Small drawing helpers used by every window, and opening web addresses and local pages
// in the browser.
#include <filesystem>
#include <string>
#include <vector>

#include <imgui.h>

namespace vesk::app {

// A tooltip for the last item when it is hovered, also when disabled; cut to a short text's bound.
void TooltipOnHover(const char* text);
// A square toolbar button showing the icon label (when icons are loaded) or else the
// text label; true when pressed.
bool IconButton(const char* id, const char* iconLabel, const char* textLabel, const char* tooltip, bool enabled);
// A thin vertical line between groups of toolbar buttons.
void ToolbarSeparator();
// A heading in the heading font, 1.2 times the text size, in the colour.
void Heading(const char* text, ImVec4 colour);
// The label after enough spaces to leave `width` pixels (and the inner spacing) free.
std::string PadForIcon(const std::string& label, float width);
// A menu item with its rule's icon drawn before it; true when chosen.
bool MenuItemWithIcon(const char* label, const char* shortcut, bool selected, bool enabled);

// "file:///..." for a path: made absolute, every byte but letters, digits and "-./:_~"
// written as "%XX".
std::string FileUrl(const std::filesystem::path& path);
// The command that opens the address in the browser ("xdg-open" and the address); empty
// for any address that is not http, https or file.
std::vector<std::string> UrlOpenCommand(const std::string& url);
// Opens the address in the default browser; false when refused or not started.
bool OpenUrl(const std::string& url);

}  // namespace vesk::app
