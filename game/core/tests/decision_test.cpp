/*
 * Pins down how a world is decided: the clock, the move limit, the collect targets or the win
 * conditions set `ending`, and `outcome` follows some ticks later with a result event that carries
 * the stars. Most tests start a world on a small level, play one line or only tick, then read
 * `ending`, `why` and the latest event of a given name. Two tests call Decide and Collect
 * directly, to check that a first decision holds and how a colour's count runs down.
 */
#include <gtest/gtest.h>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;

// The tick at which the world decided, or 0 when it never did within limit ticks.
std::uint64_t TickUntilDecided(World& world, int limit) {
    // The check comes before each tick, so a world that is already decided is not ticked and its
    // current tick is returned.
    for (int i = 0; i < limit && world.ending == 0; ++i) world.Tick();
    return world.ending ? world.tick : 0;
}

TEST(Decide, ClockCountsSecondsAndRunsOut) {
    Level level = MakeLevel(kZigzag);
    level.seconds = 10;
    World world;
    world.StartLevel(level, 1);
    std::vector<std::pair<std::uint64_t, std::int32_t>> seconds;
    while (world.ending == 0 && world.tick < 1000) {
        // Event ids rise, so an id above this mark means the event came from the tick below;
        // without it, older entries still in the log would be counted again.
        const std::uint64_t seq = world.eventSeq;
        world.Tick();
        for (const WorldEvent& e : world.events)
            if (e.id > seq && e.name == "second") seconds.emplace_back(world.tick, std::int32_t(e.values[0].AsNumber()));
    }
    ASSERT_EQ(seconds.size(), 10u);
    // Event i falls on tick 1 + 30 * i: 10 at tick 1, 9 at tick 31, 1 at tick 271. Zero is not
    // announced: the next step, tick 301, is the loss itself.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(seconds[std::size_t(i)], (std::pair<std::uint64_t, std::int32_t>(1 + 30 * i, 10 - i)));
    EXPECT_EQ(world.tick, 301u);
    EXPECT_EQ(LastValues(world, "decided"), Values({"lost", "time", 0}));
    EXPECT_EQ(world.why, "time");
}

TEST(Decide, MovesRunOutAfterSixtyTicksOfGrace) {
    Level level = MakeLevel(kZigzag);
    level.moves = 1;
    World world = Started(level);
    Play(world, {{0, 8}, {1, 8}});
    const std::uint64_t moveTick = world.tick;
    // The counter still stands at its full 60 after the move, and the decision comes 61 ticks
    // later, so changing when it first drops shifts the tick expected below.
    EXPECT_EQ(world.outOfMoves, 60);
    EXPECT_EQ(TickUntilDecided(world, 200), moveTick + 61);  // the 62nd settle from the move's tick
    EXPECT_EQ(world.why, "moves");
}

TEST(Decide, CollectTargets) {
    struct Case {
        const char* name;
        std::int32_t score;  // the level's target score
        bool rock;           // a bare rock that nothing clears
        std::uint8_t ending;
        const char* why;
    };
    // The line played below scores 60 and meets the collect target in each case. Meeting it
    // settles the level at once: a win if the score is reached and no rock is left, otherwise a
    // loss with the reason "collect".
    const Case cases[] = {
        {"met with the score", 60, false, 1, ""},
        {"met below the score", 1000, false, 2, "collect"},
        {"met with rocks left", 0, true, 2, "collect"},
    };
    for (const Case& c : cases) {
        Level level = MakeLevel(kZigzag);
        if (c.rock) level.cells[0][0] = LevelCell{true, true, 0, false, false};
        level.score = c.score;
        level.rudarera = {3, -1, -1, -1, -1, -1};
        World world = Started(level);
        // The target of 3 is still unmet here and must hold the level open, or the checks below
        // would read a decision made before the line was played.
        ASSERT_EQ(world.ending, 0) << c.name;
        Play(world, {{0, 7}, {1, 6}, {2, 7}});
        EXPECT_EQ(LastValues(world, "collected"), Values({1, 0})) << c.name;
        EXPECT_EQ(world.points[0], 0);
        EXPECT_EQ(world.ending, c.ending) << c.name;
        EXPECT_EQ(world.why, c.why) << c.name;
    }
}

