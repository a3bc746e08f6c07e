#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;

TEST(EventLog, KeepsAtMost400ByDroppingTheOldest100) {
    World world;
    world.StartLevel(MakeLevel(kZigzag), 1);
    for (int i = 2; i <= 400; ++i) world.Emit("tutorial", {});
    ASSERT_EQ(world.events.size(), 400u);
    const World before = world;
    world.Emit("tutorial", {});
    EXPECT_EQ(world.events.size(), 301u);
    EXPECT_EQ(world.events.front().id, 101u);
    EXPECT_EQ(world.events.back().id, 401u);
    // The copy taken before is untouched although it shared the log.
    EXPECT_EQ(before.events.size(), 400u);
    EXPECT_EQ(before.events.front().name, "start");
    EXPECT_EQ(before.events.back().id, 400u);
    for (int i = 0; i < 500; ++i) world.Emit("tutorial", {});
    EXPECT_LE(world.events.size(), 400u);
    EXPECT_EQ(world.events.back().id, 901u);
    for (std::size_t i = 1; i < world.events.size(); ++i)
        EXPECT_EQ(world.events[i].id, world.events[i - 1].id + 1);
}

TEST(EventLog, KeepsEveryValueInOrderHoweverManyAnEventCarries) {
    using vesk::json::Value;
    // Up to five values are kept inside the event, more on the heap; either way, given as a
    // list or one by one, they read back the same, and copies and moves keep them.
    struct Case {
        const char* name;
        std::vector<Value> list;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"one", {Value(7)}},
        {"five", {Value(1), Value("two"), Value(3.5), Value(true), Value(-5)}},
        {"six", {Value(1), Value(2), Value(3), Value(4), Value(5), Value("six")}},
    };
    for (const Case& c : cases) {
        World world;
        world.Emit(c.name, c.list);
        if (c.list.size() == 5) world.Emit(c.name, 1, "two", 3.5, true, -5);
        if (c.list.size() == 6) world.Emit(c.name, 1, 2, 3, 4, 5, "six");
        for (const WorldEvent& e : world.events) {
            EXPECT_EQ(e.name, c.name);
            EXPECT_EQ(std::vector<Value>(e.values.begin(), e.values.end()), c.list) << c.name;
        }
        const WorldEvent copy = world.events.back();
        EXPECT_EQ(copy, world.events.back()) << c.name;
        WorldEvent moved = copy;
        const WorldEvent taken = std::move(moved);
        EXPECT_EQ(taken, copy) << c.name;
        WorldEvent other(1, "other", std::vector<Value>{Value(9)});
        EXPECT_FALSE(other == copy) << c.name;
        other = copy;
        EXPECT_EQ(other, copy) << c.name;
    }
}

TEST(EventLog, KeepsEveryNameWhateverItsLength) {
    // The world's own names are short and kept inside the event; a longer one is kept outside
    // it. Every name reads back as given, and two names tell apart by their last letter.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> names;
    for (std::size_t n = 0; n <= EventName::kInPlace + 1; ++n) names.push_back(letters.substr(0, n));
    names.push_back(std::string(300, 'c') + "d");
    for (const std::string& name : names) {
        World world;
        world.Emit(name, {});
        world.Emit(name, 1, 2);
        std::string other = name + "x";
        world.Emit(other, {});
        ASSERT_EQ(world.events.size(), 3u) << name;
        EXPECT_EQ(world.events[0].name, name);
        EXPECT_EQ(world.events[0].name.View().size(), name.size());
        EXPECT_EQ(world.events[1].name, world.events[0].name) << name;
        EXPECT_FALSE(world.events[2].name == world.events[0].name) << name;
        EXPECT_EQ(world.events[2].name, other);
        std::uint64_t cursor = 0;
        const auto read = World::EventsSince(cursor, world);
        ASSERT_EQ(read.size(), 3u) << name;
        EXPECT_EQ(read[1].first, name);
        EXPECT_EQ(read[2].first, other);
        const WorldEvent copy = world.events[1];
        EXPECT_EQ(copy, world.events[1]) << name;
    }
}

