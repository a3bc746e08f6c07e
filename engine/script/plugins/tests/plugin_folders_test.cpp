/*
 * Checks that the texts name the series when there is a word for it and stay general when it's
 * empty.
 */
#include <gtest/gtest.h>

#include "engine/script/plugins/plugin_folders.h"

namespace vesk::app {
namespace {

TEST(GameTexts, NameTheSeriesWhenItHasAWord) {
    EXPECT_EQ(EveryGameText(""), "every game");
    EXPECT_EQ(AnyGameText(""), "any game");
    EXPECT_EQ(EveryGameText("Lune"), "every Lune game");
    EXPECT_EQ(AnyGameText("Lune"), "any Lune game");
}

}  // namespace
}  // namespace vesk::app
