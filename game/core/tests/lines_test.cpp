#include <gtest/gtest.h>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;

TEST(Line, ThreeOfAColourScoreAndExplode) {
    World world = Started(MakeLevel(kZigzag));
    std::uint64_t cursor = world.eventSeq;
    Play(world, {{0, 7}, {1, 6}, {2, 7}});
    EXPECT_EQ(EventNames(world, cursor), (std::vector<std::string>{"pick", "pick", "pick", "line", "explode"}));
    EXPECT_EQ(LastValues(world, "line"), Values({3, 1, 60}));
    EXPECT_EQ(LastValues(world, "pick"), Values({2, 7, 1, 3, false}));
    EXPECT_EQ(world.score, 60);
    EXPECT_EQ(world.combo, 0);
    EXPECT_EQ(world.movesUsed, 1);
    EXPECT_FALSE(world.pressed);
    EXPECT_TRUE(world.line.empty());
    for (auto [x, y] : {std::pair{0, 7}, {1, 6}, {2, 7}}) {
        EXPECT_EQ(world.CellAt(x, y).piece, 0u);
        EXPECT_EQ(world.CellAt(x, y).content, 1);  // kept while the glorbit dies
    }
    int dying = 0;
    for (const Piece& p : world.pieces)
        if (world.Dying(p) > 0) {
            ++dying;
            EXPECT_FALSE(p.marked);
        }
    EXPECT_EQ(dying, 3);
}

struct BlastCase {
    const char* name;
    std::vector<std::pair<int, int>> line;
    std::int32_t score;
    std::vector<vesk::json::Value> blast;
    std::vector<std::pair<int, int>> spared;  // cells whose glorbit stays alive
};

TEST(Line, LongLinesBlastOneOrThreeRows) {
    const std::vector<std::pair<int, int>> seven = {{0, 7}, {1, 6}, {2, 7}, {3, 6}, {4, 7}, {5, 6}, {6, 7}};
    std::vector<std::pair<int, int>> eight = seven;
    eight.push_back({5, 8});
    const BlastCase cases[] = {
        // The row of (6,7): only the three glorbits outside the line are counted.
        {"seven", seven, 7 * 10 * 2 + 3 * 10, Values({1, 3, 6, 7}), {{0, 8}, {0, 6}, {6, 8}}},
        // Rows 8, 7 and 9 (off the board) of (5,8); (5,7) straight above is not blown.
        {"eight", eight, 8 * 10 * 2 + 8 * 10, Values({3, 8, 5, 8}), {{5, 7}, {0, 6}, {6, 6}}},
    };
    for (const BlastCase& c : cases) {
        World world = Started(MakeLevel(kZigzag));
        std::string why;
        for (auto [x, y] : c.line) ASSERT_TRUE(world.QueueTouch(x, y, why));
        world.QueueRelease(c.line.back().first, c.line.back().second, why);
        std::uint64_t cursor = world.eventSeq;
        world.Tick();
        const auto names = EventNames(world, cursor);
        const std::vector<std::string> tail(names.end() - 3, names.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"blast", "line", "explode"})) << c.name;
        EXPECT_EQ(LastValues(world, "blast"), c.blast) << c.name;
        EXPECT_EQ(world.score, c.score) << c.name;
        for (auto [x, y] : c.spared) {
            ASSERT_NE(world.PieceAt(x, y), nullptr) << c.name << " " << x << "," << y;
            EXPECT_EQ(world.CellAt(x, y).piece, std::uint32_t(world.PieceAt(x, y)->id)) << c.name;
        }
    }
}

