#pragma once
// The interface's fonts and theme, set at start and whenever the display scale or the
// system theme changes.
#include <cstdint>
#include <string>
#include <vector>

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

// Rebuilds the font atlas; `dataRoot` is the game's data folder (may be empty). Every font
// is read through the guard for outside files with the font cap and checked (CheckFont)
// before the interface library reads it; the sentences name the fonts left out.
std::vector<std::string> LoadFonts(const std::string& dataRoot);
// The path of a font file in the system's font folders, or empty when there is none.
std::string SystemFontPath(const std::string& fileName);
// Adds "<dataRoot>/<fileName>" (or the same name in a content pack) at the interface
// size; null when the data root is empty, the file is missing or empty, or it can't be
// read or fails the check (LoadFonts then says which).
ImFont* LoadDataFont(const std::string& dataRoot, const std::string& fileName);
// Merges the icon font into the font added last; false when the icons are missing.
bool MergeIconFont();
// The interface size for a menu font height and a line-height ratio: rounded, 12 to 32.
float FontSizeFor(float menuHeight, float ratio);

// theme: 0 the system's, 1 light, 2 dark.
void ApplyTheme(int theme, void* nativeWindow, float scale);
// Whether a theme setting means dark; for 0 the desktop's GTK_THEME value decides
// (dark when it ends in ":dark"; null or anything else is light).
bool ThemeIsDark(int theme, const char* gtkTheme);
// The accent colour for the interface: each channel c becomes c + (1 - c) * 0.25 when
// dark and c * 0.9 when light; alpha 1.
ImVec4 AccentFor(ImVec4 system, bool dark);
// The style of the theme at scale 1: sizes, roundings and colours.
ImGuiStyle ThemeStyle(bool dark, ImVec4 accent);

}  // namespace vesk::app
