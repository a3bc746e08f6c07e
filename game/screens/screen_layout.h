#pragma once
// Where the full-screen screens put things: the title's 16:9 stage and its column of buttons,
// the picture that covers the whole work area, the pause menu's panel and the Options window's
// place beside the title's column. Plain arithmetic on interface pixels, kept apart from the
// drawing so that odd window shapes are easy to check.
#include <array>

namespace qz {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
};

// The main viewport's work area (the window below the menu bar), inside an interface frame.
Rect MainWorkArea();

// The title's layout in a 1920 by 1080 design frame: where the logo and the buttons go.
struct TitleDesign {
    std::array<float, 4> logo{80, 55, 690, 345};
    std::array<float, 4> buttons{100, 405, 600, 560};
};

// The largest 16:9 rectangle inside the work area, centred with its corner on whole pixels,
// and its design scale (its width over 1920).
struct Stage {
    Rect rect;
    float m = 1;
};
Stage TitleStage(Rect work);

// The 16:9 rectangle that covers the work area, centred on it, corner on whole pixels.
Rect CoverRect(Rect work);

// A picture of that size fitted inside the box keeping its shape, centred on the box: as wide
// as the box unless that makes it too tall, then as tall. A picture without a size is taken
// as one pixel square where it would divide.
Rect FitInside(Rect box, float pictureWidth, float pictureHeight);

// The title's achievements icon over its button (left, top, width, height) grown by `hover`
// (0 to 1, 3 % of the size on each side): a square 0.86 of the grown height, its left edge a
// third of its size into the button, centred vertically.
Rect AchievementsIcon(Rect button, float hover);

// How much of a progress bar's fill picture shows for a fraction 0 to 1: the fill starts
// inside the frame's rim and ends inside its far rim at 1.
float ProgressFillShare(float fraction);

// A design rectangle placed on the stage.
Rect OnStage(const Stage& stage, const std::array<float, 4>& design);

// The title's column of `count` buttons: the first button's place and size, and the gap.
struct ButtonColumn {
    float x = 0, y = 0, width = 0, height = 0, gap = 0;
};
ButtonColumn TitleButtons(const Stage& stage, const TitleDesign& design, int count);

// The pause menu's panel centred on the work area and its buttons' size and gap, for `count` buttons.
struct PausePanel {
    Rect panel;
    float scale = 1, buttonWidth = 0, buttonHeight = 0, gap = 0;
};
PausePanel PausePanelLayout(Rect work, int count);

// The Options window's centre x, `width` wide: the middle of the work area, or on the title
// screen the free space right of the title's column; never past the work area's right edge.
float OptionsCentreX(Rect work, float width, float scale, bool onTitle, const TitleDesign& design);

}  // namespace qz
