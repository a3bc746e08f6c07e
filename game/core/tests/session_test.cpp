/*
 * Drives a Session through whole games and checks that time, rewinding, replays and saves all lead
 * back to the same world. Start sets up a world from a level and a seed, and Advance turns elapsed
 * seconds into fixed ticks of a thirtieth of a second, keeping a snapshot every 15 ticks. Rewind
 * goes back to one of those snapshots. A finished game leaves its replay in lastReplay, which
 * Watch plays again. The comparisons rest on determinism: the same level, seed and inputs at the
 * same ticks must give an equal world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/session.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using fixture::MakeLevel;
using vesk::json::Value;

// A full board refilled from every colour, with a clock.
Level TimedLevel(std::int32_t seconds) {
    Level level = MakeLevel({".......", ".......", ".......", ".......", ".......", ".......", ".......",
                             ".......", "......."});
    level.rudarera.fill(0);
    level.seconds = seconds;
    return level;
}

// One tick at speed 1, so each Advance(kTick) moves a game in play on by a single step.
constexpr double kTick = 1.0 / 30;

// Plays inputs at fixed ticks: every 20 ticks a touch down a column and a release.
void FeedInputs(Session& session) {
    // The hook runs before the tick is counted, so the tick about to be played is world.tick + 1.
    // It depends on the world alone, which makes the inputs repeatable.
    session.tickHook = [](World& world) {
        const std::uint64_t next = world.tick + 1;
        std::string why;
        if (next % 20 == 5) {
            // Tick 5 gives column 0, tick 25 column 1, and after column 6 it wraps round to 0.
            const std::int32_t x = std::int32_t(next / 20 % 7);
            world.QueueTouch(x, 8, why);
            world.QueueTouch(x, 7, why);
            world.QueueTouch((x + 1) % 7, 7, why);
        }
        if (next % 20 == 6) world.QueueRelease(0, 0, why);
    };
}

TEST(Session, SpeedsAndFrameClamping) {
    struct Case {
        std::uint8_t speed;
        double dt;
        std::uint32_t steps;
    };
    // Steps are the frame time, cut to 0.25 s, times speed times 30: 0.1 s at speed 2 gives 6, a
    // full second at speed 1 gives 7 (7.5 rounded down), and 0.25 s at speed 4 gives 30. Speed 0
    // is a pause, and negative or NaN times count as no time.
    const Case cases[] = {
        {2, 0.1, 6}, {1, 1.0, 7}, {1, -0.5, 0}, {0, 0.2, 0}, {4, 0.25, 30}, {1, 0.0, 0}, {1, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        Session session;
        session.Start(TimedLevel(60), 1);
        session.speed = c.speed;
        EXPECT_EQ(session.Advance(c.dt), c.steps) << int(c.speed) << " " << c.dt;
        EXPECT_EQ(session.world.tick, c.steps);
    }
    Session session;
    session.Start(TimedLevel(60), 1);
    session.Advance(1.0);
    // The clamped 0.25 s holds seven and a half ticks; the half, about 0.0167 s, stays in the
    // accumulator for the next frame.
    EXPECT_NEAR(session.accumulator, 0.25 - 7 * kTick, 1e-12);
    Session idle;
    EXPECT_EQ(idle.Advance(0.2), 0u);
}

TEST(Session, SnapshotsAndRewind) {
    Session session;
    // Sixty seconds are 1800 ticks, so the clock can't end the game before tick 1000.
    session.Start(TimedLevel(60), 3);
    while (session.world.tick < 1000) session.Advance(kTick);
    ASSERT_EQ(session.world.tick, 1000u);
    // Only the newest 40 snapshots are kept: from 405 to 990 in steps of 15 is exactly 40.
    ASSERT_EQ(session.snapshots.size(), 40u);
    EXPECT_EQ(session.snapshots.front().tick, 405u);
    EXPECT_EQ(session.snapshots.back().tick, 990u);
    std::string why;
    // Twenty seconds are 600 ticks, which aims at tick 400, before the oldest snapshot at 405. The
    // refusal must leave the world where it was.
    EXPECT_FALSE(session.Rewind(20, why));
    EXPECT_EQ(why, "nothing's kept that far back");
    EXPECT_EQ(session.world.tick, 1000u);
    // Nineteen seconds aim at tick 430, and the newest snapshot at or before that is 420.
    ASSERT_TRUE(session.Rewind(19, why));
    EXPECT_EQ(session.world.tick, 420u);
    EXPECT_EQ(session.snapshots.back().tick, 405u);
    ASSERT_TRUE(session.Rewind(0, why));  // the snapshot used was dropped: further back again
    EXPECT_EQ(session.world.tick, 405u);
    EXPECT_TRUE(session.snapshots.empty());
    EXPECT_FALSE(session.Rewind(0, why));
}

TEST(Session, RewindRefusals) {
    Session session;
    std::string why;
    EXPECT_FALSE(session.Rewind(1, why));
    EXPECT_EQ(why, "no game is being played");
    // A one-second clock runs out well within the 200 ticks below.
    session.Start(TimedLevel(1), 1);
    for (int i = 0; i < 200; ++i) session.Advance(kTick);
    ASSERT_NE(session.world.outcome, 0);
    EXPECT_FALSE(session.Rewind(1, why));
    EXPECT_EQ(why, "the game is over");
    // A world that has ended takes no more snapshots, however long it steps on.
    EXPECT_LE(session.snapshots.size(), 40u);
    for (const World& snapshot : session.snapshots) EXPECT_EQ(snapshot.outcome, 0);
    ASSERT_TRUE(session.Watch(session.lastReplay, why)) << why;
    EXPECT_FALSE(session.Rewind(1, why));
    EXPECT_EQ(why, "a recorded game is being watched");
}

TEST(Session, NoSnapshotsOnceTheOutcomeIsSet) {
    // Decided at tick 50, the outcome is set at tick 90, a multiple of 15: the steps that
    // follow, which no longer tick, must not copy the finished world again and again.
    Session session;
    session.Start(TimedLevel(60), 4);
    while (session.world.tick < 50) session.Advance(kTick);
    session.world.Decide(2, "time");
    while (session.world.outcome == 0) session.Advance(kTick);
    ASSERT_EQ(session.world.tick, 90u);
    // Counted after the outcome is set, so any snapshot taken in the loop below would show up as a
    // difference.
    const std::size_t kept = session.snapshots.size();
    // Advance still reports a step for each call here, though the finished world's own tick stands
    // still.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(session.Advance(kTick), 1u);
    EXPECT_EQ(session.snapshots.size(), kept);
    for (const World& snapshot : session.snapshots) EXPECT_EQ(snapshot.outcome, 0);
    EXPECT_FALSE(session.lastReplay.IsNull());
}

TEST(Session, RewoundThenReplayedInputsGiveTheSameWorld) {
    Session session;
    session.Start(TimedLevel(60), 5);
    FeedInputs(session);
    for (int i = 0; i < 600; ++i) session.Advance(kTick);
    // Kept before the rewind, both as the result to match and as the source of the inputs to feed
    // back.
    const World before = session.world;
    std::string why;
    ASSERT_TRUE(session.Rewind(10, why));
    const std::uint64_t from = session.world.tick;
    EXPECT_LT(session.world.log.size(), before.log.size());
    // Feed back what the log holds after the snapshot, at the same ticks, without the hook.
    session.tickHook = nullptr;
    // Inputs up to the snapshot's tick are already part of the rewound world; queueing them again
    // would play them twice.
    std::size_t next = 0;
    while (next < before.log.size() && before.log[next].tick <= from) ++next;
    while (session.world.tick < before.tick) {
        // The log names the tick an input was played on, so it has to be queued one tick earlier:
        // an input logged at 305 goes in while the world is at 304.
        while (next < before.log.size() && before.log[next].tick == session.world.tick + 1) {
            const Input& in = before.log[next++];
            if (in.kind == kRelease)
                session.world.QueueRelease(in.x, in.y, why);
            else
                session.world.QueueTouch(in.x, in.y, why);
        }
        session.Advance(kTick);
    }
    EXPECT_EQ(session.world, before);
}

TEST(Session, ReplayOfAFinishedGamePlaysTheSame) {
    Session session;
    session.Start(TimedLevel(4), 11);
    FeedInputs(session);
    while (session.world.outcome == 0) session.Advance(kTick);
    const World finished = session.world;
    ASSERT_FALSE(session.lastReplay.IsNull());
    const Value replay = session.lastReplay;
    EXPECT_EQ(replay["schema"].AsString(), "game-replay-1");
    // The seed is written as text because a JSON number read as a double is exact only up to 2^53,
    // while seeds use all 64 bits.
    EXPECT_EQ(replay["seed"].AsString(), "11");
    EXPECT_EQ(replay["score"].AsNumber(), double(finished.score));
    EXPECT_EQ(replay["ticks"].AsNumber(), double(finished.tick));

    // Watched through the text form, the game plays out event for event.
    Value read;
    ASSERT_TRUE(vesk::json::Parse(vesk::json::ToText(replay), read).ok);
    Session viewer;
    // Watching at speed 4 in quarter-second frames runs 30 ticks a call where the recording ran
    // one, so the result can't depend on how time is cut into frames.
    viewer.speed = 4;
    std::string why;
    ASSERT_TRUE(viewer.Watch(read, why)) << why;
    EXPECT_TRUE(viewer.watching);
    while (viewer.world.outcome == 0 && viewer.world.tick < 10000) viewer.Advance(0.25);
    EXPECT_EQ(viewer.world, finished);
    EXPECT_TRUE(viewer.snapshots.empty());
    EXPECT_TRUE(viewer.lastReplay.IsNull());  // watching writes no replay
    EXPECT_EQ(viewer.speed, 4);
}

TEST(Session, WatchRefusals) {
    Session session;
    session.Start(TimedLevel(1), 1);
    while (session.world.outcome == 0) session.Advance(kTick);
    const Value good = session.WriteReplay();
    struct Case {
        const char* name;
        void (*damage)(Value&);
        const char* why;
    };
    const Case cases[] = {
        {"schema", [](Value& v) { v.Set("schema", "game-session-1"); }, "it isn't a recorded game"},
        {"tick 0 before the level",
         [](Value& v) {
             // Both the log and the level are spoilt here, and the expected message is about the
             // commands: the log is checked before the level.
             Value log = Value::Array();
             Value entry = Value::Object();
             entry.Set("tick", 0);
             log.Append(entry);
             v.Set("log", log);
             v.Set("level", 3);
         },
         "its commands can't be read"},
        {"level a list", [](Value& v) { v.Set("level", Value::Array()); }, "its level can't be read: a level is an object"},
        {"8 rows",
         [](Value& v) {
             Value level = v["level"];
             level.Set("rows", Value::Array());
             v.Set("level", level);
         },
         "its level can't be read: a shape has 9 rows"},
        {"seed letters", [](Value& v) { v.Set("seed", "x12"); }, "invalid stoull argument"},
        {"seed too big", [](Value& v) { v.Set("seed", " 18446744073709551616"); }, "stoull argument out of range"},
    };
    for (const Case& c : cases) {
        Value replay = good;
        c.damage(replay);
        Session target;
        // A different game is already under way in the target, so a refused Watch that touched its
        // world, its watching flag or its count of starts would be noticed.
        target.Start(TimedLevel(30), 9);
        target.Advance(0.2);
        const World before = target.world;
        std::string why;
        EXPECT_FALSE(target.Watch(replay, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(target.world, before) << c.name;
        EXPECT_FALSE(target.watching);
        EXPECT_EQ(target.starts, 1);
    }
}

TEST(Session, ReplayLogSortsStablyAndSeedsRead) {
    Value log;
    // Covers the defaults and limits of an entry: a missing kind is a touch, and so is "Release",
    // as only the lower-case word counts. 2.9 is cut to 2, and 1e20 is held to INT32_MAX. Entries
    // with equal ticks keep their order, so at tick 5 the release still comes before the touch.
    ASSERT_TRUE(vesk::json::Parse(R"([{"tick":5,"kind":"release","x":-1,"y":-1},{"tick":3,"x":1,"y":2},
        {"tick":5,"kind":"touch","x":4,"y":4},{"tick":3,"kind":"Release","x":2.9,"y":1e20}])",
                                  log)
                    .ok);
    std::vector<Input> inputs;
    ASSERT_TRUE(ReadReplayLog(log, inputs));
    const std::vector<Input> expected = {
        {kTouch, 1, 2, 3}, {kTouch, 2, INT32_MAX, 3}, {kRelease, -1, -1, 5}, {kTouch, 4, 4, 5}};
    EXPECT_EQ(inputs, expected);

    struct Case {
        Value text;
        bool ok;
        std::uint64_t seed;
    };
    // A null seed reads as 1. Leading blanks are skipped and trailing letters ignored, so "  7abc"
    // is 7, but a sign is refused even though stoull itself would take one.
    const Case cases[] = {
        {Value(""), true, 1},         {Value(), true, 1},
        {Value("42"), true, 42},      {Value("  7abc"), true, 7},
        {Value("18446744073709551615"), true, UINT64_MAX},
        {Value("-1"), false, 0},      {Value("+1"), false, 0},
        {Value(" "), false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t seed = 0;
        std::string why;
        EXPECT_EQ(ReadSeed(c.text, seed, why), c.ok) << vesk::json::ToText(c.text);
        if (c.ok) { EXPECT_EQ(seed, c.seed); }
        if (!c.ok) { EXPECT_EQ(why, "invalid stoull argument"); }
    }
}

TEST(Session, SavedSessionsRoundTrip) {
    Session idle;
    idle.speed = 0;
    idle.seed = 77;
    const Value idleJson = idle.ToJson();
    EXPECT_TRUE(idleJson["world"].IsNull());
    EXPECT_EQ(idleJson["speed"].AsString(), "pause");
    Session readIdle;
    std::string why;
    ASSERT_TRUE(readIdle.FromJson(idleJson, why)) << why;
    EXPECT_EQ(readIdle.speed, 0);
    EXPECT_EQ(readIdle.seed, 77u);
    EXPECT_FALSE(readIdle.world.running);
    // Reading a save leaves starts at 1, the same as a single Start does, even when the save holds
    // no world.
    EXPECT_EQ(readIdle.starts, 1);

    Session playing;
    playing.Start(TimedLevel(60), 12);
    FeedInputs(playing);
    for (int i = 0; i < 100; ++i) playing.Advance(kTick);
    playing.speed = 4;
    Session back;
    ASSERT_TRUE(back.FromJson(playing.ToJson(), why)) << why;
    EXPECT_EQ(back.speed, 4);
    EXPECT_EQ(back.seed, 12u);
    EXPECT_EQ(back.level, playing.level);
    // Compared in saved form because a loaded world begins a new event log, which would make the
    // worlds themselves differ.
    EXPECT_EQ(back.world.ToJson(), playing.world.ToJson());

    Session refused;
    EXPECT_FALSE(refused.FromJson(playing.WriteReplay(), why));
    EXPECT_EQ(why, "not a saved game");
    Value badWorld = playing.ToJson();
    // The right kind of save with an empty world inside: it gets the same refusal as a replay, and
    // the session stays without a running game.
    badWorld.Set("world", Value::Object());
    EXPECT_FALSE(refused.FromJson(badWorld, why));
    EXPECT_EQ(why, "not a saved game");
    EXPECT_FALSE(refused.world.running);
}

TEST(Session, EventsSinceAcrossANewStart) {
    Session session;
    session.Start(TimedLevel(60), 1);
    std::uint64_t cursor = 0;
    for (int i = 0; i < 200; ++i) session.Advance(kTick);
    // Called only to move the cursor, which is passed by reference, past the first game's events.
    World::EventsSince(cursor, session.world);
    EXPECT_GT(cursor, 3u);
    session.Start(TimedLevel(60), 2);
    // The cursor still comes from the first game, yet the new game's events must be given from
    // their very beginning, "start" included.
    const auto events = World::EventsSince(cursor, session.world);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().first, "start");
}

}  // namespace
}  // namespace qz
