/*
 * Turns a theme setting into the live ImGui style. ApplyTheme drives the rest: it settles dark or
 * light, derives the accent from that, builds a complete style at scale 1, scales it and puts it
 * in place of the library's current one. The helpers it calls for this work from their arguments
 * alone, while ApplyTheme writes the outcome to UiTheme.
 */
#include <cstring>

#include "engine/app/ui_style.h"
#include "engine/foundation/product_info.h"

namespace vesk::app {

UiThemeState UiTheme;

namespace {

// The accent the desktop gives: this platform has none to read, so the default blue.
const ImVec4 kDefaultAccent(0.0f, 120.0f / 255.0f, 212.0f / 255.0f, 1.0f);

// Level runs from 0 to 255, as in a byte colour.
ImVec4 Grey(int level, float alpha = 1) {
    const float v = static_cast<float>(level) / 255.0f;
    return ImVec4(v, v, v, alpha);
}

ImVec4 WithAlpha(ImVec4 colour, float alpha) {
    colour.w = alpha;
    return colour;
}

void Set(ImGuiStyle& style, std::initializer_list<ImGuiCol_> which, ImVec4 colour) {
    for (ImGuiCol_ col : which) style.Colors[col] = colour;
}

}  // namespace

bool ThemeIsDark(int theme, const char* gtkTheme) {
    if (theme == 2) return true;
    if (theme == 1) return false;
    if (!gtkTheme) return false;
    const size_t n = std::strlen(gtkTheme);
    // For "Adwaita:dark", 12 characters, the comparison starts at index 7. The length test comes
    // first, as a shorter name would put the pointer before the string. Case matters.
    return n >= 5 && std::strcmp(gtkTheme + n - 5, ":dark") == 0;
}

ImVec4 AccentFor(ImVec4 system, bool dark) {
    // Dark moves a channel a quarter of the way to white, light takes a tenth off. The default
    // green of 0.47 becomes about 0.60 or 0.42, and neither leaves the range 0 to 1.
    auto channel = [dark](float c) { return dark ? c + (1 - c) * 0.25f : c * 0.9f; };
    return ImVec4(channel(system.x), channel(system.y), channel(system.z), 1.0f);
}

ImGuiStyle ThemeStyle(bool dark, ImVec4 accent) {
    ImGuiStyle style;
    // The library's palette goes in first, so a colour not set below still suits the theme.
    if (dark) {
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    style.WindowPadding = ImVec2(10, 10);
    style.WindowRounding = 8;
    style.WindowBorderSize = 1;
    style.WindowTitleAlign = ImVec2(0, 0.5f);
    // Takes the collapse button out of the title bar.
    style.WindowMenuButtonPosition = ImGuiDir_None;
    style.ChildBorderSize = 1;
    style.PopupRounding = 8;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(10, 5);
    style.FrameRounding = 4;
    style.FrameBorderSize = 1;
    style.ItemSpacing = ImVec2(8, 6);
    style.ItemInnerSpacing = ImVec2(6, 4);
    style.ScrollbarSize = 12;
    style.ScrollbarRounding = 6;
    style.GrabMinSize = 12;
    style.GrabRounding = 4;
    style.TabRounding = 4;
    style.TabBorderSize = 0;

    // Each pair below reads dark level first, then light level.
    const auto g = [dark](int darkLevel, int lightLevel, float alpha = 1) {
        return Grey(dark ? darkLevel : lightLevel, alpha);
    };
    Set(style, {ImGuiCol_Text}, g(255, 26));
    Set(style, {ImGuiCol_TextDisabled}, g(138, 154));
    Set(style, {ImGuiCol_WindowBg}, g(39, 249));
    // Alpha 0 lets the parent window's background show through.
    Set(style, {ImGuiCol_ChildBg}, g(39, 249, 0));
    Set(style, {ImGuiCol_PopupBg}, g(44, 252));
    Set(style, {ImGuiCol_Border, ImGuiCol_Separator}, g(58, 218));
    Set(style, {ImGuiCol_BorderShadow, ImGuiCol_ScrollbarBg, ImGuiCol_ResizeGrip}, Grey(0, 0));
    Set(style, {ImGuiCol_FrameBg, ImGuiCol_Button}, g(45, 255));
    Set(style, {ImGuiCol_FrameBgHovered, ImGuiCol_ButtonHovered, ImGuiCol_HeaderHovered, ImGuiCol_TabHovered},
        g(53, 240));
    Set(style, {ImGuiCol_FrameBgActive, ImGuiCol_ButtonActive}, g(41, 232));
    Set(style,
        {ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed, ImGuiCol_MenuBarBg, ImGuiCol_Tab,
         ImGuiCol_TabUnfocused},
        g(32, 243));
    // The same grey as WindowBg, so the active tab runs into the window below it.
    Set(style, {ImGuiCol_TabActive, ImGuiCol_TabUnfocusedActive}, g(39, 249));
    Set(style, {ImGuiCol_ScrollbarGrab}, g(90, 189));
    Set(style, {ImGuiCol_ScrollbarGrabHovered}, g(110, 168));
    Set(style, {ImGuiCol_ScrollbarGrabActive}, g(128, 148));
    Set(style,
        {ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_SliderGrabActive, ImGuiCol_SeparatorHovered,
         ImGuiCol_SeparatorActive, ImGuiCol_ResizeGripActive, ImGuiCol_DragDropTarget, ImGuiCol_NavHighlight},
        accent);
    // Translucent, so the accent mixes with the background under it; the active row is the
    // stronger of the two.
    Set(style, {ImGuiCol_Header}, WithAlpha(accent, dark ? 0.28f : 0.22f));
    Set(style, {ImGuiCol_HeaderActive}, WithAlpha(accent, dark ? 0.36f : 0.30f));
    Set(style, {ImGuiCol_ResizeGripHovered}, WithAlpha(accent, 0.6f));
    Set(style, {ImGuiCol_TextSelectedBg}, WithAlpha(accent, 0.4f));
    return style;
}

void ApplyTheme(int theme, void* nativeWindow, float scale) {
    UiTheme.dark = ThemeIsDark(theme, GetEnv("GTK_THEME"));
    const ImVec4 accent = AccentFor(kDefaultAccent, UiTheme.dark);
    UiTheme.accent = ImGui::ColorConvertFloat4ToU32(accent);
    ImGuiStyle style = ThemeStyle(UiTheme.dark, accent);
    // ScaleAllSizes multiplies the sizes in place, so it must start from a fresh style. At 1.5 a
    // padding of 10 becomes 15 however often the theme is applied; scaling the live style would
    // grow it each time.
    style.ScaleAllSizes(scale);
    ImGui::GetStyle() = style;
    // Scales the glyphs as they are drawn; the atlas is not rebuilt here.
    ImGui::GetIO().FontGlobalScale = scale;
    // The window manager draws the frame in the desktop's own theme here; the state is
    // kept so that a port that can colour the frame knows when it changed.
    if (nativeWindow) UiTheme.lastTitleBar = UiTheme.dark ? 1 : 0;
}

}  // namespace vesk::app