// A release goes straight to the marked glorbits through their cells once it knows them (after
// the first release); a world told to forget what it knows walks through every glorbit. Both
// must end the same, events included.
TEST(Line, ReleaseEndsTheSameWhetherItKnowsTheMarkedCellsOrNot) {
    const std::vector<std::pair<int, int>> seven = {{0, 7}, {1, 6}, {2, 7}, {3, 6}, {4, 7}, {5, 6}, {6, 7}};
    std::vector<std::pair<int, int>> eight = seven;
    eight.push_back({5, 8});
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> touches;  // let go over the last
    } cases[] = {
        {"three", {{0, 7}, {1, 6}, {2, 7}}},
        {"seven, one row blown", seven},
        {"eight, three rows blown", eight},
        {"a swap", {{0, 7}, {1, 7}}},
        {"cut back to two of a colour", {{0, 7}, {1, 6}, {2, 7}, {1, 6}}},
        {"one glorbit", {{2, 7}}},
    };
    for (const auto& c : cases) {
        World known = Started(MakeLevel(kZigzag));
        // A first move, a swap at the bottom that forms no run: its release takes the hints
        // away (which only a walk through every glorbit does), and from then on the marked
        // cells are known.
        Play(known, {{0, 8}, {1, 8}});
        ASSERT_TRUE(TickUntilStill(known)) << c.name;
        std::string why;
        World walked = known;
        for (World* world : {&known, &walked}) {
            for (auto [x, y] : c.touches) ASSERT_TRUE(world->QueueTouch(x, y, why)) << c.name;
            world->QueueRelease(c.touches.back().first, c.touches.back().second, why);
        }
        walked.Unsettle();
        ASSERT_TRUE(known.restless.marksKnown) << c.name;
        ASSERT_FALSE(walked.restless.marksKnown) << c.name;
        known.Tick();
        walked.Tick();
        EXPECT_TRUE(known == walked) << c.name;
        for (const Piece& p : known.pieces) EXPECT_FALSE(p.marked) << c.name;
    }
}

TEST(Line, BlastWalkStopsAtAGap) {
    const Level level = MakeLevel({"#######", "#######", "12#####", "31#####", "14#####", "51#####", "16#####",
                                   "21#####", "13#4562"});
    World world = Started(level);
    const std::vector<std::pair<int, int>> line = {{0, 2}, {1, 3}, {0, 4}, {1, 5}, {0, 6}, {1, 7}, {0, 8}};
    std::string why;
    for (auto [x, y] : line) ASSERT_TRUE(world.QueueTouch(x, y, why));
    world.QueueRelease(0, 8, why);
    world.Tick();
    EXPECT_EQ(LastValues(world, "blast"), Values({1, 1, 0, 8}));
    EXPECT_EQ(world.score, 7 * 10 * 2 + 10);
    ASSERT_NE(world.PieceAt(3, 8), nullptr);
}

TEST(Line, BlastSkippedWhenTheLastGlorbitIsMissing) {
    World world = Started(MakeLevel(kZigzag));
    // A saved world whose line names a glorbit that isn't there.
    for (auto [x, y] : {std::pair{0, 7}, {1, 6}, {2, 7}, {3, 6}, {4, 7}, {5, 6}}) {
        Piece* p = world.PieceAt(x, y);
        p->marked = true;
        world.line.push_back(p->id);
    }
    world.line.push_back(999);
    world.pressed = true;
    world.markColour = 1;
    std::uint64_t cursor = world.eventSeq;
    world.Release(6, 7);
    const auto names = EventNames(world, cursor);
    EXPECT_EQ(std::count(names.begin(), names.end(), "blast"), 0);
    EXPECT_EQ(world.score, 7 * 10 * 2);
}

TEST(Line, ColourOutsideOneToSixScoresNothing) {
    for (std::int32_t colour : {0, 7, -3, 1000}) {
        World world = Started(MakeLevel(kZigzag));
        for (auto [x, y] : {std::pair{0, 7}, {1, 6}, {2, 7}}) {
            Piece* p = world.PieceAt(x, y);
            p->marked = true;
            world.line.push_back(p->id);
        }
        world.pressed = true;
        world.markColour = colour;
        world.Release(2, 7);
        EXPECT_EQ(world.score, 0) << colour;
        EXPECT_EQ(LastValues(world, "line"), Values({3, colour, 0}));
    }
}

