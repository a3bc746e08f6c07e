/*
 * Converts between the friends service's records and the game's own. Incoming friends, board rows
 * and the player become one entry type, with scores cut to whole numbers and levels passed through
 * a lookup that the caller supplies. Going out, a total, a level and the best result become a JSON
 * object whose optional fields are left out when they hold nothing.
 */
#include "game/app/friends_entries.h"

#include <cmath>

namespace qz {
namespace {

// A score's whole part, never below 0 (and, for a reply that claims the impossible, never
// past what 64 bits hold).
std::int64_t WholeScore(double score) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(score > 0)) return 0;
    // Converting a double beyond the 64-bit range is undefined; the limit of about 9.22e18 lies
    // just above this cut.
    if (score >= 9.2e18) return std::int64_t(9.2e18);
    return std::int64_t(std::trunc(score));
}

// A level clamped to 0, then put in this game's numbers when the lookup knows its id.
std::int32_t LevelNumber(const std::string& levelId, std::int32_t level, const LevelLookup& levelOf) {
    const std::int32_t clamped = level < 1 ? 0 : level;
    // An empty lookup is skipped, as calling it would throw. With no id and a level of 0 or less
    // there is nothing to look up, so 0 comes back.
    if (levelOf && (!levelId.empty() || clamped > 0)) return levelOf(levelId, clamped);
    return clamped;
}

}  // namespace

FriendEntry MakeFriendEntry(const vesk::friends::Friend& record, const LevelLookup& levelOf) {
    FriendEntry entry;
    entry.pid = record.pid;
    entry.display = record.name;
    entry.avatar = record.avatar;
    for (const vesk::friends::GameProgress& progress : record.games) {
        FriendGame game;
        game.game = progress.game;
        game.levelId = progress.levelId;
        game.last = progress.last;
        game.score = WholeScore(progress.score);
        // Only this game's levels go through the lookup; another game's number means nothing to it
        // and is just kept from going below 0.
        game.level = progress.game == kFriendsGameId ? LevelNumber(progress.levelId, progress.level, levelOf)
                                                     : (progress.level < 1 ? 0 : progress.level);
        // The entry takes the latest time among its games. This has to read the game before the
        // push below moves it away.
        if (game.last > entry.last) entry.last = game.last;
        entry.games.push_back(std::move(game));
    }
    return entry;
}

FriendEntry MakeMeEntry(const vesk::friends::Player& player) {
    FriendEntry entry;
    entry.pid = player.pid;
    entry.display = player.display;
    entry.code = player.code;
    entry.visibility = player.visibility;
    entry.name = player.name;
    entry.initial = player.initial;
    entry.avatar = player.avatar;
    entry.child = player.child;
    entry.email = player.email;
    entry.me = true;
    return entry;
}

FriendEntry MakeBoardEntry(const vesk::friends::BoardRow& row, std::int32_t rank, const LevelLookup& levelOf) {
    FriendEntry entry;
    entry.pid = row.pid;
    entry.display = row.name;
    entry.avatar = row.avatar;
    entry.last = row.last;
    entry.me = row.me;
    entry.levelId = row.levelId;
    entry.rank = rank;
    entry.score = WholeScore(row.score);
    // A row with level -3 and no id shows level 0, while one with an id is still looked up, with 0
    // as its level.
    entry.level = LevelNumber(row.levelId, row.level, levelOf);
    return entry;
}

FriendsView BuildFriendsView(const vesk::friends::FriendsList& list, const LevelLookup& levelOf) {
    FriendsView view;
    for (const auto& record : list.friends) view.friends.push_back(MakeFriendEntry(record, levelOf));
    for (const auto& record : list.incoming) view.incoming.push_back(MakeFriendEntry(record, levelOf));
    for (const auto& record : list.outgoing) view.outgoing.push_back(MakeFriendEntry(record, levelOf));
    return view;
}

vesk::json::Value MakeFriendsBest(std::int64_t score, std::int32_t level, const std::string& levelId,
                                  const LevelBestRecord& best) {
    vesk::json::Value record = vesk::json::Value::Object();
    // JSON numbers are doubles here, so a total is exact up to 2^53.
    record.Set("score", double(score));
    record.Set("level", level);
    if (!levelId.empty()) record.Set("levelId", levelId);
    if (!best.levelId.empty()) {
        // The nested object is filled through the reference that Set returns, after it has been
        // placed in the record.
        vesk::json::Value& levelBest = record.Set("levelBest", vesk::json::Value::Object());
        levelBest.Set("levelId", best.levelId);
        levelBest.Set("out", best.out);
        if (best.seconds > 0) levelBest.Set("seconds", best.seconds);
        // A lost level has 0 stars, so its report carries the score without a stars field.
        if (best.stars > 0) levelBest.Set("stars", best.stars);
    }
    return record;
}

}  // namespace qz
