// The rules that choose a level for every screen, on a small pack of three.
#include "game/app/desktop/level_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz {
namespace {

std::vector<Level> Pack(int count) {
    std::vector<Level> levels;
    for (int number = 1; number <= count; ++number) {
        Level level;
        level.number = number;
        level.id = "level00" + std::to_string(number);
        levels.push_back(level);
    }
    return levels;
}

TEST(LevelRules, TheNextLevelFollowsTheFurthestWonWithinThePack) {
    struct Case {
        std::vector<const char*> won;
        std::int32_t furthest;
        std::int32_t next;
    };
    const Case cases[] = {
        {{}, 0, 1},
        {{"level001"}, 1, 2},
        {{"level002"}, 2, 3},                // a level won out of order counts
        {{"level001", "level003"}, 3, 3},    // the pack's last: it is offered again
        {{"elsewhere"}, 0, 1},               // a record of no level in the pack
    };
    const std::vector<Level> levels = Pack(3);
    for (const Case& c : cases) {
        vesk::Records records;
        for (const char* id : c.won) records.GetOrAdd(id).won = true;
        EXPECT_EQ(FurthestWon(levels, records), c.furthest) << c.won.size();
        EXPECT_EQ(NextToPlay(levels, records), c.next) << c.won.size();
    }
    EXPECT_EQ(NextToPlay({}, vesk::Records()), 1);
}

TEST(LevelRules, ABestScoreComesFromThePacksRecordOnly) {
    vesk::Records records;
    records.GetOrAdd("level002").score = 1200;
    Level level = Pack(3)[1];
    EXPECT_EQ(BestScore(level, records), 1200);
    EXPECT_EQ(BestScore(Pack(3)[0], records), 0);  // no record
    level.user = true;
    EXPECT_EQ(BestScore(level, records), 0);  // a player's own level keeps no best here
    level.user = false;
    level.id.clear();
    EXPECT_EQ(BestScore(level, records), 0);
}

}  // namespace
}  // namespace qz
