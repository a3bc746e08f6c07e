// Every way between the screens as the player takes it: from a screen with some windows open,
// a button pressed by its label, and then the screen shown, the windows still open and the
// music's scene. A change that drops one of a move's side effects shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/visible_items.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/product_info.h"
#include "game/app/desktop/tests/pad_harness.h"
#include "game/app/desktop/tests/screen_harness.h"

namespace qz {
namespace {

using testing::ScreenHarness;

// Where a case starts.
enum class From { kTitle, kPlay, kPause, kPauseOptions, kPauseOptionsBackdrop, kWon, kTitleOptions };

// The windows open over the screen, as the player sees them.
struct Open {
    bool pause = false, options = false, joypad = false, about = false, result = false;
    bool operator==(const Open&) const = default;
};

Open OpenNow(const App& app) {
    return {app.pauseMenuOpen, app.optionsOpen, app.joypadOpen, app.aboutOpen, app.play.result.resultShown};
}

std::string Describe(const Open& o) {
    std::string text;
    for (const auto& [on, name] : {std::pair{o.pause, "pause "}, std::pair{o.options, "options "},
                                   std::pair{o.joypad, "joypad "}, std::pair{o.about, "about "},
                                   std::pair{o.result, "result "}}) {
        if (on) text += name;
    }
    return text.empty() ? "nothing" : text;
}

// Presses the item of that label as the player would, with the mouse.
bool Press(ScreenHarness& h, const std::string& label) {
    const vesk::app::VisibleItem* item = vesk::app::FindVisibleItem(label);
    if (item == nullptr) return false;
    h.Click(item->rect.GetCenter());
    h.Settle();
    return true;
}

void Arrange(App& app, ScreenHarness& h, From from) {
    if (from != From::kTitle && from != From::kTitleOptions) {
        app.StartLevel(1);
        h.Settle(2);
    }
    const bool pauseOptions = from == From::kPauseOptions || from == From::kPauseOptionsBackdrop;
    if (from == From::kPause || pauseOptions) {
        app.OpenPauseMenu();
        h.Settle(2);
    }
    if (pauseOptions) ASSERT_TRUE(Press(h, "Options"));
    if (from == From::kPauseOptionsBackdrop) {
        // The dim backdrop beside the Options window, near the screen's corner.
        h.Click(ImVec2(8, ImGui::GetIO().DisplaySize.y - 8));
        h.Settle();
    }
    if (from == From::kTitleOptions) {
        h.Settle(2);
        ASSERT_TRUE(Press(h, "Options"));
    }
    if (from == From::kWon) {
        app.session.world.outcome = 1;
        app.FinishLevel();
        h.Settle(120);  // the result's buttons come a moment after the level ends
    }
    h.Settle(2);
}

class ScreenChangesTest : public ::testing::Test {
protected:
    ScreenChangesTest() {
        vesk::testing::PrivateHome();
        RegisterGame();
    }
};

TEST_F(ScreenChangesTest, EachButtonTakesThePlayerWhereItSaysAndClosesWhatBelongedToTheScreenLeft) {
    const std::string about = std::string("About ") + vesk::ProductInfo::Current().title;
    struct Case {
        const char* name;
        From from;
        std::string label;
        std::uint8_t screen;
        Open open;
        const char* music;
    };
    const Case cases[] = {
        {"the title's Play opens the map", From::kTitle, "Play", 4, {}, "menu"},
        {"the title's Achievements", From::kTitle, "Achievements", 3, {}, "menu"},
        {"the title's Join Friends", From::kTitle, "Join Friends", 2, {}, "menu"},
        {"the title's Options opens over it", From::kTitle, "Options", 0, {.options = true}, "title"},
        {"Options' Joypad settings opens beside it", From::kTitleOptions, "Joypad settings...", 0,
         {.options = true, .joypad = true}, "title"},
        {"Options' About opens beside it", From::kTitleOptions, about, 0, {.options = true, .about = true}, "title"},
        {"Options' Done closes it", From::kTitleOptions, "Done", 0, {}, "title"},
        {"the title's Options again closes it", From::kTitleOptions, "Options", 0, {}, "title"},
        {"the title's Play closes Options", From::kTitleOptions, "Play", 4, {}, "menu"},
        {"the pause menu's Carry on", From::kPause, "Carry on", 1, {}, "game"},
        {"the pause menu's Start again", From::kPause, "Start again", 1, {}, "game"},
        {"the pause menu's Options", From::kPause, "Options", 1, {.pause = true, .options = true}, "game"},
        {"the pause menu's Map", From::kPause, "Map", 4, {}, "menu"},
        {"the pause menu's Title screen", From::kPause, "Title screen", 0, {}, "title"},
        {"Options' Done over the pause menu", From::kPauseOptions, "Done", 1, {.pause = true}, "game"},
        {"the pause menu stays under Options when its backdrop is clicked", From::kPauseOptionsBackdrop, "Options", 1,
         {.pause = true, .options = true}, "game"},
        {"the result's Map", From::kWon, "Map", 4, {}, "menu"},
        {"the result's Next level", From::kWon, "Next level", 1, {}, "game"},
        {"the result's Again", From::kWon, "Again", 1, {}, "game"},
    };
    for (const Case& c : cases) {
        App app;
        testing::PrepareApp(app);
        ScreenHarness h(app);
        Arrange(app, h, c.from);
        ASSERT_TRUE(Press(h, c.label)) << c.name << ": no item labelled " << c.label;
        EXPECT_EQ(app.screen, c.screen) << c.name;
        EXPECT_EQ(Describe(OpenNow(app)), Describe(c.open)) << c.name;
        EXPECT_STREQ(app.MusicScene(), c.music) << c.name;
    }
}

// Back on each screen that has one goes to the title, whatever was open before.
TEST_F(ScreenChangesTest, BackGoesToTheTitle) {
    struct Case {
        const char* name;
        std::string open;  // the title's button that opens the screen
        std::uint8_t screen;
    };
    const Case cases[] = {
        {"the map", "Play", 4},
        {"the achievements", "Achievements", 3},
        {"the friends screen", "Join Friends", 2},
    };
    for (const Case& c : cases) {
        App app;
        testing::PrepareApp(app);
        ScreenHarness h(app);
        h.Settle(2);
        ASSERT_TRUE(Press(h, c.open)) << c.name;
        h.Settle(2);
        ASSERT_EQ(app.screen, c.screen) << c.name;
        ASSERT_TRUE(Press(h, "Back")) << c.name;
        EXPECT_EQ(app.screen, 0) << c.name;
        EXPECT_EQ(Describe(OpenNow(app)), "nothing") << c.name;
        EXPECT_STREQ(app.MusicScene(), "title") << c.name;
    }
}

}  // namespace
}  // namespace qz
