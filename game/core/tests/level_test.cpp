/*
 * Checks how levels are read from JSON and written back. Single members are read leniently, with
 * bad values replaced or clamped, while a shape of the wrong size or a broken pack is refused with
 * an exact reason. In a pack, levels name a style by id and take their cells from it. The tests
 * build their JSON as text through ParseJson and Rows, so the parser is part of each path.
 */
#include <gtest/gtest.h>

#include "engine/foundation/json.h"
#include "game/core/level.h"

namespace qz {
namespace {

using vesk::json::Value;

// A parse error is recorded with EXPECT because ASSERT can't be used in a function that returns a
// value; the test then goes on with whatever v holds.
Value ParseJson(const std::string& text) {
    Value v;
    const auto result = vesk::json::Parse(text, v);
    EXPECT_TRUE(result.ok) << result.error << " in " << text;
    return v;
}

// Repeats one cell's text over the whole board: Rows("0", 2, 3) gives [[0,0,0],[0,0,0]]. Other
// counts than 9 and 7 make shapes of the wrong size.
std::string Rows(const std::string& cell, int rows = 9, int cells = 7) {
    std::string row = "[";
    for (int c = 0; c < cells; ++c) row += (c ? "," : "") + cell;
    row += "]";
    std::string out = "[";
    for (int r = 0; r < rows; ++r) out += (r ? "," : "") + row;
    return out + "]";
}

TEST(ReadLevel, MembersAndDefaults) {
    Level level;
    ReadLevel(ParseJson(R"({"number":7,"type":"Logic","score":-5,"seconds":null,"moves":12.9,
        "rudarera":[0,12,null,-4,"x"],"stars":[1,2],"background":"sea","map":[3,4],"user":1})"),
              level);
    EXPECT_EQ(level.number, 7);
    // Without an id in the JSON one is made from the number, padded to three digits.
    EXPECT_EQ(level.id, "level007");
    EXPECT_EQ(level.type, kNormal);  // names are matched exactly
    // A negative score becomes 0, and 12.9 moves are cut to 12, not rounded.
    EXPECT_EQ(level.score, 0);
    EXPECT_EQ(level.seconds, 0);
    EXPECT_EQ(level.moves, 12);
    // Null and the missing sixth entry give -1, but the negative number and the string give 0. So
    // -1 is only reached by leaving a colour out, not by writing a negative number.
    EXPECT_EQ(level.rudarera, (std::array<std::int32_t, 6>{0, 12, -1, 0, 0, -1}));
    EXPECT_EQ(level.stars, (std::array<std::int32_t, 3>{1, 2, 0}));
    EXPECT_EQ(level.background, "sea");
    EXPECT_EQ(level.map, (std::array<std::int32_t, 2>{3, 4}));
    // Only a real true counts; the 1 in the JSON doesn't.
    EXPECT_FALSE(level.user);

