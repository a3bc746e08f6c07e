#pragma once
// The player's identity on this computer ("player.json" in the friends folder) and one
// cached reply of the service (a file in the folder "cache").
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/foundation/json.h"

namespace vesk::friends {

struct Player {
    std::string token;  // the bearer token: a secret, never logged or shown
    std::string pid;
    std::string code;
    std::string display;
    std::string name;
    std::string initial;
    std::string visibility = "friends";
    std::string joinedIn;
    std::string updated;
    std::int32_t avatar = 0;
    bool child = false;
    bool email = false;
};

struct CacheEntry {
    std::string path;      // "url" in the file
    std::string etag;
    std::string fetched;   // a FormatTime text
    std::string ownerPid;  // "pid" in the file
    std::int32_t maxAge = 0;
    json::Value body;
};

// Copies the identity members of a reply or of "player.json" into the player; members
// that are missing or of another type leave the fields as they were. "joinedIn" and
// "updated" are not read here.
void ReadIdentity(const json::Value& object, Player& player);

// The object written to "player.json"; "updated" is the time of writing when the
// player's own is empty.
json::Value IdentityFile(const Player& player, std::int64_t now);

// The identity held in a "player.json" text; false (player empty) when it holds no
// format-1 identity with a token.
bool ParseIdentityFile(std::string_view text, Player& player);

// Deletes "player.json" and the "cache" folder; failures are ignored.
void DeletePlayerFiles(const std::filesystem::path& folder);

// The file of a cache name, and the entry's object and its reading.
std::filesystem::path CacheFile(const std::filesystem::path& folder, const std::string& name);
json::Value CacheObject(const CacheEntry& entry);
bool ParseCacheEntry(std::string_view text, CacheEntry& entry);

}  // namespace vesk::friends
