#include <gtest/gtest.h>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;
using vesk::json::Value;

World Midgame() {
    Level level = MakeLevel(kZigzag);
    level.rudarera = {0, 0, 0, 4, 0, 0};
    level.seconds = 60;
    level.cells[6][2].rock = true;
    World world = Started(level, 77);
    Play(world, {{0, 7}, {1, 6}, {2, 7}});
    for (int i = 0; i < 5; ++i) world.Tick();
    std::string why;
    world.QueueTouch(3, 8, why);  // a line in progress, with glorbits still falling
    world.Tick();
    return world;
}

// Reads text back through the JSON reader, as a saved file would be.
World ReadBack(const World& world) {
    Value json;
    EXPECT_TRUE(vesk::json::Parse(vesk::json::ToText(world.ToJson()), json).ok);
    World back;
    std::string why;
    EXPECT_TRUE(World::FromJson(back, json, why)) << why;
    return back;
}

TEST(WorldJson, RoundTripKeepsThePlayAndCarriesOnTheSame) {
    World world = Midgame();
    World back = ReadBack(world);
    EXPECT_EQ(back.cells, world.cells);
    EXPECT_EQ(back.pieces, AsReadBack(world).pieces);
    EXPECT_EQ(back.line, world.line);
    EXPECT_EQ(back.log, world.log);
    EXPECT_EQ(back.rng, world.rng);
    EXPECT_EQ(back.level, world.level);
    EXPECT_EQ(back.score, world.score);
    EXPECT_EQ(back.clock, world.clock);
    EXPECT_EQ(back.tick, world.tick);
    EXPECT_TRUE(back.running);
    EXPECT_TRUE(back.events.empty());
    EXPECT_EQ(back.eventSeq, 0u);
    // Fields the level gives come back as the level gives them; the rest match field by field.
    World expected = AsReadBack(world);
    expected.events.clear();
    expected.eventSeq = 0;
    expected.bombsDown = 0;
    EXPECT_EQ(back, expected);

    std::string why;
    for (World* w : {&world, &back}) {
        w->QueueTouch(4, 7, why);
        w->QueueRelease(4, 7, why);
    }
    const std::uint64_t seq = world.eventSeq;
    for (int i = 0; i < 200; ++i) {
        world.Tick();
        back.Tick();
    }
    back.bombsDown = world.bombsDown;
    std::uint64_t cursorA = seq, cursorB = 0;
    EXPECT_EQ(World::EventsSince(cursorA, world), World::EventsSince(cursorB, back));
    EXPECT_EQ(vesk::json::ToText(world.ToJson()), vesk::json::ToText(back.ToJson()));
}

TEST(WorldJson, RestDelaysReadBackAsSavedAndCountOnFromThere) {
    // A glorbit's rest delay is saved as the ticks left: whatever a save holds there comes
    // back the same, and a delay below 1 never counts down.
    struct Case {
        std::int32_t saved;
        std::int32_t afterATick;  // the tick counts every delay here (nothing vanishes)
    };
    const std::vector<Case> cases = {{0, 0}, {1, 0}, {2, 1}, {15, 14}, {1000, 999}, {-3, -3}, {INT32_MAX, INT32_MAX - 1}};
    const World world = Started(MakeLevel(kZigzag));
    for (const Case& c : cases) {
        Value json = world.ToJson();
        for (vesk::json::Member& member : json.Members())
            if (member.key == "pieces")
                for (Value& piece : member.value.Elements()) piece.Elements()[10] = Value(c.saved);
        World back;
        std::string why;
        ASSERT_TRUE(World::FromJson(back, json, why)) << why;
        for (const Piece& p : back.pieces) EXPECT_EQ(back.RestDelay(p), c.saved) << c.saved;
        EXPECT_EQ(vesk::json::ToText(back.ToJson()), vesk::json::ToText(json)) << c.saved;
        back.Tick();
        EXPECT_EQ(back.RestDelay(back.pieces.front()), c.afterATick) << c.saved;
    }
}

