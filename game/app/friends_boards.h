#pragma once
// The best-score report sent after every finished level, and the following of the
// service's board resets: from a reset on, only the scores made since count.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/settings.h"
#include "game/app/friends_service.h"
#include "game/core/level.h"

namespace qz {

// A finished level as the report reads it.
struct FinishedGame {
    std::string levelId;
    std::int32_t score = 0;
    std::uint64_t ticks = 0;  // its length in ticks of 1/30 s
    bool won = false;
    std::int32_t twoStars = 0;    // the score for two stars; 0 or less: none
    std::int32_t threeStars = 0;  // likewise for three
    bool userLevel = false;
};

// The level's part of the report: its id, score, whole seconds (rounded up) and stars.
LevelBestRecord FriendsLevelBest(const FinishedGame& game);

// The total reported: each level's friends score once a reset time is kept, else its best.
std::int64_t FriendsTotal(const vesk::Records& records, const std::vector<Level>& levels);

// What the Leaderboards tab asks for each frame it is shown: this game's friends board at
// most once a minute, and the world's best lists at most every five minutes.
void RefreshBoards(FriendsService& friends, double now);

// Reports a finished level when the player has joined and it is a level of the pack:
// raises "friendsBest" (saved with the settings' next save), marks both boards as just
// asked for, posts the report and syncs the view. nextLevel is the next level to play.
// Gives whether a report was posted.
bool SubmitFriendsBest(FriendsService& friends, vesk::Settings& settings, const std::vector<Level>& levels,
                       std::int32_t nextLevel, const FinishedGame& game);

// Takes notice of a newer board reset in the view: keeps its time in the records, sets
// every level's friends score and "friendsBest" to 0. True when it did, so the caller
// saves the settings.
bool CheckFriendsReset(const FriendsService& friends, vesk::Settings& settings);

}  // namespace qz
