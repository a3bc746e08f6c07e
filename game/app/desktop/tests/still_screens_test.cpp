// A screen the player leaves alone draws the same picture frame after frame, so the game can
// skip drawing it again and wait for the next event; a level in play keeps changing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/render_thread.h"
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

}  // namespace
}  // namespace qz