TEST(WorldJson, GlassWaitsReadBackAsSavedAndCountOnFromThere) {
    // The wait before a resting glorbit's melted glass grows back is saved as the ticks left:
    // it comes back the same, counts one down a tick (a save taken on the way holds what is
    // left), and the glass grows from the tick after it is over; one below 1 is over already.
    struct Case {
        std::int32_t saved;
        std::int32_t afterATick;
        int growsOnTick;  // 0: not within the ticks looked at
    };
    const std::vector<Case> cases = {{0, 0, 1},   {1, 0, 2},   {2, 1, 3},  {64, 63, 65},
                                     {180, 179, 181}, {-3, -3, 1}, {INT32_MAX, INT32_MAX - 1, 0}};
    World still = Started(MakeLevel(kZigzag));
    ASSERT_TRUE(TickUntilStill(still));
    for (const Case& c : cases) {
        Value json = still.ToJson();
        for (vesk::json::Member& member : json.Members()) {
            if (member.key != "pieces") continue;
            auto& piece = member.value.Elements().front().Elements();
            piece[8] = Value(std::int32_t(piece[8].AsNumber()) | 32);  // behind glass, all of it melted,
            piece[10] = Value(0);                                       // its rest delay over
            piece[11] = Value(0);
            piece[13] = Value(c.saved);
        }
        World back;
        std::string why;
        ASSERT_TRUE(World::FromJson(back, json, why)) << why;
        EXPECT_EQ(back.GlassWait(back.pieces.front()), c.saved) << c.saved;
        EXPECT_EQ(vesk::json::ToText(back.ToJson()), vesk::json::ToText(json)) << c.saved;
        const std::int32_t id = back.pieces.front().id;
        int grew = 0;
        for (int t = 1; t <= 200 && grew == 0; ++t) {
            back.Tick();
            const Piece& p = *back.FindPiece(id);
            if (t == 1) {
                EXPECT_EQ(back.GlassWait(p), c.afterATick) << c.saved;
                // Read back from a save taken now, it counts on the same.
                World again;
                ASSERT_TRUE(World::FromJson(again, back.ToJson(), why)) << why;
                again.Tick();
                World ahead = back;
                ahead.Tick();
                EXPECT_EQ(vesk::json::ToText(again.ToJson()), vesk::json::ToText(ahead.ToJson())) << c.saved;
            }
            if (p.glassLevel > 0) grew = t;
        }
        EXPECT_EQ(grew, c.growsOnTick) << c.saved;
    }
}

TEST(WorldJson, ExplosionsReadBackAsSavedAndCountOnFromThere) {
    // A cleared glorbit's explosion is saved as the ticks left: whatever a save holds there
    // comes back the same, one of 1 ends with the next tick, and one below 1 never counts down.
    struct Case {
        std::int32_t saved;
        std::int32_t afterATick;  // 0: no explosion, or the glorbit is gone
        bool gone;
    };
    const std::vector<Case> cases = {{0, 0, false},   {1, 0, true},         {2, 1, false},
                                     {20, 19, false}, {1000, 999, false},   {-3, -3, false},
                                     {INT32_MAX, INT32_MAX - 1, false}};
    const World world = Started(MakeLevel(kZigzag));
    for (const Case& c : cases) {
        Value json = world.ToJson();
        for (vesk::json::Member& member : json.Members())
            if (member.key == "pieces") member.value.Elements().front().Elements()[9] = Value(c.saved);
        World back;
        std::string why;
        ASSERT_TRUE(World::FromJson(back, json, why)) << why;
        const std::int32_t id = back.pieces.front().id;
        EXPECT_EQ(back.Dying(back.pieces.front()), c.saved) << c.saved;
        EXPECT_EQ(vesk::json::ToText(back.ToJson()), vesk::json::ToText(json)) << c.saved;
        back.Tick();
        const Piece* p = back.FindPiece(id);
        EXPECT_EQ(p == nullptr, c.gone) << c.saved;
        EXPECT_EQ(p ? back.Dying(*p) : 0, c.afterATick) << c.saved;
    }
}

