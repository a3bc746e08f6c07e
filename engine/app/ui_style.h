#pragma once
// The interface's fonts and theme, set at start and whenever the display scale or the
// system theme changes.
#include <cstdint>
#include <string>

#include <imgui.h>

namespace vesk::app {

struct UiFontsState {
    float size = 16;             // the interface font size in pixels
    ImFont* heading = nullptr;   // headings; null: the current font
    ImFont* mono = nullptr;      // monospace for the script tools
    ImFont* text = nullptr;      // the game's text font
    bool hasIcons = false;       // icon glyphs merged into the main font
};
extern UiFontsState UiFonts;

struct UiThemeState {
    bool dark = false;
    uint32_t accent = IM_COL32(0, 120, 212, 255);
    int lastTitleBar = -1;  // -1 not yet set, 0 light, 1 dark
};
extern UiThemeState UiTheme;

// Rebuilds the font atlas; `dataRoot` is the game's data folder (may be empty).
void LoadFonts(const std::string& dataRoot);
// theme: 0 the system's, 1 light, 2 dark.
void ApplyTheme(int theme, void* nativeWindow, float scale);

}  // namespace vesk::app
