// Players' letter discs: the colour follows the name, the letter is its first, capitalised.
#include <gtest/gtest.h>

#include "game/screens/player_pictures.h"

namespace qz {
namespace {

TEST(PlayerPictures, TheDiscFollowsTheName) {
    EXPECT_EQ(DiscColourIndex("Ann B"), DiscColourIndex("Ann B"));
    EXPECT_LT(DiscColourIndex("anything"), 6u);
    EXPECT_EQ(DiscColourIndex(""), 2166136261u % 6);  // the hash's starting value alone
    const struct {
        const char* name;
        const char* letter;
    } cases[] = {{"ann", "A"}, {"Bo", "B"}, {"", "?"}, {"9lives", "9"}};
    for (const auto& c : cases) EXPECT_EQ(DiscLetter(c.name), c.letter) << c.name;
}

}  // namespace
}  // namespace qz
