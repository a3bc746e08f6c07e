/*
 * Checks the loading screen's arithmetic with tables of inputs and results, then its drawing with
 * a recording device in place of a real one. The arithmetic covers where the footer starts, how
 * picture and logo are sized and placed, how the fade runs down and when the backdrop can be left
 * out. The last test plays loading and fade frames in order on one shared backdrop. It reads the
 * ImGui draw list and the device's journal to tell a pasted layer from a picture drawn afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/splash_screen.h"
#include "engine/app/tests/test_home.h"
#include "engine/app/tests/ui_context.h"
#include "engine/gpu/tests/recording_device.h"

namespace vesk::app {
namespace {

namespace fs = std::filesystem;

// A number is held between 0.5 and 1, so 0.3 gives 0.5 and 1.7 gives 1. A number written as text,
// a missing key, broken JSON and a missing file all give the default 0.8842593.
TEST(SplashFooter, ReadsTheNumberHeldToHalfAndWholeOrTheDefault) {
    struct Case {
        const char* text;  // null: no file
        float footerTop;
    };
    const Case cases[] = {
        {R"({"footerTop": 0.9})", 0.9f},       {R"({"footerTop": 0.3})", 0.5f},
        {R"({"footerTop": 1.7})", 1.0f},       {R"({"footerTop": "0.9"})", 0.8842593f},
        {R"({"footerTop": 1e300})", 1.0f},     {R"({"other": 0.7})", 0.8842593f},
        {R"({"footerTop": 0.9)", 0.8842593f},  {nullptr, 0.8842593f},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder of its own for each case, so the case without a file can't find one left by an
        // earlier case.
        const fs::path folder = testing::TestHome() / "splash" / std::to_string(n++);
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before it is read below.
        if (c.text != nullptr) std::ofstream(folder / "splash.json") << c.text;
        EXPECT_FLOAT_EQ(ReadSplashFooterTop(folder), c.footerTop) << (c.text ? c.text : "no file");
    }
}

TEST(SplashPicture, CoversOrFitsAsItsFooterSays) {
    struct Case {
        const char* what;
        int32_t width, height;
        float footerTop;
        bool framed;
        ImVec2 pos, size;
        bool bandsAboveAndBelow;
    };
    // The view is 1000 by 1000. A footer of 1 means cover: 2000 by 1000 already fills the height
    // at scale 1, and framing cuts only 200 on the left. The tall picture loses 400 of its 1000
    // overflow at the top. With a footer of 0.9 the scale is 1000 / 1600 = 0.625, so the height is
    // 562.5 and (1000 - 562.5) / 2 = 218.75 stays free above.
    const Case cases[] = {
        // Covered: 1000 across of overflow, three quarters of it cut on the left.
        {"wide, covering", 2000, 1000, 1, false, {-750, 0}, {2000, 1000}, false},
        {"wide, covering, framed", 2000, 1000, 1, true, {-200, 0}, {2000, 1000}, false},
        {"tall, covering", 1000, 2000, 1, false, {0, -400}, {1000, 2000}, false},
        // Fitted whole, centred, the bands above and below filled from its edge rows.
        {"with a footer band", 1600, 900, 0.9f, false, {0, 218.75f}, {1000, 562.5f}, true},
    };
    for (const Case& c : cases) {
        const SplashPlacement place =
            PlaceSplashPicture(c.width, c.height, c.footerTop, c.framed, ImVec2(0, 0), ImVec2(1000, 1000));
        EXPECT_FLOAT_EQ(place.pos.x, c.pos.x) << c.what;
        EXPECT_FLOAT_EQ(place.pos.y, c.pos.y) << c.what;
        EXPECT_FLOAT_EQ(place.size.x, c.size.x) << c.what;
        EXPECT_FLOAT_EQ(place.size.y, c.size.y) << c.what;
        EXPECT_EQ(place.bandsAboveAndBelow, c.bandsAboveAndBelow) << c.what;
        EXPECT_FALSE(place.bandsLeftAndRight) << c.what;
    }
}

// The smallest limit wins. At 1280x720 the height is 0.34 * 720 = 244.8 and the width twice that,
// 489.6. At 8000x8000 the same sum gives 5440, which the cap cuts to 1300; at scale 2 the cap is
// 2600, so the picture's own 1380 pixels decide.
TEST(SplashLogo, NeverWiderThan1300PointsOrItsOwnPixels) {
    struct Case {
        int32_t width, height;
        ImVec2 viewport;
        float scale;
        float drawnWidth;
    };
    const Case cases[] = {
        {1380, 690, {1280, 720}, 1, 489.6f},   // 0.34 of the height times the aspect
        {1380, 690, {8000, 8000}, 1, 1300},    // the 1300-point cap
        {1380, 690, {8000, 8000}, 2, 1380},    // never enlarged
        {1380, 690, {400, 4000}, 1, 300},      // three quarters of a narrow window
    };
    for (const Case& c : cases) {
        const ImVec2 size = SplashLogoSize(c.width, c.height, c.viewport, c.scale);
        EXPECT_FLOAT_EQ(size.x, c.drawnWidth) << c.viewport.x << "x" << c.viewport.y;
        // The logo is 1380 by 690, so its height stays half its width whichever limit applied.
        EXPECT_FLOAT_EQ(size.y, c.drawnWidth / 2) << c.viewport.x << "x" << c.viewport.y;
    }
}

// A click first lowers the time left to 0.5 at most, then the frame's time comes off: 1.2 becomes
// 0.4, while 0.3 just becomes 0.2. The result isn't held at zero, so the loop can end below it.
TEST(SplashFade, AClickCutsTheFadeAndItNeverComesBack) {
    EXPECT_FLOAT_EQ(FadeRemaining(1.2f, 0.1f, false), 1.1f);
    EXPECT_FLOAT_EQ(FadeRemaining(1.2f, 0.1f, true), 0.4f);
    EXPECT_FLOAT_EQ(FadeRemaining(0.3f, 0.1f, true), 0.2f);
    float remaining = 1.2f;
    for (int frame = 0; frame < 100; ++frame) remaining = FadeRemaining(remaining, 1.0f / 60, frame == 10);
    EXPECT_LT(remaining, 0);
}

// The backdrop is left out only where nothing of it could be seen: under a picture without
// see-through pixels drawn at full alpha.
TEST(SplashBackdrop, ShowsUnlessAnOpaquePictureAtFullAlphaHidesIt) {
    // Only its address matters here, as a texture handle that isn't null.
    int texture = 0;
    struct Case {
        bool picture, opaque;
        int alpha;
        bool shows;
    };
    const Case cases[] = {
        {true, true, 255, false}, {true, true, 254, true},  {true, true, 0, true},
        {true, false, 255, true}, {false, true, 255, true}, {false, false, 255, true},
    };
    for (const Case& c : cases) {
        SplashScreen splash;
        if (c.picture) {
            splash.texture = &texture;
            splash.width = 1920;
            splash.height = 1080;
        }
        splash.opaque = c.opaque;
        EXPECT_EQ(splash.BackdropShows(c.alpha), c.shows) << c.picture << c.opaque << " " << c.alpha;
    }
}

// Does nothing when called; its address is the mark by which the test finds paste commands in a
// draw list.
void PasteHere(const ImDrawList*, const ImDrawCmd*) {}

// With a backdrop the picture and the logo are drawn once into it and pasted: the loading
// frames after the first and the fade's frames at full alpha draw only what changes over
// them; below full alpha the fade draws the picture itself.
TEST(SplashLayer, ThePictureAndTheLogoAreDrawnOnceAndPastedWhileTheyStayTheSame) {
    testing::UiContext context(1440, 900);
    const auto journal = std::make_shared<std::vector<std::string>>();
    gpu::testing::RecordingDevice device(journal, "Vulkan", gpu::Api::Vulkan, true);
    device.makesTextures = true;
    device.pasteCallback = PasteHere;
    UiBackdrop backdrop;
    backdrop.HandOver(device);
    int picture = 0, logo = 0;
    SplashScreen splash;
    splash.texture = &picture;
    splash.width = 1920;
    splash.height = 1080;
    splash.opaque = true;
    splash.backdrop = &backdrop;
    const SplashLogoInfo logoInfo{&logo, 1380, 690};
    // The logo is shared state and points at a local variable here, so it is reset at the end of
    // the test.
    SplashLogo() = logoInfo;
    const auto drawLogo = [&](ImDrawList& list) {
        DrawLogo(&list, splash, logoInfo, ImGui::GetMainViewport(), 1, IM_COL32_WHITE);
    };
    // The returned function runs later in the loop, after this parameter is gone, so remaining is
    // captured by value. A captured copy is const, so left is the changeable one passed on.
    const auto fade = [&](float remaining) {
        return [&, remaining] {
            float left = remaining;
            splash.DrawFadeOut(left, 0, drawLogo);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> draw;
        bool pasted;
        int layerDrawings;  // the layer drawn into the backdrop so far
    };
    const Step steps[] = {
        {"the first loading frame", [&] { splash.Draw(0.05f, "Starting", 1); }, true, 1},
        {"a later loading frame", [&] { splash.Draw(0.45f, "Loading the art", 1); }, true, 1},
        {"the fade at full alpha, the logo over the picture", fade(1.2f), true, 1},
        {"the fade below full alpha", fade(0.5f), false, 1},
        {"the loading screen again", [&] { splash.Draw(0.92f, "Nearly there", 1); }, true, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ImGui::NewFrame();
        step.draw();
        ImGui::Render();
        // ImGui::Render has to finish the draw lists before the backdrop takes them over. The
        // foreground list can still be read afterwards, until the next NewFrame.
        backdrop.HandOver(device);
        backdrop.Render(device);
        const ImDrawList& foreground = *ImGui::GetForegroundDrawList();
        const bool pasted = std::any_of(foreground.CmdBuffer.begin(), foreground.CmdBuffer.end(),
                                        [](const ImDrawCmd& cmd) { return cmd.UserCallback == PasteHere; });
        EXPECT_EQ(pasted, step.pasted);
        // Drawn into the foreground list itself, the picture is a command of its own.
        const bool pictureDrawn = std::any_of(foreground.CmdBuffer.begin(), foreground.CmdBuffer.end(),
                                              [&](const ImDrawCmd& cmd) { return cmd.TextureId == &picture; });
        EXPECT_EQ(pictureDrawn, !step.pasted);
        // The journal is never cleared, so this is a running total. It stays at 1 through all five
        // steps: even after the half-faded frame the loading screen pastes the first layer again.
        EXPECT_EQ(std::count(journal->begin(), journal->end(), "Vulkan RenderUi"), step.layerDrawings);
    }
    SplashLogo() = SplashLogoInfo();
}

}  // namespace
}  // namespace vesk::app
