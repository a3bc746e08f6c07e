/*
 * Pins the script reference that GameScriptApi() returns and the guide texts that GameGuideTexts()
 * returns. Entries are read by position, so order is under test as much as wording: a helper or
 * event added in the middle shifts the expected rows below it. One test walks the whole item list,
 * a second looks closely at the three helpers, and a third has two threads race for the list. The
 * last reads guide texts at fixed slots.
 */
#include "game/core/script_surface.h"

#include <gtest/gtest.h>

#include <thread>

namespace qz {
namespace {

using vesk::api::Kind;

TEST(GameScriptApi, ListsTheHelpersThenTheEventsWithTheirSignatures) {
    struct Case {
        Kind kind;
        const char* signature;
    };
    const Case cases[] = {
        {Kind::Function, "qz.score() -> number"},
        {Kind::Function, "qz.board() -> rows"},
        {Kind::Function, "qz.line(cells) -> result"},
        {Kind::Event, "start(level)"},
        {Kind::Event, "pick(x, y, colour, line length, glass smashed)"},
        {Kind::Event, "swap(x1, y1, x2, y2)"},
        {Kind::Event, "line(length, colour, points)"},
        {Kind::Event, "blast(rows, glorbits, x, y)"},
        {Kind::Event, "run(length, colour, points)"},
        {Kind::Event, "combo(combo)"},
        {Kind::Event, "collected(colour, left)"},
        {Kind::Event, "rock(x, y)"},
        {Kind::Event, "bomb(x, y)"},
        {Kind::Event, "second(seconds left)"},
        {Kind::Event, "decided(\"won\" or \"lost\", why (\"moves\", \"time\", \"collect\", \"bomb\"), score)"},
        {Kind::Event, "result(\"won\" or \"lost\", score, stars)"},
    };
    const std::vector<vesk::api::Item>& items = GameScriptApi();
    // Stops the test on a count mismatch, since the loop below uses one index for both lists and
    // would run past the cases if there were more items.
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind, cases[i].kind) << i;
        EXPECT_EQ(vesk::api::Signature(items[i]), cases[i].signature) << i;
        EXPECT_FALSE(items[i].description.empty()) << i;
        // The helpers are Luau that the prelude runs; each ends its code with a line break.
        if (items[i].kind == Kind::Function) {
            // A backward search that may start no later than position 0 can only match a prefix,
            // so 0 means the code opens with the helper's own name, as in "qz.score = function(".
            EXPECT_EQ(items[i].code.rfind(items[i].name + " = function(", 0), 0u) << items[i].code;
            EXPECT_EQ(items[i].code.back(), '\n');
        }
    }
}

TEST(GameScriptApi, HelpersCallTheGameCommandsAndDescribeTheirArguments) {
    const std::vector<vesk::api::Item>& items = GameScriptApi();
    EXPECT_EQ(items[0].code, "qz.score = function() return qz.info.game().score end\n");
    EXPECT_EQ(items[1].code, "qz.board = function() return qz.info.game().board end\n");
    // The helper takes its argument by position but hands it to the command as a named field,
    // hence cells = cells.
    EXPECT_EQ(items[2].code, "qz.line = function(cells) return qz.game.line{cells = cells} end\n");
    ASSERT_EQ(items[2].parameters.size(), 1u);
    EXPECT_TRUE(items[2].parameters[0].required);
    EXPECT_EQ(items[2].parameters[0].type, "string");
    EXPECT_EQ(items[2].parameters[0].description, "\"x,y x,y x,y\"");
    EXPECT_EQ(items[1].results[0].type, "table");
}

TEST(GameScriptApi, IsBuiltOnceEvenWhenTwoThreadsAskFirst) {
    // Each thread writes its own slot, so the two need no lock, and both joins come before the
    // slots are read.
    const std::vector<vesk::api::Item>* seen[2] = {};
    std::thread a([&] { seen[0] = &GameScriptApi(); });
    std::thread b([&] { seen[1] = &GameScriptApi(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &GameScriptApi());
}

TEST(GameGuideTexts, FillTheSpotsTheGameWritesAndLeaveTheOthersOut) {
    const GuideTexts& texts = GameGuideTexts();
    for (std::size_t empty : {1u, 3u, 7u}) EXPECT_TRUE(texts[empty].empty()) << empty;
    EXPECT_EQ(texts[5],
              "The board is 7 cells across (x 0 to 6) and 9 down (y 0 to 8, the top row 0). The game runs in ticks, "
              "30 a second at normal speed (`game.speed` doubles or quadruples it, or pauses).\n\n");
    EXPECT_EQ(texts[9], "Ask about the game, or for something to be done (\"find me a line of five\").");
    EXPECT_EQ(texts[11], "*Uses only VESK's own commands and helpers.*\n\n");
    // The access rows are rows of the reference's two-column table.
    EXPECT_EQ(texts[8].rfind("| Play | ", 0), 0u);
    // Slot 0 has to show the line command in both spellings, with a dot and with an underscore;
    // find gives npos when a text is absent.
    EXPECT_NE(texts[0].find("game.line cells=\"0,8 1,8 2,8\""), std::string::npos);
    EXPECT_NE(texts[0].find("`game_line`"), std::string::npos);
}

}  // namespace
}  // namespace qz
