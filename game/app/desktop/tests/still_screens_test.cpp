// A screen the player leaves alone draws the same picture frame after frame, so the game can
// skip drawing it again and wait for the next event; a level in play keeps changing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/render_thread.h"
#include "engine/gpu/tests/recording_device.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/product_info.h"
#include "game/app/desktop/tests/pad_harness.h"
#include "game/app/desktop/tests/screen_harness.h"

namespace qz {
namespace {

using testing::ScreenHarness;

struct Case {
    const char* name;
    std::function<void(App&, ScreenHarness&)> arrange;
    double settleSeconds;
    bool still;
};

void Play(App& app, ScreenHarness& h) {
    app.StartLevel(1);
    h.Settle();
    app.navigator.Show(ScreenId(1));
    app.session.speed = 1;
    // The world ticks between frames as it does in the game's own frames.
    h.alsoDraw = [&app] { app.session.Advance(1.0 / 60); };
}

TEST(StillScreens, ALeftAloneScreenDrawsTheSamePictureEveryFrameAndALevelInPlayDoesNot) {
    vesk::testing::PrivateHome();
    RegisterGame();
    const Case cases[] = {
        {"the paused play screen",
         [](App& app, ScreenHarness& h) {
             Play(app, h);
             h.Settle(30);
             h.Frame({SDL_SCANCODE_ESCAPE});
         },
         2, true},
        {"the level map left alone", [](App& app, ScreenHarness&) { app.OpenLevelMap(1); }, LevelMapScreen::kRestSeconds + 1,
         true},
        {"Options over the title", [](App& app, ScreenHarness&) { app.navigator.Open(Panel::kOptions); }, 2, true},
        {"a lost level's result",
         [](App& app, ScreenHarness& h) {
             Play(app, h);
             app.session.world.Decide(2, "moves");
         },
         3, true},
        {"a level in play", [](App& app, ScreenHarness& h) { Play(app, h); }, 1, false},
    };
    for (const Case& c : cases) {
        App app;
        testing::PrepareApp(app);
        ScreenHarness h(app);
        c.arrange(app, h);
        h.Settle(int(c.settleSeconds * 60));
        vesk::DrawDataCopy shown;
        shown.CopyFrom(ImGui::GetDrawData());
        int same = 0;
        for (int i = 0; i < 60; ++i) {
            h.Frame();
            same += shown.SameAs(ImGui::GetDrawData());
        }
        if (c.still) {
            EXPECT_EQ(same, 60) << c.name;
        } else {
            EXPECT_LT(same, 60) << c.name;
        }
    }
}

// Start-up's loading frames are drawn only when their picture changes: the loading screen
// the frame draws again and again while the game's data is read is shown once.
TEST(StillScreens, ALoadingFrameThatWouldShowThePictureOnScreenIsNotDrawn) {
    vesk::testing::PrivateHome();
    RegisterGame();
    App app;
    ScreenHarness h(app);
    const auto journal = std::make_shared<std::vector<std::string>>();
    app.renderer.device =
        std::make_unique<vesk::gpu::testing::RecordingDevice>(journal, "Vulkan", vesk::gpu::Api::Vulkan, true);
    const auto presents = [&journal] { return std::count(journal->begin(), journal->end(), "Vulkan Present"); };
    struct Step {
        const char* what;
        std::function<void()> frame;
        bool drawn;
    };
    const Step steps[] = {
        {"the first loading frame", [&app] { app.LoadingFrame(0.05f, "Starting"); }, true},
        {"the same again", [&app] { app.LoadingFrame(0.05f, "Starting"); }, false},
        {"the loading screen", [&app] { app.LoadingScreen(); }, true},
        {"the loading screen again", [&app] { app.LoadingScreen(); }, false},
        {"and again", [&app] { app.LoadingScreen(); }, false},
        {"further on", [&app] { app.LoadingFrame(0.45f, "Loading the art"); }, true},
        {"the same text further on", [&app] { app.LoadingFrame(0.92f, "Loading the art"); }, true},
        {"start-up's own frame of the reading", [&app] { app.LoadingFrame(0.4f, "Reading the game's data"); }, true},
        // The same drawing over the loading screen's clear colour.
        {"the loading screen after it", [&app] { app.LoadingScreen(); }, true},
    };
    for (const Step& step : steps) {
        const auto before = presents();
        step.frame();
        EXPECT_EQ(presents() - before, step.drawn ? 1 : 0) << step.what;
    }
    app.renderer.device.reset();
}

}  // namespace
}  // namespace qz
