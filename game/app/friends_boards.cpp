/*
 * Turns a finished level into a report for the friends service and keeps the local scores in line
 * with board resets. The level's own result and the total over the pack's levels go into one
 * posted record. The reset time kept in the records decides which score the total sums, so the
 * reset check changes what later reports send.
 */
#include "game/app/friends_boards.h"

#include <cstdlib>

#include "engine/friends/time_text.h"

namespace qz {

LevelBestRecord FriendsLevelBest(const FinishedGame& game) {
    LevelBestRecord best;
    best.levelId = game.levelId;
    best.out = game.score;
    // Adding 29 rounds up: 60 ticks give 2 s, 61 give 3. The cap keeps the narrowing to 32 bits in
    // range.
    best.seconds = std::int32_t(std::min<std::uint64_t>((game.ticks + 29) / 30, 0x7FFFFFFF));
    if (!game.won) {
        // The higher threshold is tested first, as a score that reaches three stars normally
        // reaches two as well. A win with no thresholds set still earns one star.
        best.stars = 0;
    } else if (game.threeStars > 0 && game.score >= game.threeStars) {
        best.stars = 3;
    } else if (game.twoStars > 0 && game.score >= game.twoStars) {
        best.stars = 2;
    } else {
        best.stars = 1;
    }
    return best;
}

std::int64_t FriendsTotal(const vesk::Records& records, const std::vector<Level>& levels) {
    std::int64_t total = 0;
    for (const Level& level : levels) {
        const vesk::LevelRecord* record = records.Find(level.id);
        if (record) total += records.friendsReset.empty() ? record->score : record->friendsScore;
    }
    return total;
}

void RefreshBoards(FriendsService& friends, double now) {
    friends.RefreshGameFriends(now);
    if (now - friends.lastTopRefresh < 300) return;
    friends.lastTopRefresh = now;
    friends.service.RefreshTop(false, "");
}

bool SubmitFriendsBest(FriendsService& friends, vesk::Settings& settings, const std::vector<Level>& levels,
                       std::int32_t nextLevel, const FinishedGame& game) {
    if (!friends.Joined() || game.userLevel || game.levelId.empty()) return false;
    // Missing or unreadable text parses as 0, so only a score above 0 is then stored.
    if (game.score > std::strtoll(settings.GetText("friendsBest").c_str(), nullptr, 10)) {
        settings.values["friendsBest"] = std::to_string(game.score);
    }
    std::int32_t level = 1;
    std::string levelId = game.levelId;
    for (const Level& candidate : levels) {
        if (candidate.number == nextLevel) {
            level = candidate.number;
            levelId = candidate.id;
            break;
        }
    }
    // Stamped before posting, so RefreshBoards holds off its own top-list request for the next 300
    // s.
    friends.lastGameFriendsRefresh = friends.now;
    friends.lastTopRefresh = friends.now;
    friends.service.PlayedGame(
        MakeFriendsBest(FriendsTotal(settings.records, levels), level, levelId, FriendsLevelBest(game)));
    friends.Sync();
    return true;
}

bool CheckFriendsReset(const FriendsService& friends, vesk::Settings& settings) {
    const std::string& t = friends.resetAt;
    if (t.empty()) return false;
    const std::string& k = settings.records.friendsReset;
    if (k == t) return false;
    // Times are compared parsed, so another spelling of the same moment, or an older reset, does
    // not wipe the scores again.
    if (!k.empty() && vesk::friends::ParseTime(k) >= vesk::friends::ParseTime(t)) return false;
    settings.records.friendsReset = t;
    for (auto& [id, record] : settings.records.levels) record.friendsScore = 0;
    settings.values["friendsBest"] = "0";
    return true;
}

}  // namespace qz
