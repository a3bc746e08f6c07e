/*
 * Checks the plain logic behind the result panel, with no ImGui involved: number grouping, the
 * heading and reason texts, the stars earned, the score lines, which buttons are offered, and how
 * the facts are gathered from a world. Most tests start from a won game built by a small helper
 * and change only the fields they are about. The functions under test take the facts and return
 * text or values, so no order of calls matters between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/format_thousands.h"
#include "game/screens/level_result.h"

namespace qz {
namespace {

TEST(FormatThousands, Groups) {
    // The minus sign must not count as a digit, or -999 would gain a comma. INT64_MIN has no
    // positive counterpart in 64 bits, so a plain negation would overflow on it.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},           {999, "999"},     {1000, "1,000"},          {1234567, "1,234,567"},
        {-1234, "-1,234"},  {-999, "-999"},   {100000, "100,000"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatThousands(value), text) << value;
}

// A won game out of 234 levels; every other field keeps its default, which the tests then override
// one at a time.
ResultFacts Won(std::int32_t number, std::int64_t score) {
    ResultFacts f;
    f.won = true;
    f.number = number;
    f.score = score;
    f.levelCount = 234;
    return f;
}

TEST(LevelResult, HeadingAndReasons) {
    ResultFacts won = Won(12, 0);
    EXPECT_EQ(ResultHeading(won), "Level 12 complete!");
    ResultFacts lost = won;
    lost.won = false;
    EXPECT_EQ(ResultHeading(lost), "Level 12 failed");
    // An empty reason and one the function has no text for both fall back to the same sentence.
    const std::pair<const char*, const char*> reasons[] = {
        {"moves", "Out of moves."},
        {"time", "Out of time."},
        {"bomb", "You touched a bomb!"},
        {"collect", "There's nothing left to collect."},
        {"", "Not this time."},
        {"shield", "Not this time."},
    };
    for (const auto& [why, text] : reasons) EXPECT_EQ(LostReason(why), text) << why;
}

TEST(LevelResult, EarnedStars) {
    struct Case {
        std::array<std::int32_t, 3> stars;
        std::int64_t score;
        int earned;
    };
    // A win is worth one star even with no marks set. A mark of zero is unset and cannot be
    // reached, so 250 against 100/0/300 gives one star. The highest mark reached decides: 300
    // against 0/0/300 gives three, although the second mark is missing.
    const Case cases[] = {
        {{0, 0, 0}, 99999, 1},     {{100, 200, 300}, 50, 1},   {{100, 200, 300}, 200, 2},
        {{100, 200, 300}, 299, 2}, {{100, 200, 300}, 300, 3},  {{100, 0, 300}, 250, 1},
        {{100, 200, 0}, 9999, 2},  {{0, 0, 300}, 300, 3},
    };
    for (const Case& c : cases) {
        ResultFacts f = Won(1, c.score);
        f.stars = c.stars;
        EXPECT_EQ(EarnedStars(f), c.earned) << c.stars[0] << "/" << c.stars[1] << "/" << c.stars[2] << " " << c.score;
    }
}

TEST(LevelResult, Lines) {
    ResultFacts f = Won(3, 1234567);
    // The best is printed as given, even though this score is higher.
    f.best = 2000;
    EXPECT_EQ(ResultLines(f), (std::vector<std::string>{"Score: 1,234,567", "Your best: 2,000"}));
    f.userLevel = true;
    // A game that doesn't count gets the reason in place of the best, and the full stop is added
    // to the given text.
    f.counts = false;
    f.whyNot = "it's a user level";
    EXPECT_EQ(ResultLines(f),
              (std::vector<std::string>{"Score: 1,234,567", "This one doesn't count: it's a user level."}));
}

TEST(LevelResult, Buttons) {
    struct Case {
        const char* name;
        bool won, watching, replayKept;
        std::int32_t number;
        std::vector<std::string> labels;
        std::int32_t mapAt;
    };
    // A watched game leaves the map at its own level even when it was won, while a played win
    // moves it on from 5 to 6. The last level has no next one, so that button is dropped and the
    // map stays at 234.
    const std::vector<Case> cases{
        {"won mid-pack", true, false, true, 5, {"Next level", "Again", "Watch it again", "Map"}, 6},
        {"won the last level", true, false, true, 234, {"Again", "Watch it again", "Map"}, 234},
        {"lost", false, false, false, 5, {"Try again", "Map"}, 5},
        {"watched a recorded game to its end", true, true, false, 5, {"Play", "Map"}, 5},
        {"watched a lost recorded game", false, true, false, 5, {"Play", "Map"}, 5},
    };
    for (const Case& c : cases) {
        // The helper fills in the level count; the row then overwrites the win.
        ResultFacts f = Won(c.number, 0);
        f.won = c.won;
        f.watching = c.watching;
        f.replayKept = c.replayKept;
        std::vector<std::string> labels;
        for (const ResultButtonInfo& b : ResultButtons(f)) labels.push_back(b.label);
        EXPECT_EQ(labels, c.labels) << c.name;
        EXPECT_EQ(MapLevelAfter(f), c.mapAt) << c.name;
    }
}

TEST(LevelResult, FactsFromTheWorld) {
    World w;
    w.outcome = 2;
    w.why = "bomb";
    w.score = 77;
    w.level.number = 8;
    w.level.user = true;
    w.level.stars = {10, 20, 30};
    // Outcome 2 is a loss. The best, the replay flag and the reason for not counting are passed in
    // beside the world.
    const ResultFacts f = ResultFactsOf(w, false, true, 500, false, "it was rewound", 234);
    EXPECT_FALSE(f.won);
    EXPECT_EQ(f.number, 8);
    EXPECT_EQ(f.score, 77);
    EXPECT_EQ(f.why, "bomb");
    EXPECT_TRUE(f.userLevel);
    EXPECT_EQ(f.stars[2], 30);
    EXPECT_EQ(f.best, 500);
    EXPECT_EQ(f.whyNot, "it was rewound");
    EXPECT_TRUE(f.replayKept);
}

}  // namespace
}  // namespace qz