TEST(EventLog, ACopysTextsOutliveTheWorldItWasTakenFrom) {
    // Events with texts own them; a copy of the log shares its chunks until either appends,
    // and each keeps its own texts however the other goes on.
    std::optional<World> world(std::in_place);
    world->Emit("decided", "won", std::string(40, 'w'), 10);
    const World copy = *world;
    world->Emit("decided", "lost", std::string(40, 'l'), 20);
    for (int i = 0; i < 500; ++i) world->Emit("result", "lost", i, 0);
    World later = *world;
    world.reset();
    ASSERT_EQ(copy.events.size(), 1u);
    EXPECT_EQ(copy.events[0].values[1].AsString(), std::string(40, 'w'));
    later.Emit("result", "won", 1, 3);
    EXPECT_EQ(later.events.back().values[0].AsString(), "won");
    EXPECT_EQ(later.events[later.events.size() - 2].values[1].AsNumber(), 499);
}

TEST(EventLog, EventsSinceACursor) {
    World world;
    world.StartLevel(MakeLevel(kZigzag), 1);
    for (int i = 0; i < 4; ++i) world.Emit("tutorial", {});
    std::uint64_t cursor = 0;
    EXPECT_EQ(World::EventsSince(cursor, world).size(), 5u);
    EXPECT_EQ(cursor, 5u);
    EXPECT_TRUE(World::EventsSince(cursor, world).empty());
    // A cursor from an older game beyond the new log's end starts over.
    cursor = 40;
    world.StartLevel(MakeLevel(kZigzag), 1);
    world.Emit("tutorial", {});
    world.Emit("tutorial", {});
    auto all = World::EventsSince(cursor, world);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].first, "start");
    EXPECT_EQ(cursor, 3u);
    // A cursor the new log already reaches yields only the entries above it.
    for (int i = 0; i < 2; ++i) world.Emit("tutorial", {});
    cursor = 2;
    EXPECT_EQ(World::EventsSince(cursor, world).size(), 3u);
}

TEST(WorldCopy, TickingACopyLeavesTheOriginalUntouched) {
    World world = Started(MakeLevel(kZigzag));
    std::string why;
    world.QueueTouch(0, 7, why);
    world.Tick();
    const World snapshot = world;
    World copy = world;
    Play(copy, {{1, 6}, {2, 7}});
    for (int i = 0; i < 30; ++i) copy.Tick();
    EXPECT_EQ(world, snapshot);
    EXPECT_NE(copy, snapshot);
    EXPECT_EQ(world.log.size(), 1u);
    EXPECT_EQ(copy.log.size(), 4u);
}

TEST(Determinism, SameLevelSeedAndInputsGiveTheSameWorld) {
    Level level = MakeLevel({".......", ".......", ".......", ".......", ".......", ".......", ".......",
                             ".......", "......."});
    level.rudarera.fill(0);
    level.seconds = 20;
    auto play = [&](std::uint64_t seed) {
        World world;
        world.StartLevel(level, seed);
        std::string why;
        for (int t = 0; t < 700; ++t) {
            if (t % 30 == 10)
                for (int x = 0; x < 3; ++x) world.QueueTouch((t / 30 + x) % 7, 8 - x, why);
            if (t % 30 == 11) world.QueueRelease(2, 6, why);
            world.Tick();
        }
        return world;
    };
    const World a = play(9), b = play(9), c = play(10);
    EXPECT_EQ(a, b);
    EXPECT_EQ(vesk::json::ToText(a.ToJson()), vesk::json::ToText(b.ToJson()));
    EXPECT_NE(a.cells, c.cells);
    EXPECT_EQ(a.outcome, 2);  // the clock ran out
}

}  // namespace
}  // namespace qz