    Level bare;
    ReadLevel(ParseJson(R"({"number":0,"type":"logic4","moves":1e300})"), bare);
    // Number 0 yields no made-up id.
    EXPECT_EQ(bare.id, "");
    EXPECT_EQ(bare.type, kLogic4);
    // Too large a number is clamped, since converting such a double straight to an integer is
    // undefined in C++.
    EXPECT_EQ(bare.moves, INT32_MAX);
    EXPECT_EQ(bare.rudarera, (std::array<std::int32_t, 6>{-1, -1, -1, -1, -1, -1}));
}

TEST(ReadShape, Cells) {
    struct Case {
        const char* cell;
        LevelCell expected;
    };
    // Only null is a hole; any other value, even false or a string, makes a cell. Piece numbers
    // are clamped to 0 to 6, so 9 becomes 6 and -2 becomes 0. A bomb is stored as 7 and can only
    // be had by its name, and the string "3" counts as no piece.
    const Case cases[] = {
        {"null", {}},
        {"{}", {true, false, 0, false, false}},
        {"0", {true, false, 0, false, false}},
        {"false", {true, false, 0, false, false}},
        {"\"x\"", {true, false, 0, false, false}},
        {R"({"piece":9})", {true, false, 6, false, false}},
        {R"({"piece":-2})", {true, false, 0, false, false}},
        {R"({"piece":"bomb"})", {true, false, 7, false, false}},
        {R"({"piece":"3"})", {true, false, 0, false, false}},
        {R"({"piece":4,"rock":true,"hint":true,"locked":true})", {true, true, 4, true, true}},
        {R"({"rock":1,"hint":"yes"})", {true, false, 0, false, false}},
    };
    for (const Case& c : cases) {
        Shape shape{};
        std::string why;
        ASSERT_TRUE(ReadShape(ParseJson(Rows(c.cell)), shape, why)) << c.cell;
        // All 63 cells were read from the same text, so one from the middle stands for the rest.
        EXPECT_EQ(shape[4][3], c.expected) << c.cell;
    }
}

TEST(ReadShape, WrongSizes) {
    struct Case {
        std::string shape;
        const char* why;
    };
    // The object with nine members gets past the row count and fails on its first row, while the
    // empty one already fails on the count.
    const Case cases[] = {
        {Rows("null", 8), "a shape has 9 rows"},
        {Rows("null", 10), "a shape has 9 rows"},
        {"{}", "a shape has 9 rows"},
        {"7", "a shape has 9 rows"},
        {Rows("null", 9, 6), "a shape's rows have 7 cells"},
        {R"({"a":1,"b":1,"c":1,"d":1,"e":1,"f":1,"g":1,"h":1,"i":1})", "a shape's rows have 7 cells"},
    };
    for (const Case& c : cases) {
        Shape shape{};
        std::string why;
        EXPECT_FALSE(ReadShape(ParseJson(c.shape), shape, why)) << c.shape;
        EXPECT_EQ(why, c.why) << c.shape;
    }
}

TEST(WriteLevel, RoundTripsThroughJson) {
    // Nearly every member gets a value other than its default, so one forgotten in writing or
    // reading shows in the final comparison. Seconds stay at 0 to show that this is written as
    // null.
    Level level;
    level.number = 12;
    level.id = "level012";
    level.type = kShield;
    level.score = 500;
    level.moves = 20;
    level.rudarera = {0, 12, -1, 0, 3, -1};
    level.stars = {100, 200, 300};
    level.background = "night";
    level.map = {5, -6};
    level.user = true;
    level.cells[0][0] = {true, false, 7, false, false};
    level.cells[8][6] = {true, true, 3, true, true};
    level.cells[4][4] = {true, false, 0, false, false};
    const Value json = WriteLevel(level);
    EXPECT_TRUE(json["seconds"].IsNull());
    // A cell writes just the members that are set, so a plain empty cell is {} and not null, which
    // would read back as a hole.
    EXPECT_EQ(vesk::json::ToText(json["rows"][0][0]), R"({"piece":"bomb"})");
    EXPECT_EQ(vesk::json::ToText(json["rows"][8][6]), R"({"piece":3,"rock":true,"hint":true,"locked":true})");
    EXPECT_EQ(vesk::json::ToText(json["rows"][4][4]), "{}");
    Level back;
    std::string why;
    ASSERT_TRUE(ReadLevelWithShape(ParseJson(vesk::json::ToText(json)), back, why)) << why;
    EXPECT_EQ(back, level);
}

TEST(ReadLevelPack, Errors) {
    const std::string shape = Rows("{}");
    struct Case {
        std::string pack;
        const char* why;
    };
    // The order of the checks shows here. A bad style is reported although the levels are empty or
    // absent, and a style without an id is called 0. In the last case the level is also
    // misnumbered, but its missing style is reported first.
    const Case cases[] = {
        {R"({"styles":[{"id":1,"rows":)" + shape + R"(}],"levels":[]})", "no levels"},
        {"{}", "no levels"},
        {R"({"styles":[{"id":4,"rows":[]}],"levels":[]})", "style 4: a shape has 9 rows"},
        {R"({"styles":[{"rows":[[]]}]})", "style 0: a shape has 9 rows"},
        {R"({"styles":[{"id":1,"rows":)" + shape + R"(},{"id":2,"rows":)" + shape +
             R"(}],"levels":[{"number":1,"style":5}]})",
         "level 1: no style 5"},
        {R"({"styles":[{"id":1,"rows":)" + shape + R"(}],"levels":[{"number":1,"style":1},{"number":3,"style":1}]})",
         "the levels are numbered 1, 2, 3... in order"},
        {R"({"styles":[{"id":1,"rows":)" + shape + R"(}],"levels":[{"number":2,"style":7}]})", "level 2: no style 7"},
    };
    for (const Case& c : cases) {
        // Two levels are put in beforehand to show that a failed read leaves the caller's list at
        // its old size.
        std::vector<Level> levels(2);
        std::string why;
        EXPECT_FALSE(ReadLevelPack(levels, ParseJson(c.pack), why)) << c.pack;
        EXPECT_EQ(why, c.why) << c.pack;
        EXPECT_EQ(levels.size(), 2u);
    }
}

TEST(ReadLevelPack, LevelsTakeTheirStylesShape) {
    // Both styles have id 1, and the first level brings its own rows of holes and a user flag.
    // Neither of those may come through: its cells are the style's and user stays false.
    std::string pack = R"({"styles":[{"id":1,"rows":)" + Rows("{}") + R"(},{"id":1,"rows":)" +
                       Rows(R"({"piece":2})") + R"(}],"levels":[{"number":1,"style":1,"user":true,"rows":)" +
                       Rows("null") + R"(},{"number":2,"style":1,"id":"two"}]})";
    std::vector<Level> levels;
    std::string why;
    ASSERT_TRUE(ReadLevelPack(levels, ParseJson(pack), why)) << why;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].cells[3][3].piece, 2);  // the later style with the same id wins
    EXPECT_FALSE(levels[0].user);
    EXPECT_EQ(levels[0].id, "level001");
    EXPECT_EQ(levels[1].id, "two");
}

TEST(ReadLevelPack, TheGamesOwnPack) {
    std::string text;
    {
        FILE* f = std::fopen(VESK_SOURCE_DIR "/data/levels/original.json", "rb");
        // A missing file skips the test instead of failing it; GTEST_SKIP returns from the test at
        // once.
        if (!f) GTEST_SKIP() << "no level pack in data/";
        char buffer[65536];
        // The last chunk is usually shorter than the buffer, so only the n bytes just read are
        // added; 0 ends the loop.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    std::vector<Level> levels;
    std::string why;
    ASSERT_TRUE(ReadLevelPack(levels, ParseJson(text), why)) << why;
    EXPECT_EQ(levels.size(), 234u);
}

}  // namespace
}  // namespace qz
