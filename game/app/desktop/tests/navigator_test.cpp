// The navigator on its own: a screen change runs the left screen's leave and the target's
// enter in the same call and closes the windows over the screen left; the Options buttons;
// and the one answer to whether anything covers play.
#include "game/app/desktop/navigator.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace {

// A navigator that writes down each hook it runs, with a result, an Updates window and a
// modal popup of its own.
struct Recorded {
    Navigator navigator;
    std::string calls;
    bool result = false, updates = false, modal = false;

    Recorded() {
        for (std::size_t i = 0; i < kScreenCount; ++i) {
            const std::string n = std::to_string(i);
            navigator.hooks[i].enter = [this, n] { calls += "enter" + n + " "; };
            navigator.hooks[i].leave = [this, n] { calls += "leave" + n + " "; };
        }
        navigator.others.resultShown = [this] { return result; };
        navigator.others.updatesOpen = [this] { return updates; };
        navigator.others.closeUpdates = [this] { updates = false; };
        navigator.others.modalOpen = [this] { return modal; };
        navigator.others.leaveAny = [this] { calls += "any "; };
    }
};

TEST(Navigator, AScreenChangeLeavesEntersAndClosesWhatWasOver) {
    struct Case {
        const char* name;
        ScreenId from, to;
        std::string calls;  // after the change to `from`
        bool panelsKept;
    };
    const Case cases[] = {
        {"title to play", ScreenId::kTitle, ScreenId::kPlay, "leave0 any enter1 ", false},
        {"play to the map", ScreenId::kPlay, ScreenId::kLevelMap, "leave1 any enter4 ", false},
        {"the screen shown again changes nothing", ScreenId::kTitle, ScreenId::kTitle, "", true},
    };
    for (const Case& c : cases) {
        Recorded r;
        r.navigator.Show(c.from);
        r.navigator.Open(Panel::kOptions);
        r.navigator.Open(Panel::kAbout);
        r.updates = true;
        r.calls.clear();
        r.navigator.Show(c.to);
        EXPECT_EQ(r.calls, c.calls) << c.name;
        EXPECT_EQ(r.navigator.Screen(), std::uint8_t(c.to)) << c.name;
        EXPECT_EQ(r.navigator.IsOpen(Panel::kOptions), c.panelsKept) << c.name;
        EXPECT_EQ(r.navigator.IsOpen(Panel::kAbout), c.panelsKept) << c.name;
        EXPECT_EQ(r.updates, c.panelsKept) << c.name;
    }
}

TEST(Navigator, TheOptionsButtonsOpenOptionsOrCloseItsFamily) {
    struct Case {
        const char* name;
        bool options, joypad, updates;
        bool optionsAfter;
    };
    const Case cases[] = {
        {"nothing open: Options opens", false, false, false, true},
        {"Options open: it closes", true, false, false, false},
        {"Options and Joypad open: both close", true, true, false, false},
        {"the Updates window open: it closes, Options stays shut", false, false, true, false},
    };
    for (const Case& c : cases) {
        Recorded r;
        if (c.options) r.navigator.Open(Panel::kOptions);
        if (c.joypad) r.navigator.Open(Panel::kJoypad);
        r.updates = c.updates;
        r.navigator.ToggleOptions();
        EXPECT_EQ(r.navigator.IsOpen(Panel::kOptions), c.optionsAfter) << c.name;
        EXPECT_FALSE(r.navigator.IsOpen(Panel::kJoypad)) << c.name;
        EXPECT_FALSE(r.updates) << c.name;
    }
}

// The pause menu's Options button opens Options and never closes it: Options may lie over the
// button.
TEST(Navigator, ThePauseMenusOptionsButtonOnlyOpens) {
    for (const bool open : {false, true}) {
        Recorded r;
        if (open) r.navigator.Open(Panel::kOptions);
        r.navigator.ShowOptions();
        EXPECT_TRUE(r.navigator.IsOpen(Panel::kOptions)) << (open ? "open before" : "shut before");
    }
}

TEST(Navigator, PlayIsCoveredByAnotherScreenOrAnythingOverIt) {
    struct Case {
        const char* name;
        ScreenId screen;
        Panel panel;  // opened when `open` is set
        bool open, result, updates, modal;
        bool covered;
    };
    const Case cases[] = {
        {"play with nothing over it", ScreenId::kPlay, Panel::kPause, false, false, false, false, false},
        {"another screen", ScreenId::kTitle, Panel::kPause, false, false, false, false, true},
        {"the pause menu", ScreenId::kPlay, Panel::kPause, true, false, false, false, true},
        {"Options", ScreenId::kPlay, Panel::kOptions, true, false, false, false, true},
        {"Joypad settings", ScreenId::kPlay, Panel::kJoypad, true, false, false, false, true},
        {"About", ScreenId::kPlay, Panel::kAbout, true, false, false, false, true},
        {"the level result", ScreenId::kPlay, Panel::kPause, false, true, false, false, true},
        {"the Updates window", ScreenId::kPlay, Panel::kPause, false, false, true, false, true},
        {"a modal popup", ScreenId::kPlay, Panel::kPause, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        Recorded r;
        r.navigator.Show(c.screen);
        if (c.open) r.navigator.Open(c.panel);
        r.result = c.result;
        r.updates = c.updates;
        r.modal = c.modal;
        EXPECT_EQ(r.navigator.PlayIsCovered(), c.covered) << c.name;
    }
}

}  // namespace
}  // namespace qz
