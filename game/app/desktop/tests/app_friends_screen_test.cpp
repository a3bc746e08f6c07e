// The friends screen: the title's Friends button puts it in place of the title, with the
// title picture behind it and its own music, and the pad's back button, like Back, returns
// to the title.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/app/ui_style.h"
#include "engine/app/visible_items.h"
#include "engine/friends/client.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "game/app/desktop/tests/pad_harness.h"

namespace qz {
namespace {

// Drives the whole application frame by frame through the pad harness and checks the friends
// screen by the items the interface has drawn and by the application's own state. Each test opens
// the screen with friendsScreen.Open(), runs frames so that its items exist, then finds them by
// label and presses them with the pointer or the pad. The two derived fixtures set the screen up
// in their constructors: one on the join form, one with an identity saved to disk before the
// client starts. A lookup sees drawn items, so frames must run between a change and the lookup
// that checks it.
class FriendsScreen : public testing::PadHarness {};

TEST_F(FriendsScreen, ReplacesTheTitleAndThePadsBackButtonReturnsToIt) {
    Frame(2);
    // In these checks screen 0 is the title and screen 2 the friends screen.
    ASSERT_EQ(app->screen, 0);
    ASSERT_NE(vesk::app::FindVisibleItem("Options"), nullptr);

    app->friendsScreen.Open();  // the title's Friends button
    Frame(2);
    EXPECT_EQ(app->screen, 2);
    EXPECT_TRUE(app->friendsScreen.windowOpen);
    EXPECT_NE(vesk::app::FindVisibleItem("Back"), nullptr);
    EXPECT_EQ(vesk::app::FindVisibleItem("Options"), nullptr) << "the title's buttons are not drawn behind it";

    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(app->screen, 0);
    EXPECT_FALSE(app->friendsScreen.windowOpen);
    // The title needs a frame of its own to draw its buttons before one can be found.
    Frame();
    EXPECT_NE(vesk::app::FindVisibleItem("Options"), nullptr);
}

TEST_F(FriendsScreen, ItsBackButtonReturnsToTheTitleAndForgetsTheMessage) {
    app->friendsScreen.Open();
    // Set after Open, so it is the leaving and not the opening that has to clear it.
    app->friends.message = "Changed.";
    Frame(2);
    const vesk::app::VisibleItem* back = vesk::app::FindVisibleItem("Back");
    ASSERT_NE(back, nullptr);
    // A click takes three frames: the pointer arrives, the button goes down, the button comes up.
    // An interface button acts on the release over the item that was pressed, so the steps can't
    // be merged into one frame.
    mouse = back->rect.GetCenter();
    Frame();
    mouseDown = true;
    Frame();
    mouseDown = false;
    Frame();
    EXPECT_EQ(app->screen, 0);
    EXPECT_TRUE(app->friends.message.empty());
}

TEST_F(FriendsScreen, PlaysTheFriendsMusicOnlyToAPlayerWhoHadAFriendWhenItOpened) {
    for (const char* had : {"0", "1"}) {
        // Settings are kept as text: "0" must give the menu's music and "1" the friends' own.
        app->settings.values["hadFriend"] = had;
        app->friendsScreen.Open();
        Frame();
        EXPECT_EQ(app->sound.director.key, std::string(had) == "1" ? "friends" : "menu") << had;
        // Going back also gives the second round the same starting point, the title with its
        // music.
        Tap(SDL_CONTROLLER_BUTTON_B);
        EXPECT_EQ(app->sound.director.key, "title");
    }
}

// The join page on a screen 720 lines high, where its form is longer than the window: the
// service answers nothing, and the requests it is sent are counted.
class JoinPage : public FriendsScreen {
protected:
    // The display size is set before the screen opens, so its first layout is already the 720-line
    // one.
    JoinPage() {
        ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
        app->friends.StartWith(vesk::testing::PrivateHome() / "join-page", [this](const std::string&, const std::string& url,
                                                                                 const std::string&, const std::string&,
                                                                                 std::uint64_t) {
            // Other requests get the same empty reply but are not counted, so the count is of
            // attempts to make a player.
            if (url.ends_with("/v1/players")) ++joins;
            return vesk::friends::Reply{};
        });
        app->friendsScreen.Open();
    }
    // Writes the form's fields directly instead of typing. over13 is 1 for yes, 0 for no and -1
    // for not answered. The name, the initial and the agreement are the same each time, so the
    // three arguments alone decide whether Join is offered.
    void Fill(std::int32_t over13, bool parentAgrees, bool backIn) {
        FriendsForm& form = app->friendsScreen.form;
        form.over13 = over13;
        form.parentAgrees = parentAgrees;
        form.backIn = backIn;
        std::snprintf(form.firstName.data(), form.firstName.size(), "%s", "Robin");
        std::snprintf(form.initial.data(), form.initial.size(), "%s", "T");
        form.readAndAgrees = true;
        Frame(3);
    }
    // Atomic because the test polls it while the client may be sending the request on another
    // thread.
    std::atomic<int> joins{0};
};

TEST_F(JoinPage, ItsJoinButtonStandsBesideBackWhateverTheFormsLength) {
    struct Case {
        const char* what;
        std::int32_t over13;
        bool parentAgrees, backIn, join;
    };
    // Join is expected for 13 or over, or for under 13 with a parent's agreement. The last row has
    // the same age answer as the first, so backIn alone takes the button away.
    const Case cases[] = {
        {"13 or over", 1, false, false, true},
        {"under 13, a parent agreed", 0, true, false, true},
        {"under 13, no parent yet", 0, false, false, false},
        {"the age not answered", -1, false, false, false},
        {"getting back in", 1, false, true, false},
    };
    for (const Case& c : cases) {
        Fill(c.over13, c.parentAgrees, c.backIn);
        const vesk::app::VisibleItem* back = vesk::app::FindVisibleItem("Back");
        const vesk::app::VisibleItem* join = vesk::app::FindVisibleItem("Join");
        ASSERT_NE(back, nullptr) << c.what;
        ASSERT_EQ(join != nullptr, c.join) << c.what;
        if (join == nullptr) continue;
        // 720 is the display's height: a button pushed down by a long form would end below it.
        EXPECT_LE(join->rect.Max.y, 720) << c.what;
        EXPECT_FLOAT_EQ(join->rect.Min.y, back->rect.Min.y) << c.what;
        EXPECT_LT(join->rect.Max.x, back->rect.Min.x) << c.what;
        EXPECT_FLOAT_EQ(join->rect.GetHeight(), back->rect.GetHeight()) << c.what << ": cut off";
    }
    // Pressed, it asks the service to make the player.
    Fill(1, false, false);
    // Used without a null check because the first case above found Join with these same arguments.
    mouse = vesk::app::FindVisibleItem("Join")->rect.GetCenter();
    Frame();
    mouseDown = true;
    Frame();
    mouseDown = false;
    Frame();
    // The request may arrive after the frame that pressed the button, so this waits up to 200
    // times 10 ms, two seconds, and stops at the first one counted.
    for (int i = 0; i < 200 && joins.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(joins.load(), 1);
}

// A player who has joined, on the You tab: the service answers nothing.
class YouTab : public FriendsScreen {
protected:
    YouTab() {
        const std::filesystem::path folder = vesk::testing::PrivateHome() / "you-tab";
        vesk::friends::Player player;
        player.token = "token";
        player.pid = "p1";
        player.display = "Robin T.";
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function and
        // can't be used in a constructor.
        EXPECT_TRUE(vesk::friends::Client::SaveIdentity(folder, player));
        app->friends.StartWith(folder, [](const std::string&, const std::string&, const std::string&,
                                          const std::string&, std::uint64_t) { return vesk::friends::Reply{}; });
        // Set by hand, since the empty replies can't bring a code.
        app->friends.service.linkCode = "KT4P9Q";
        app->friendsScreen.Open();
        Frame(4);
        Click("You");
    }
    // Presses the item with the label. A missing item ends only this function, not the test that
    // called it; the last frame draws what the click changed.
    void Click(const char* label) {
        const vesk::app::VisibleItem* item = vesk::app::FindVisibleItem(label);
        ASSERT_NE(item, nullptr) << label;
        mouse = item->rect.GetCenter();
        Frame();
        mouseDown = true;
        Frame();
        mouseDown = false;
        Frame(2);
    }
};

TEST_F(YouTab, ShowsTheNameAndTheLinkCodeInTheHeadingFont) {
    // A heading font twice the size of the interface's own.
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig config;
    // Twice the size makes the height check decisive: with an interface font of 13 the heading is
    // 26, and text drawn in the ordinary font would fall well short.
    config.SizePixels = 2 * ImGui::GetFont()->FontSize;
    ImFont* heading = io.Fonts->AddFontDefault(&config);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels builds the atlas with the new font, which must happen before a frame
    // draws with it; the pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    vesk::app::UiFonts.heading = heading;
    Frame(2);
    for (const char* text : {"Robin T.", "KT4P9Q"}) {
        const vesk::app::VisibleItem* item = vesk::app::FindVisibleItem(text);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_GE(item->rect.GetHeight(), heading->FontSize) << text;
    }
    // UiFonts is global while the font belongs to the interface's atlas, so the pointer must not
    // stay for later tests.
    vesk::app::UiFonts.heading = nullptr;
}

TEST_F(YouTab, ThePadsBClosesTheLeaveQuestionAndStaysOnTheScreen) {
    app->friendsScreen.form.openLeave = true;  // what its Leave Vesk Friends... button does
    Frame(3);  // the question measures itself, and shows
    ASSERT_NE(vesk::app::FindVisibleItem("Stay"), nullptr);
    Tap(SDL_CONTROLLER_BUTTON_B);
    Frame();
    EXPECT_EQ(vesk::app::FindVisibleItem("Stay"), nullptr) << "the question is still open";
    EXPECT_EQ(app->screen, 2) << "the friends screen was left";
    // Backing out of the question counts as staying: the identity is kept.
    EXPECT_TRUE(app->friends.Joined());
}

// The question's keyboard cancel is Escape, not the letter that stands at Escape's place in
// the interface library's own list of keys.
TEST_F(YouTab, EscapeClosesTheLeaveQuestionAndALetterDoesNot) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;  // as the platform layer maps it
    struct Case {
        const char* key;
        SDL_Scancode code;
        bool closes;
    };
    // K is chosen because its SDL scancode is 14, which is also Escape's position in the interface
    // library's key list. Code that took the list position for a scancode would close the question
    // on K.
    const Case cases[] = {{"K", SDL_SCANCODE_K, false}, {"Escape", SDL_SCANCODE_ESCAPE, true}};
    for (const Case& c : cases) {
        app->friendsScreen.form.openLeave = true;
        Frame(3);
        ASSERT_NE(vesk::app::FindVisibleItem("Stay"), nullptr) << c.key;
        io.KeysDown[c.code] = true;
        Frame();
        io.KeysDown[c.code] = false;
        Frame(2);
        EXPECT_EQ(vesk::app::FindVisibleItem("Stay") == nullptr, c.closes) << c.key;
        EXPECT_EQ(app->screen, 2) << c.key << ": the friends screen was left";
    }
}

}  // namespace
}  // namespace qz
