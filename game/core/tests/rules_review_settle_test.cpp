#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;

std::int32_t CountDying(const World& world) {
    std::int32_t dying = 0;
    for (const Piece& p : world.pieces) dying += world.Dying(p) > 0 ? 1 : 0;
    return dying;
}

// A logic level is won at the settle where every alive glorbit but the bombs shows one
// colour. That settle clears them only when fewer than 7 columns are moving and no glorbit
// vanished; the result follows on the 40th tick either way.
TEST(LogicWin, ClearsTheBoardOnlyWhenItIsStill) {
    // Tapping A (0,8) cycles A once, B (3,8) by the walks left and right, and A twice more
    // by the walks up and down its otherwise empty column: 2 and 3 both become 3.
    const std::vector<std::string> pair = {"#.#####", "#######", "#######", "#######", "#######",
                                           "#######", "#######", "#######", "2##3#B#"};
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool tap;           // tap A on a still board; else the win comes at the first settle
        bool vanishing;     // a glorbit vanishes in the winning settle
        std::int32_t dying; // glorbits cleared by the win
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"still board", pair, true, false, 2, {"pick", "logic", "decided", "explode"}},
        {"a glorbit vanishes", pair, true, true, 0, {"pick", "logic", "decided"}},
        {"every column moving",
         {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "#######", "2222222"},
         false,
         false,
         0,
         {"decided"}},
    };
    for (const Case& c : cases) {
        Level level = MakeLevel(c.rows);
        level.type = kLogic;
        World world;
        world.StartLevel(level, 1);
        if (c.tap) {
            ASSERT_TRUE(TickUntilStill(world)) << c.name;
            ASSERT_EQ(world.ending, 0) << c.name;
            if (c.vanishing) {
                // A cleared glorbit in its last tick, out of the walks' way.
                world.AddPiece(2, 1, 0, 0);
                world.SetDying(world.pieces.back(), 1);
            }
        }
        std::uint64_t cursor = world.eventSeq;
        if (c.tap)
            Play(world, {{0, 8}});
        else
            world.Tick();
        EXPECT_EQ(EventNames(world, cursor), c.events) << c.name;
        EXPECT_EQ(world.ending, 1) << c.name;
        EXPECT_EQ(world.why, "") << c.name;
        EXPECT_EQ(CountDying(world), c.dying) << c.name;
        const std::uint64_t decidedAt = world.tick;
        for (int i = 0; i < 38; ++i) world.Tick();
        EXPECT_EQ(world.outcome, 0) << c.name;
        world.Tick();
        EXPECT_EQ(world.outcome, 1) << c.name;
        EXPECT_EQ(world.tick, decidedAt + 39) << c.name;
        EXPECT_EQ(LastValues(world, "result").at(0), vesk::json::Value("won")) << c.name;
        // The bomb is never cleared, and a board the win did not clear keeps its glorbits.
        std::int32_t alive = 0;
        for (const Piece& p : world.pieces) alive += world.Dying(p) == 0 ? 1 : 0;
        EXPECT_EQ(alive, c.dying == 0 ? std::int32_t(c.rows == pair ? 3 : 7) : 1) << c.name;
    }
}

// A line sets the combo to 0; the run that its falling glorbits form raises it to 1, which
// adds 10 and emits "combo" with 1. The next release that clears nothing sets it to -1.
TEST(Combo, RunOfTheCascadeAfterALine) {
    World world = Started(MakeLevel({"#######", "#######", "#######", "#######", "#######", "565####",
                                     "232####", "131####", "313####"}));
    Play(world, {{0, 7}, {1, 8}, {2, 7}});
    EXPECT_EQ(world.combo, 0);
    EXPECT_EQ(world.score, 60);
    // The line's glorbits vanish, the columns fall one cell and row 8 reads 3 3 3; that run
    // vanishes in turn and the board is still well within 80 ticks.
    std::uint64_t cursor = world.eventSeq;
    for (int i = 0; i < 80; ++i) world.Tick();
    ASSERT_TRUE(fixture::Still(world));
    const auto names = EventNames(world, cursor);
    EXPECT_EQ(std::count(names.begin(), names.end(), "run"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "combo"), 1);
    EXPECT_EQ(LastValues(world, "run"), Values({3, 3, 30}));
    EXPECT_EQ(LastValues(world, "combo"), Values({1}));
    EXPECT_EQ(world.combo, 1);
    EXPECT_EQ(world.score, 60 + 30 + 10);

    Play(world, {{0, 8}});  // a line of one beeps and clears nothing
    EXPECT_EQ(world.combo, -1);
    EXPECT_EQ(world.score, 100);
}

}  // namespace
}  // namespace qz
