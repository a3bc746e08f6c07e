/*
 * Checks the text and JSON that DescribeGame gives for a running level. The fixture fills in the
 * host's world by hand and never ticks it, so each test sets just the fields it is about,
 * describes the world afresh and compares members as JSON text. Between them the tests fix the
 * order of the members, the board's characters, which members appear only under a condition, and
 * how a decided level is reported.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/game_commands.h"
#include "game/core/tests/test_host.h"

namespace qz {
namespace {

// A running world built by hand: level 12, every cell empty, no pieces.
struct Described : ::testing::Test {
    Described() {
        host.levels.resize(3);
        World& w = host.session.world;
        w.running = true;
        w.level.number = 12;
        w.level.score = 1000;
        w.score = 340;
        // Content 0 is drawn as '.', while -1 is drawn as '-', so each test starts from a board of
        // dots.
        for (auto& row : w.cells)
            for (Cell& cell : row) cell.content = 0;
    }
    World& world() { return host.session.world; }
    // Appends the piece without touching the cells, so a test can put several in one cell, and
    // their order tells which is newest. The ids come from nextId, as lines refer to glorbits by
    // id. Callers finish with the returned reference before adding another piece.
    Piece& Add(int colour, int x, int y) {
        Piece g;
        g.id = world().nextId++;
        g.colour = colour;
        g.x = x;
        g.y = y;
        world().pieces.push_back(g);
        return world().pieces.back();
    }
    vesk::cmd::Result Describe() { return DescribeGame(host); }
    // Joins the keys in the order they are stored, so a test using it fails when a member moves as
    // well as when one comes or goes.
    std::string Keys() {
        std::string keys;
        const vesk::cmd::Result r = Describe();
        for (const auto& member : r.data.Members()) keys += (keys.empty() ? "" : ",") + member.key;
        return keys;
    }
    // Gives the member as JSON text, so a string comes back with its quotes, such as "\"normal\"",
    // and a number as bare digits.
    std::string Member(const char* key) {
        const vesk::cmd::Result r = Describe();
        return vesk::json::ToText(r.data[key]);
    }
    testing::TestHost host;
};

TEST_F(Described, APlainLevelHasNoOptionalMembers) {
    vesk::cmd::Result r = Describe();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "Level 12, score 340 (playing).");
    EXPECT_EQ(Keys(), "speed,levels,level,type,score,target,board,line,tick,result");
    EXPECT_EQ(Member("levels"), "3");
    EXPECT_EQ(Member("type"), "\"normal\"");
    EXPECT_EQ(Member("target"), "1000");
}

TEST_F(Described, TheBoardHasACharacterForEveryKindOfCell) {
    world().cells[0][0].content = -1;
    Add(kBomb, 1, 0);
    Add(kBomb, 2, 0).falling = true;
    Add(kBomb, 3, 0).sliding = true;
    // The two glass glorbits sit either side of the limit: at level 170 the colour is hidden
    // behind '?', at 169 the digit 4 shows.
    Piece& hidden = Add(4, 4, 0);
    hidden.glass = true;
    hidden.glassLevel = 170;
    Piece& showing = Add(4, 5, 0);
    showing.glass = true;
    showing.glassLevel = 169;
    Add(6, 6, 0).falling = true;  // digits stay as they are on their way
    Add(2, 0, 1);
    // The dying 3 is added after the live 2, so choosing the newest piece alone would print 3; the
    // expected 2 shows that dying ones are passed over first.
    world().SetDying(Add(3, 0, 1), 4);  // a dying glorbit gives way to the live one in its cell
    Add(1, 1, 1);
    Add(5, 1, 1);                 // the newest live glorbit answers
    EXPECT_EQ(Member("board"),
              R"(["-Bbb?46","25.....",".......",".......",".......",".......",".......",".......","......."])");
}

TEST_F(Described, TargetsAppearOnlyWhenTheLevelHasThem) {
    struct Case {
        std::function<void(World&)> set;
        const char* key;
        const char* value;  // null: the member is absent
    };
    // Seconds are the clock divided by 30, rounded up: 1801 gives 61, 1800 gives 60 and 1 gives 1.
    // Limits and targets come from the level and the remaining amounts from the world. In the
    // collect case colours 2 and 5 have targets above 0, so both are listed, colour 5 even with 0
    // left. Bombs are left out when there are none, whatever bombsDown says, and rocks are counted
    // from the cells, not taken from hasRocks.
    const Case cases[] = {
        {[](World& w) { w.level.moves = 20, w.moves = 7; }, "moves_left", "7"},
        {[](World& w) { w.moves = 7; }, "moves_left", nullptr},
        {[](World& w) { w.level.seconds = 60, w.clock = 1801; }, "seconds_left", "61"},
        {[](World& w) { w.level.seconds = 60, w.clock = 1800; }, "seconds_left", "60"},
        {[](World& w) { w.level.seconds = 60, w.clock = 1; }, "seconds_left", "1"},
        {[](World& w) { w.level.seconds = 60, w.clock = 0; }, "seconds_left", "0"},
        // A saved world may carry any clock; rounding up must not overflow.
        {[](World& w) { w.level.seconds = 60, w.clock = INT32_MAX; }, "seconds_left", "71582789"},
        {[](World& w) { w.clock = 90; }, "seconds_left", nullptr},
        {[](World& w) { w.level.rudarera = {0, 12, -1, 0, 3, 0}, w.collect = {0, 9, 0, 0, 0, 0}; }, "collect",
         R"({"2":9,"5":0})"},
        {[](World& w) { w.level.rudarera = {0, 0, -1, 0, 0, 0}; }, "collect", nullptr},
        {[](World& w) { w.bombs = 2, w.bombsDown = 1; }, "bombs_down", "1"},
        {[](World& w) { w.bombs = 0, w.bombsDown = 1; }, "bombs", nullptr},
        {[](World& w) { w.cells[3][3].rock = w.cells[8][0].rock = true; }, "rocks_left", "2"},
        {[](World& w) { w.hasRocks = true; }, "rocks_left", nullptr},
        {[](World& w) { w.level.type = kLogic4; }, "type", "\"logic4\""},
        {[](World& w) { w.tick = 4321; }, "tick", "4321"},
    };
    const World plain = world();
    for (const Case& c : cases) {
        // Each case starts again from the untouched world; otherwise a limit set by one case would
        // make a member appear in a later case that expects none.
        world() = plain;
        c.set(world());
        // The result is kept in a local because `member` refers into its data.
        const vesk::cmd::Result r = Describe();
        const vesk::json::Value& member = r.data[c.key];
        if (c.value) {
            EXPECT_EQ(vesk::json::ToText(member), c.value) << c.key;
        } else {
            EXPECT_TRUE(member.IsNull()) << c.key << " " << vesk::json::ToText(member);
        }
    }
}

TEST_F(Described, TheLineIsListedByTheCellsOfItsGlorbits) {
    Add(1, 2, 3);
    Add(1, 3, 4);
    Add(1, 4, 4);
    // The line holds ids, here the third and first glorbits added, and its order differs from that
    // of the pieces. The cells must follow the line: 4, 4 and then 2, 3.
    world().line = {3, 1};
    EXPECT_EQ(Member("line"), "[[4,4],[2,3]]");
}

TEST_F(Described, AnEndedOrDecidedLevelSaysHowItWent) {
    struct Case {
        std::uint8_t outcome, ending;
        std::int32_t score;
        std::array<std::int32_t, 3> stars;
        const char* tail;  // the members after "tick"
        const char* text;
    };
    // A non-zero outcome takes precedence over ending, as in the row with 2 and 1, which is lost;
    // while outcome is 0, ending already tells the result. Stars come from the score: 250 passes
    // 200 for two, and 300 equals the third threshold for three. Thresholds of 0 add none, so 900
    // against 100, 200, 0 stays at two.
    const Case cases[] = {
        {0, 1, 250, {100, 200, 300}, R"("result":"won","stars":2)", "Level 12, score 250 (won)."},
        {1, 0, 300, {100, 200, 300}, R"("result":"won","stars":3)", "Level 12, score 300 (won)."},
        {1, 0, 99, {100, 200, 300}, R"("result":"won","stars":1)", "Level 12, score 99 (won)."},
        {1, 0, 900, {100, 200, 0}, R"("result":"won","stars":2)", "Level 12, score 900 (won)."},
        {1, 0, 900, {100, 0, 0}, R"("result":"won","stars":1)", "Level 12, score 900 (won)."},
        {2, 0, 40, {100, 200, 300}, R"("result":"lost","why":"moves")", "Level 12, score 40 (lost)."},
        {2, 1, 40, {100, 200, 300}, R"("result":"lost","why":"moves")", "Level 12, score 40 (lost)."},
        {0, 2, 40, {100, 200, 300}, R"("result":"lost","why":"moves")", "Level 12, score 40 (lost)."},
    };
    for (const Case& c : cases) {
        world().outcome = c.outcome;
        world().ending = c.ending;
        world().score = c.score;
        world().level.stars = c.stars;
        // Set for the wins too, to show that only a loss reports a reason.
        world().why = "moves";
        vesk::cmd::Result r = Describe();
        const std::string text = vesk::json::ToText(r.data);
        // The marker "tick":0, is 9 characters long, so the text compared starts right after it.
        // The closing brace in the expected text makes sure nothing follows the stars or the
        // reason.
        EXPECT_EQ(text.substr(text.find("\"tick\":0,") + 9), std::string(c.tail) + "}") << c.text;
        EXPECT_EQ(r.text, c.text);
    }
}

}  // namespace
}  // namespace qz