TEST(WorldJson, DamagedDocuments) {
    const Value good = Midgame().ToJson();
    struct Case {
        const char* name;
        void (*damage)(Value&);
        const char* why;
    };
    const Case cases[] = {
        {"other schema", [](Value& v) { v.Set("schema", "game-session-1"); }, "not a saved game"},
        {"no schema", [](Value& v) { v.Set("schema", Value()); }, "not a saved game"},
        {"level a list", [](Value& v) { v.Set("level", Value::Array()); }, "its level: a level is an object"},
        {"level of 8 rows",
         [](Value& v) {
             Value level = v["level"];
             Value rows = Value::Array();
             for (int i = 0; i < 8; ++i) rows.Append(level["rows"][i]);
             level.Set("rows", rows);
             v.Set("level", level);
         },
         "its level: a shape has 9 rows"},
        {"62 cells",
         [](Value& v) {
             Value cells = v["cells"];
             cells.Elements().pop_back();
             v.Set("cells", cells);
         },
         "its board isn't 7 by 9"},
        {"rng not a number", [](Value& v) { v.Set("rng", "abc"); }, "invalid stoull argument"},
        {"rng too big", [](Value& v) { v.Set("rng", "18446744073709551616"); }, "stoull argument out of range"},
    };
    for (const Case& c : cases) {
        Value damaged = good;
        c.damage(damaged);
        World target = Midgame();
        const World before = target;
        std::string why;
        EXPECT_FALSE(World::FromJson(target, damaged, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(target, before) << c.name;
    }
}

TEST(WorldJson, OutsideNumbersAreClampedOrSaturated) {
    Value json = Midgame().ToJson();
    json.Set("outcome", 5);
    json.Set("ending", -3);
    json.Set("rng", "  12x");
    json.Set("score", 1e300);
    json.Set("combo", -1e300);
    json.Set("tick", -5);
    Value pieces = Value::Array();
    Value piece = Value::Array();
    for (double n : {3.0, 9.0, 12.0, -4.0, 1e12, 0.0, 0.0, 0.0, 63.0, 0.0, 0.0, 300.0, 1.0, 0.0}) piece.Append(n);
    pieces.Append(piece);
    pieces.Append(Value("not an array"));
    json.Set("pieces", pieces);
    World world;
    std::string why;
    ASSERT_TRUE(World::FromJson(world, json, why)) << why;
    EXPECT_EQ(world.outcome, 2);
    EXPECT_EQ(world.ending, 0);
    EXPECT_EQ(world.rng, 12u);
    EXPECT_EQ(world.score, INT32_MAX);
    EXPECT_EQ(world.combo, INT32_MIN);
    EXPECT_EQ(world.tick, 0u);
    ASSERT_EQ(world.pieces.size(), 2u);
    const Piece& p = world.pieces[0];
    EXPECT_EQ(p.colour, kBomb);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.px, INT32_MAX);
    EXPECT_TRUE(p.sliding && p.falling && p.marked && p.hint && p.locked && p.glass);
    EXPECT_EQ(world.pieces[1].colour, 1);
    json.Set("rng", "");
    ASSERT_TRUE(World::FromJson(world, json, why));
    EXPECT_EQ(world.rng, 0u);
    // A world read with extreme counters ticks on without overflowing.
    json.Set("score", 2147483600.0);
    json.Set("endIn", -2147483648.0);
    json.Set("ending", 1);
    json.Set("outcome", 0);
    ASSERT_TRUE(World::FromJson(world, json, why));
    for (int i = 0; i < 50; ++i) world.Tick();
    EXPECT_EQ(world.outcome, 1);
}

}  // namespace
}  // namespace qz