TEST(Decide, WinConditions) {
    struct Case {
        const char* name;
        std::vector<std::string> shape;
        std::int32_t score;
        bool won;
    };
    // No line is played, so the starting board alone must win or not. The two bomb cases differ
    // only in order: a bomb in the bottom row counts as down, one resting on a glorbit does not.
    const Case cases[] = {
        {"no targets at all", kZigzag, 0, true},
        {"score not reached", kZigzag, 10, false},
        {"a bomb not down", {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "B######",
                             "1######"}, 0, false},
        {"every bomb down", {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "1######",
                             "B######"}, 0, true},
        {"a rock left", {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "#######",
                         "1r#####"}, 0, false},
    };
    for (const Case& c : cases) {
        Level level = MakeLevel(c.shape);
        level.score = c.score;
        World world;
        world.StartLevel(level, 1);
        TickUntilDecided(world, 100);
        // A case that does not win must stay at 0, still open, rather than be lost.
        EXPECT_EQ(world.ending, c.won ? 1 : 0) << c.name;
    }
}

TEST(Decide, ResultFollowsFortyTicksLaterWithStars) {
    struct Case {
        std::array<std::int32_t, 3> stars;
        std::int32_t expected;
    };
    // With a score of 60, a threshold counts once it is equalled, and the third gives three stars
    // even if the second is 0. A threshold of 0 gives no star, and a win has at least one even
    // when the first is out of reach, as with 500.
    const Case cases[] = {
        {{0, 0, 0}, 1}, {{0, 60, 100}, 2}, {{0, 60, 60}, 3}, {{0, 0, 50}, 3}, {{500, 0, 0}, 1}, {{0, 70, 0}, 1},
    };
    for (const Case& c : cases) {
        Level level = MakeLevel(kZigzag);
        level.score = 60;
        level.stars = c.stars;
        World world = Started(level);
        Play(world, {{0, 7}, {1, 6}, {2, 7}});
        ASSERT_EQ(world.ending, 1);
        const std::uint64_t decided = world.tick;
        while (world.outcome == 0 && world.tick < decided + 100) world.Tick();
        EXPECT_EQ(world.tick, decided + 39);  // the 40th tick counted from the decision's
        EXPECT_EQ(LastValues(world, "result"), Values({"won", 60, c.expected}));
        int results = 0;
        for (const WorldEvent& e : world.events) results += e.name == "result";
        EXPECT_EQ(results, 1);
    }
}

TEST(Decide, FirstDecisionStandsAndQueuedInputsAreDropped) {
    World world = Started(MakeLevel(kZigzag));
    std::string why;
    world.QueueTouch(0, 7, why);
    world.Tick();
    world.QueueTouch(1, 6, why);
    // Deciding must empty the line and unmark its glorbits at once, without waiting for a tick.
    // The second call, a win, must neither change `ending` nor emit another event.
    world.Decide(2, "time");
    world.Decide(1, "");
    EXPECT_EQ(world.ending, 2);
    EXPECT_TRUE(world.line.empty());
    EXPECT_FALSE(world.PieceAt(0, 7)->marked);
    // The touch at 1, 6 is still queued. The next tick must discard it without logging it, since a
    // logged input counts as one that was applied.
    const std::size_t logged = world.log.size();
    world.Tick();
    EXPECT_EQ(world.log.size(), logged);
    EXPECT_TRUE(world.queue.empty());
    int decided = 0;
    for (const WorldEvent& e : world.events) decided += e.name == "decided";
    EXPECT_EQ(decided, 1);
}

TEST(Collect, TargetCountsDownThenTheColourScoresNothing) {
    World world = Started(MakeLevel(kZigzag));
    world.collect = {12, 0, 0, 0, 0, 0};
    world.points = {10, 10, 10, 10, 10, 10};
    // Colours count from 1 and the arrays from 0, so colour 1 uses entry 0: 12 - 5 leaves 7, and 7
    // more leaves 0, which also sets that colour's points to 0.
    world.Collect(1, 5);
    EXPECT_EQ(LastValues(world, "collected"), Values({1, 7}));
    world.Collect(1, 7);
    EXPECT_EQ(LastValues(world, "collected"), Values({1, 0}));
    EXPECT_EQ(world.points[0], 0);
    const std::uint64_t seq = world.eventSeq;
    // None of these may emit an event: colour 1 is already met, 7 and 0 lie outside the six
    // entries, and colour 2 has nothing left to collect.
    world.Collect(1, 3);
    world.Collect(7, 3);
    world.Collect(0, 3);
    world.Collect(2, 3);
    EXPECT_EQ(world.eventSeq, seq);
}

}  // namespace
}  // namespace qz
