// The friends screen: the title's Friends button puts it in place of the title, with the
// title picture behind it and its own music, and the pad's back button, like Back, returns
// to the title.
#include <gtest/gtest.h>

#include "engine/app/visible_items.h"
#include "game/app/desktop/tests/pad_harness.h"

namespace qz {
namespace {

class FriendsScreen : public testing::PadHarness {};

TEST_F(FriendsScreen, ReplacesTheTitleAndThePadsBackButtonReturnsToIt) {
    Frame(2);
    ASSERT_EQ(app->screen, 0);
    ASSERT_NE(vesk::app::FindVisibleItem("Options"), nullptr);

    app->OpenFriends();  // the title's Friends button
    Frame(2);
    EXPECT_EQ(app->screen, 2);
    EXPECT_TRUE(app->friendsWindowOpen);
    EXPECT_NE(vesk::app::FindVisibleItem("Back"), nullptr);
    EXPECT_EQ(vesk::app::FindVisibleItem("Options"), nullptr) << "the title's buttons are not drawn behind it";

    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(app->screen, 0);
    EXPECT_FALSE(app->friendsWindowOpen);
    Frame();
    EXPECT_NE(vesk::app::FindVisibleItem("Options"), nullptr);
}

TEST_F(FriendsScreen, ItsBackButtonReturnsToTheTitleAndForgetsTheMessage) {
    app->OpenFriends();
    app->friends.message = "Changed.";
    Frame(2);
    const vesk::app::VisibleItem* back = vesk::app::FindVisibleItem("Back");
    ASSERT_NE(back, nullptr);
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
        app->settings.values["hadFriend"] = had;
        app->OpenFriends();
        Frame();
        EXPECT_EQ(app->director.key, std::string(had) == "1" ? "friends" : "menu") << had;
        Tap(SDL_CONTROLLER_BUTTON_B);
        EXPECT_EQ(app->director.key, "title");
    }
}

}  // namespace
}  // namespace qz
