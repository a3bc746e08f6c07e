/*
 * Checks the text form of a player's records. Records::WriteRows() turns the held levels, medals,
 * stats and reset mark into key and value rows, and ReadRow() takes such rows one at a time into
 * an object that may already hold something. The tests go round that path, fix the order of the
 * rows, and feed in single rows that are out of range, incomplete or unknown.
 */
#include "engine/foundation/records.h"

#include <gtest/gtest.h>

#include <limits>

namespace vesk {
namespace {

Records ReadRows(const std::vector<RecordRow>& rows) {
    Records records;
    for (const auto& [key, value] : rows) records.ReadRow(key, value);
    return records;
}

TEST(Records, EveryKindOfRowSurvivesWritingAndReading) {
    Records records;
    LevelRecord& first = records.GetOrAdd("1");
    first.won = first.played = true;
    first.stars = 2;
    first.score = 1200;
    LevelRecord& second = records.GetOrAdd("2");
    second.played = second.hinted = true;
    // Zero stars are a result to be kept, unlike the -1 of a level without a star count, which
    // makes no row: level 3 below comes back with -1.
    second.stars = 0;
    second.medals = 255;
    second.friendsScore = std::numeric_limits<std::int64_t>::max();
    records.GetOrAdd("3").friendsScore = 40;
    records.earnedMedals = {"three_stars", "logic_won"};
    records.stats = {{"lines", 12}, {"bombs", -3}};
    records.friendsReset = "2026-12-01";

    const Records back = ReadRows(records.WriteRows());
    ASSERT_EQ(back.levels.size(), 3u);
    const LevelRecord& one = back.levels.at("1");
    EXPECT_TRUE(one.won);
    EXPECT_FALSE(one.played);  // a won level is written as won only
    EXPECT_EQ(one.stars, 2);
    EXPECT_EQ(one.score, 1200);
    const LevelRecord& two = back.levels.at("2");
    EXPECT_TRUE(two.played);
    EXPECT_TRUE(two.hinted);
    EXPECT_EQ(two.stars, 0);
    EXPECT_EQ(two.medals, 255);
    EXPECT_EQ(two.friendsScore, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(back.levels.at("3").stars, -1);
    EXPECT_EQ(back.levels.at("3").friendsScore, 40);
    EXPECT_EQ(back.earnedMedals, records.earnedMedals);
    EXPECT_EQ(back.stats, records.stats);
    EXPECT_EQ(back.friendsReset, "2026-12-01");
    // The first level's played flag was dropped on writing, yet the rows are equal: writing what
    // was read gives the same rows again.
    EXPECT_EQ(back.WriteRows(), records.WriteRows());
}

TEST(Records, RowsComeGroupedByKeyWithLevelsInByteOrder) {
    Records records;
    records.GetOrAdd("9").won = true;
    records.GetOrAdd("10").won = true;
    records.GetOrAdd("10").stars = 3;
    records.GetOrAdd("7").stars = -1;
    records.GetOrAdd("7").played = true;
    records.GetOrAdd("7").score = 5;
    records.stats["x"] = 1;
    records.earnedMedals = {"m"};
    // Level names sort as text, so 10 comes before 9, and a level's rows are spread over the
    // groups: 7 appears under played and again under score. Its -1 stars give no row.
    const std::vector<RecordRow> expected = {
        {"won", "10"}, {"won", "9"}, {"played", "7"}, {"stars", "10=3"},
        {"ach", "m"},  {"stat", "x=1"}, {"score", "7=5"},
    };
    EXPECT_EQ(records.WriteRows(), expected);
}

TEST(Records, ReadingSingleRows) {
    struct Case {
        const char* key;
        const char* value;
        // Whether ReadRow() knows the key. It is true even when the value is unusable and nothing
        // is stored, so a caller can tell a bad record from a setting such as theme.
        bool recordKey;
        const char* level;  // the level expected afterwards, or null when none may be added
        std::int32_t stars;
        std::int32_t medals;
        std::int64_t score;
    };
    // Level rows split at the last '=', so a=b=2 gives 2 stars to level a=b. Numbers are held to
    // their range: 9 stars become 3, 300 medals become 255. A row without '=' or without a level
    // name adds no level, and neither does a score of zero or less.
    const Case cases[] = {
        {"stars", "7=9", true, "7", 3, 0, 0},
        {"stars", "7=-2", true, "7", 0, 0, 0},
        {"stars", "7=", true, "7", 0, 0, 0},
        {"stars", "7", true, nullptr, 0, 0, 0},
        {"stars", "=2", true, nullptr, 0, 0, 0},
        {"stars", "a=b=2", true, "a=b", 2, 0, 0},
        {"stars", "7= 2x", true, "7", 2, 0, 0},
        {"medals", "4=300", true, "4", -1, 255, 0},
        {"medals", "4=-1", true, "4", -1, 0, 0},
        {"score", "7=0", true, nullptr, 0, 0, 0},
        {"score", "7=-5", true, nullptr, 0, 0, 0},
        {"score", "7=99999999999999999999", true, "7", -1, 0, std::numeric_limits<std::int64_t>::max()},
        {"won", "", true, nullptr, 0, 0, 0},
        {"Won", "1", false, nullptr, 0, 0, 0},
        {"theme", "dark", false, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Records records;
        EXPECT_EQ(records.ReadRow(c.key, c.value), c.recordKey);
        if (!c.level) {
            EXPECT_TRUE(records.levels.empty());
            continue;
        }
        const LevelRecord* level = records.Find(c.level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->stars, c.stars);
        EXPECT_EQ(level->medals, c.medals);
        EXPECT_EQ(level->score, c.score);
    }
}

TEST(Records, MedalsStatsAndTheResetMark) {
    Records records;
    records.ReadRow("ach", "first");
    records.ReadRow("ach", "first");
    records.ReadRow("ach", "");
    records.ReadRow("ach", "second");
    EXPECT_EQ(records.earnedMedals, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(records.HasMedal("second"));
    EXPECT_FALSE(records.HasMedal("Second"));

    // Stats split at the first '=', unlike level rows: a=b=5 is stat a with the text b=5, which
    // reads as 0. A later row replaces the value, so n ends at 6, and rows without a name or
    // without '=' are dropped.
    records.ReadRow("stat", "a=b=5");
    records.ReadRow("stat", "n=4");
    records.ReadRow("stat", "n=6");
    records.ReadRow("stat", "=3");
    records.ReadRow("stat", "none");
    EXPECT_EQ(records.stats, (std::map<std::string, std::int64_t>{{"a", 0}, {"n", 6}}));

    // The mark is taken whole, '=' included, and an empty value clears it.
    records.ReadRow("friends_reset", "mark=1");
    EXPECT_EQ(records.friendsReset, "mark=1");
    records.ReadRow("friends_reset", "");
    EXPECT_TRUE(records.friendsReset.empty());

    // Reading adds to what is held and never takes away.
    records.ReadRow("won", "5");
    records.ReadRow("played", "5");
    EXPECT_TRUE(records.Find("5")->won);
    EXPECT_TRUE(records.Find("5")->played);
    EXPECT_EQ(records.Find("6"), nullptr);
}

}  // namespace
}  // namespace vesk
