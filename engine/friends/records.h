#pragma once
// The records the player service's replies are read into, and the join form.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/json.h"

namespace vesk::friends {

struct JoinForm {
    std::string name;
    std::string initial;
    std::string visibility = "friends";
    std::int32_t avatar = 0;
    bool over13 = true;
    bool parentOk = false;
};

struct GameProgress {
    std::string game;
    std::string levelId;
    std::string last;
    double score = -1;
    std::int32_t level = -1;
};

struct Friend {
    std::string pid;
    std::string name;
    std::int32_t avatar = 0;
    std::vector<GameProgress> games;
};

struct FriendsList {
    std::vector<Friend> friends;
    std::vector<Friend> incoming;
    std::vector<Friend> outgoing;
};

struct BoardRow {
    std::string pid;
    std::string name;
    std::string levelId;
    std::string last;
    std::int32_t avatar = 0;
    std::int32_t level = -1;
    double score = -1;
    bool me = false;
};

struct LevelBest {
    std::string pid;
    std::string name;
    std::int32_t avatar = 0;
    std::int32_t out = 0;
    std::int32_t seconds = -1;
    std::int32_t stars = -1;
    bool me = false;
};

std::vector<GameProgress> ParseGameProgress(const json::Value& array);
Friend ParseFriend(const json::Value& object);
// Each parser empties its output first and fails on a body that is not an object.
bool ParseFriends(const json::Value& body, FriendsList& list);
bool ParseBoard(const json::Value& body, std::vector<BoardRow>& rows, std::string& resetAt);
bool ParseLevelBests(const json::Value& body, std::vector<LevelBest>& rows);

// A member read by the records' rule: a number's whole part as a 32-bit integer
// (saturating), or the fallback when the member is not a number.
std::int32_t WholeMember(const json::Value& object, const char* key, std::int32_t fallback);

}  // namespace vesk::friends
