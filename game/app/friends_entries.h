#pragma once
// The game's view of the player service: the entries the friends screens draw (the player,
// friends, requests and board rows), built from the service's records, and the record the
// game reports after a level.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/json.h"
#include "engine/friends/player.h"
#include "engine/friends/records.h"

namespace qz {

// This game's id in the player service.
inline constexpr const char* kFriendsGameId = "rudarera";

struct FriendGame {
    std::string game;
    std::string levelId;
    std::string last;
    std::int64_t score = 0;
    std::int32_t level = 0;
};

struct FriendEntry {
    std::string pid;
    std::string display;
    std::string code;
    std::string visibility;
    std::string last;
    std::string name;
    std::string initial;
    std::int32_t avatar = 0;
    bool child = false;
    bool email = false;
    bool me = false;
    std::int64_t score = 0;
    std::int32_t level = 0;
    std::int32_t rank = 0;
    std::string levelId;
    std::vector<FriendGame> games;
};

struct FriendsView {
    std::vector<FriendEntry> friends;
    std::vector<FriendEntry> incoming;
    std::vector<FriendEntry> outgoing;
};

struct LevelBestRecord {
    std::string levelId;
    std::int32_t out = 0;
    std::int32_t seconds = 0;
    std::int32_t stars = 0;
};

// This game's number of the level with an id, or the number given when it has none.
using LevelLookup = std::function<std::int32_t(const std::string& levelId, std::int32_t level)>;

FriendEntry MakeFriendEntry(const vesk::friends::Friend& record, const LevelLookup& levelOf);
FriendEntry MakeMeEntry(const vesk::friends::Player& player);
FriendEntry MakeBoardEntry(const vesk::friends::BoardRow& row, std::int32_t rank, const LevelLookup& levelOf);
FriendsView BuildFriendsView(const vesk::friends::FriendsList& list, const LevelLookup& levelOf);
vesk::json::Value MakeFriendsBest(std::int64_t score, std::int32_t level, const std::string& levelId,
                                  const LevelBestRecord& best);

}  // namespace qz
