// Checks of the written documents' member order and of the reading of outside values
// that the other session, world and level tests leave out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/session.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using vesk::json::Value;

// Keeps the members in the order the document holds them, so comparing the result catches a moved
// member as well as a missing one.
std::vector<std::string> Keys(const Value& object) {
    std::vector<std::string> keys;
    for (const auto& member : object.Members()) keys.push_back(member.key);
    return keys;
}

// One fixed level for all these tests, so that a level read back from a replay can be compared
// with the recorded one as a whole.
Level Board() {
    Level level = fixture::MakeLevel(fixture::kZigzag);
    level.number = 4;
    level.id = "level004";
    level.seconds = 30;
    return level;
}

// Every document is written with its members in one fixed order, which other programs
// reading these files rely on.
TEST(ReviewFormats, MembersAreWrittenInTheirOrder) {
    Session session;
    session.Start(Board(), 21);
    session.Advance(0.2);
    Level user = Board();
    user.user = true;
    // Never started, so its document has no "world" member.
    Session idle;

    struct Case {
        const char* name;
        Value document;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> levelKeys = {"number", "id",    "type",       "score", "seconds", "moves",
                                                "rudarera", "stars", "background", "map",   "rows"};
    std::vector<std::string> userKeys = levelKeys;
    // "rows" is the last member, so inserting one before the end puts "user" between "map" and
    // "rows".
    userKeys.insert(userKeys.end() - 1, "user");
    const Case cases[] = {
        {"replay", session.WriteReplay(), {"schema", "seed", "level", "ticks", "score", "log"}},
        {"session", session.ToJson(), {"schema", "speed", "seed", "world"}},
        {"idle session", idle.ToJson(), {"schema", "speed", "seed"}},
        {"world",
         session.world.ToJson(),
         {"schema", "level",      "tick",       "rng",   "outcome", "ending", "why",    "endIn",        "nextId",
          "score",  "combo",      "moves",      "movesUsed", "outOfMoves", "clock",  "collect", "points",
          "balance", "tutorialWait", "pressed", "markColour", "cells",   "pieces", "line",   "log"}},
        {"level", WriteLevel(Board()), levelKeys},
        {"player's level", WriteLevel(user), userKeys},
    };
    for (const Case& c : cases) EXPECT_EQ(Keys(c.document), c.keys) << c.name;

    std::string why;
    session.world.QueueTouch(2, 8, why);
    session.world.QueueRelease(-1, -1, why);
    // Queued inputs reach the log only as the session advances. The check that the log isn't empty
    // matters, since the loop below would pass on an empty one.
    session.Advance(0.1);
    const Value log = session.WriteReplay()["log"];
    ASSERT_FALSE(log.Elements().empty());
    for (const Value& entry : log.Elements())
        EXPECT_EQ(Keys(entry), (std::vector<std::string>{"tick", "kind", "x", "y"}));
}

TEST(ReviewFormats, SpeedsAsText) {
    struct Case {
        std::uint8_t speed;
        const char* text;
        std::uint8_t readBack;
    };
    // Only 0, 1, 2 and 4 keep their value. Other speeds, such as 3 and 8, are written as "1" and
    // so come back as 1.
    const Case cases[] = {{0, "pause", 0}, {1, "1", 1}, {2, "2", 2}, {3, "1", 1}, {4, "4", 4}, {8, "1", 1}};
    for (const Case& c : cases) {
        Session session;
        session.speed = c.speed;
        const Value json = session.ToJson();
        EXPECT_EQ(json["speed"].AsString(), c.text) << int(c.speed);
        Session back;
        // Starts from a speed other than the usual 1, so a reader that left the member alone would
        // fail the cases that expect 0, 1 or 4.
        back.speed = 2;
        std::string why;
        ASSERT_TRUE(back.FromJson(json, why)) << why;
        EXPECT_EQ(back.speed, c.readBack) << int(c.speed);
    }
}

// A saved board cell holds a rock whenever its third number is anything but 0.
TEST(ReviewWorldJson, RockIsAThirdNumberOtherThanZero) {
    Session session;
    session.Start(Board(), 3);
    struct Case {
        Value third;
        bool rock;
    };
    // The fractions 0.5 and -0.25 count as rocks, so the number must be compared with 0 before any
    // truncation, which would turn both into 0. A null or a text, even "1", is no number and gives
    // no rock.
    const Case cases[] = {{Value(0), false}, {Value(1), true},     {Value(0.5), true}, {Value(-0.25), true},
                          {Value(7), true},  {Value(), false}, {Value("1"), false}};
    for (const Case& c : cases) {
        Value json = session.world.ToJson();
        Value cells = json["cells"];
        // Cells are stored row by row, seven to a row, so index 10 is 1 * 7 + 3: the cell at row
        // 1, column 3 checked below. The change is made in a copy, which Set then puts back.
        cells.Elements()[10].Elements()[2] = c.third;
        json.Set("cells", cells);
        World world;
        std::string why;
        ASSERT_TRUE(World::FromJson(world, json, why)) << why;
        EXPECT_EQ(world.cells[1][3].rock, c.rock) << vesk::json::ToText(c.third);
    }
}

// What a replay leaves out takes its default, and the recording starts afresh with its seed.
TEST(ReviewWatch, MissingMembersTakeTheirDefaults) {
    Session recorded;
    recorded.Start(Board(), 42);
    std::string why;
    recorded.world.QueueTouch(2, 8, why);
    // 0.2 s makes 6 ticks, the end that the cases below expect, and it takes the queued touch into
    // the log as the single input.
    recorded.Advance(0.2);
    const Value good = recorded.WriteReplay();
    struct Case {
        const char* name;
        void (*change)(Value&);
        std::uint64_t seed;
        std::uint64_t end;
        std::size_t inputs;
    };
    // The seed is text, read as a leading number: " 17 and more" gives 17, and a missing seed
    // gives 1. Missing ticks give an end of 0 and a missing log gives no inputs, and neither stops
    // the replay from being watched. Each case changes one member, so the other values must stay
    // as recorded.
    const Case cases[] = {
        {"as written", [](Value&) {}, 42, 6, 1},
        {"empty seed", [](Value& v) { v.Set("seed", ""); }, 1, 6, 1},
        {"no seed", [](Value& v) { v.Set("seed", Value()); }, 1, 6, 1},
        {"seed with text after it", [](Value& v) { v.Set("seed", " 17 and more"); }, 17, 6, 1},
        {"no ticks", [](Value& v) { v.Set("ticks", Value()); }, 42, 0, 1},
        {"no log", [](Value& v) { v.Set("log", Value()); }, 42, 6, 0},
    };
    for (const Case& c : cases) {
        // The change edits its argument in place, so each case works on its own copy.
        Value replay = good;
        c.change(replay);
        Session session;
        // Sets up a session already in use, so that the checks below prove something: Watch must
        // replace seed 9, drop the snapshot and count a second start, yet leave the paused speed
        // alone. Values left at their defaults couldn't show this.
        session.speed = 0;
        session.Start(Board(), 9);
        session.snapshots.push_back(session.world);
        ASSERT_TRUE(session.Watch(replay, why)) << c.name << ": " << why;
        EXPECT_EQ(session.seed, c.seed) << c.name;
        EXPECT_EQ(session.replayEnd, c.end) << c.name;
        EXPECT_EQ(session.replayLog.size(), c.inputs) << c.name;
        EXPECT_EQ(session.starts, 2) << c.name;
        EXPECT_EQ(session.speed, 0) << c.name;
        EXPECT_TRUE(session.watching) << c.name;
        EXPECT_TRUE(session.snapshots.empty()) << c.name;
        // Watching begins at the start of the recording; the ticks up to replayEnd are still to be
        // played.
        EXPECT_EQ(session.world.tick, 0u) << c.name;
        EXPECT_EQ(session.level, recorded.level) << c.name;
    }
}

}  // namespace
}  // namespace qz
