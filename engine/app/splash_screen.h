#pragma once
// The loading screen: a full-window picture, the game's logo, a progress bar, a one-line
// status and a footer with the product's and the maker's names, drawn over everything in
// the interface's foreground list; and its fade-out over the first frames of the game.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "engine/app/ui_backdrop.h"

namespace vesk::app {

struct SplashScreen {
    ImTextureID texture = nullptr;  // the picture; null when none was loaded
    int32_t width = 0;              // the picture's size in pixels; 0 when none
    int32_t height = 0;
    float footerTop = 1;  // fraction of the picture's height where its footer band begins
    bool framed = false;  // a framed artwork carrying its own logo
    bool opaque = false;  // the picture has no pixel that shows what is under it
    // Where the picture's layer (the backdrop, the picture and the logo over it) is drawn
    // once and pasted into every frame while it stays the same, at full alpha; null: it is
    // drawn in every frame. On a software renderer the layer costs a pass over every pixel
    // of the window, a paste only a copy, so that the loading frames after the first and
    // the fade's first frames draw little more than the bar and the text.
    UiBackdrop* backdrop = nullptr;

    bool HasPicture() const { return width > 0 && height > 0 && texture != nullptr; }
    // Whether the plain backdrop under the picture can be seen when the picture is drawn
    // with this alpha (0 to 255): drawn over the whole window, an opaque picture at full
    // alpha hides it, and the software renderer is spared a layer of the window's pixels.
    bool BackdropShows(int alpha) const { return !HasPicture() || !opaque || alpha < 255; }
    // The whole screen: progress 0 to 1 (held there), status (may be empty or null).
    void Draw(float progress, const char* status, float scale) const;
    // The picture alone fading out over the last second of `remaining` (seconds, changed in
    // place); a click or typing cuts what is left to 0.4 s at most. `over` (may be empty)
    // draws what goes over the picture, at the same depth, into the list it is given.
    void DrawFadeOut(float& remaining, float dt, const std::function<void(ImDrawList&)>& over = {}) const;
    // The picture fitted into the rectangle (see PlaceSplashPicture) in the colour; reports
    // where the picture itself went.
    void DrawPicture(ImDrawList* list, ImVec2 pos, ImVec2 size, ImU32 colour, ImVec2* drawnPos, ImVec2* drawnSize) const;

private:
    // The list the picture's layer goes into at this alpha: the backdrop's at full alpha
    // when there is one that the device can paste, else `list` itself.
    ImDrawList* BeginLayer(ImDrawList& list, int alpha) const;
    // Pastes the layer over the whole window into `list` when it went to the backdrop.
    void EndLayer(ImDrawList& list, const ImDrawList* layer) const;
};

// The logo over the loading screen (filled by the game when it loads "logo.png").
struct SplashLogoInfo {
    ImTextureID texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
SplashLogoInfo& SplashLogo();

struct BrandingInfo {
    uint32_t background = 0x276369;  // 24-bit RGB, behind the picture
    uint32_t barTrack = 0x183E46;    // progress-bar track, status and footer pills
    uint32_t barFill = 0xDC8168;
    uint32_t textColour = 0xFFF8EC;
    std::string productName;  // overrides the product's name in the footer when not empty
    std::string maker = "Vesk Games";
    bool showProduct = true;  // the footer names the product with a trademark sign
};
BrandingInfo& Branding();

// Where a picture of w by h goes in a rectangle. footerTop 1 or more: it covers the
// rectangle, its overflow cut 0.75 from the left and 0.4 from the top (0.2 and 0.3 when
// framed). Below 1: it fits whole, centred, and the bands beside it are filled from its
// outermost texels.
struct SplashPlacement {
    ImVec2 pos;
    ImVec2 size;
    bool bandsAboveAndBelow = false;
    bool bandsLeftAndRight = false;
};
SplashPlacement PlaceSplashPicture(int32_t width, int32_t height, float footerTop, bool framed, ImVec2 pos, ImVec2 size);

// The logo's drawn size in a viewport: the least of 0.75 of its width, 1300 s, the logo's
// aspect times 0.34 of its height, and the logo's own width (never enlarged).
ImVec2 SplashLogoSize(int32_t width, int32_t height, ImVec2 viewport, float scale);

// One frame of the fade: remaining less dt, cut to 0.4 s at most when the player pressed
// a mouse button or typed.
float FadeRemaining(float remaining, float dt, bool playerInput);

// Draws the logo centred a quarter of the way down the viewport; nothing without a logo or
// over a framed picture.
void DrawLogo(ImDrawList* list, const SplashScreen& splash, const SplashLogoInfo& logo, const ImGuiViewport* viewport,
              float scale, ImU32 colour);

// "footerTop" of "splash.json" in the folder (loose or in a pack) held to 0.5 ... 1;
// 0.8842593 (row 955 of 1080) when the file or the number is missing or damaged.
float ReadSplashFooterTop(const std::filesystem::path& folder);
// The same for the file's text.
float SplashFooterTop(std::string_view text);

}  // namespace vesk::app