TEST(Pair, DifferentNeighboursSwapAndSameColourBeeps) {
    struct Case {
        std::pair<int, int> a, b;
        bool swaps, sliding, falling;
    };
    const Case cases[] = {
        {{0, 8}, {1, 8}, true, true, false},   // 3 and 4 side by side
        {{0, 7}, {0, 8}, true, false, true},   // 1 above 3
        {{1, 7}, {0, 8}, true, true, true},    // a diagonal swap moves both ways
        {{0, 7}, {1, 6}, false, false, false}, // two of colour 1 beep
    };
    for (const Case& c : cases) {
        World world = Started(MakeLevel(kZigzag));
        const std::int32_t idA = world.PieceAt(c.a.first, c.a.second)->id;
        const std::int32_t colourA = world.PieceAt(c.a.first, c.a.second)->colour;
        const std::int32_t colourB = world.PieceAt(c.b.first, c.b.second)->colour;
        std::uint64_t cursor = world.eventSeq;
        Play(world, {c.a, c.b});
        const auto names = EventNames(world, cursor);
        EXPECT_EQ(names.back(), c.swaps ? "swap" : "beep");
        EXPECT_EQ(world.movesUsed, c.swaps ? 1 : 0);
        if (!c.swaps) continue;
        EXPECT_EQ(LastValues(world, "swap"), Values({c.a.first, c.a.second, c.b.first, c.b.second}));
        EXPECT_EQ(world.CellAt(c.a.first, c.a.second).content, colourB);
        EXPECT_EQ(world.CellAt(c.b.first, c.b.second).content, colourA);
        const Piece* moved = world.FindPiece(idA);
        EXPECT_EQ(moved->x, c.b.first);
        EXPECT_EQ(moved->y, c.b.second);
        EXPECT_EQ(moved->sliding, c.sliding);
        EXPECT_EQ(moved->falling, c.falling);
        EXPECT_EQ(world.RestDelay(*moved), 14);  // the settle of the same tick counted one down
        ASSERT_TRUE(fixture::TickUntilStill(world));
        EXPECT_EQ(world.CellAt(c.b.first, c.b.second).piece, std::uint32_t(idA));
    }
}

TEST(Pair, SingleGlorbitBeepsAndEmptyReleaseOnlyResets) {
    World world = Started(MakeLevel(kZigzag));
    std::uint64_t cursor = world.eventSeq;
    Play(world, {{3, 8}});
    EXPECT_EQ(EventNames(world, cursor), (std::vector<std::string>{"pick", "beep"}));
    EXPECT_EQ(world.movesUsed, 0);
    const World before = world;
    std::string why;
    world.QueueRelease(3, 8, why);
    world.Tick();
    EXPECT_EQ(EventNames(world, cursor), std::vector<std::string>{});
    EXPECT_EQ(world.pieces.size(), before.pieces.size());
    EXPECT_EQ(world.combo, -1);
    EXPECT_EQ(world.score, 0);
}

// The first level takes swaps only: a line stops at its second glorbit and ends as a pair,
// and a release that picked nothing still beeps there, so that a line the player draws is
// always answered. Other levels let the line grow and keep an empty release quiet.
TEST(SwapsOnly, LinesStopAtTwoAndEveryReleaseIsAnswered) {
    struct Case {
        const char* name;
        std::int32_t number;
        bool drawLine;  // else a release with nothing picked
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"level 1: three of a colour end as a pair that beeps", 1, true, {"pick", "pick", "beep"}},
        {"level 5: three of a colour make a line", 5, true, {"pick", "pick", "pick", "line"}},
        {"level 1: a release that picked nothing beeps", 1, false, {"beep"}},
        {"level 5: a release that picked nothing is quiet", 5, false, {}},
    };
    for (const Case& c : cases) {
        Level level = MakeLevel(kZigzag);
        level.number = c.number;
        World world = Started(level);
        std::uint64_t cursor = world.eventSeq;
        if (c.drawLine) {
            Play(world, {{0, 7}, {1, 6}, {2, 7}});  // the zigzag of colour 1
        } else {
            std::string why;
            world.QueueRelease(3, 8, why);
            world.Tick();
        }
        auto names = EventNames(world, cursor);
        std::erase_if(names, [](const std::string& n) { return n != "pick" && n != "beep" && n != "line"; });
        EXPECT_EQ(names, c.events) << c.name;
        EXPECT_EQ(world.SwapsOnly(), c.number == 1) << c.name;
    }
}

}  // namespace
}  // namespace qz
