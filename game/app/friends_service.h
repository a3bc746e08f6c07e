#pragma once
// The game's side of the player service: it owns the engine's service, starts it with
// this game's id, transport, folder and signing key, and copies the service's snapshot
// into the entries the friends screens, the medals and the best-score report read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/friends/reply.h"
#include "engine/friends/service.h"
#include "game/app/friends_entries.h"

namespace qz {

// The offline transport: every request is answered from the JSON file of canned replies.
vesk::friends::Transport FakeTransport(const std::filesystem::path& file);

class FriendsService {
public:
    FriendsService() = default;

    // Starts the service once, at the end of start-up: the transport is the canned replies
    // of the file QZ_FRIENDS_FAKE names (when it is set at all), else the web; the folder is
    // QZ_FRIENDS_DIR when set and not empty, else the shared friends folder.
    void Start();
    // Start with the folder and transport given.
    void StartWith(const std::filesystem::path& folder, vesk::friends::Transport transport);
    // Copies the snapshot into the view; every frame after the service's Drain.
    void Sync();

    void Join(const std::string& name, const std::string& initial, std::int32_t picture, bool over13, bool parentOk,
              bool wantsPublic);
    void ChangeProfile(const std::string& name, const std::string& initial, std::int32_t picture, bool wantsPublic);
    // Throttled refreshes on the game's clock (one minute each).
    void RefreshFriends(double now);
    void RefreshGameFriends(double now);
    // The picture pack's folder; empty while the service has no client.
    std::filesystem::path AvatarFolder() const;
    // Whether the player has joined (the service's identity has a token).
    bool Joined() const { return !service.player.token.empty(); }

    FriendEntry me;
    std::vector<FriendEntry> friends;
    std::vector<FriendEntry> incoming;
    std::vector<FriendEntry> outgoing;
    std::vector<FriendEntry> gameBoard;
    std::vector<FriendEntry> topByScore;
    std::vector<FriendEntry> topByLevel;
    std::vector<std::pair<std::int32_t, std::string>> pictures;
    std::string message;
    bool messageIsError = false;
    std::string linkCode;
    bool recoverCodeSent = false;
    std::int32_t packGeneration = 0;
    LevelLookup levelOf;
    std::string resetAt;
    bool checkingPictures = false;
    vesk::friends::Service service;
    double now = 0;
    double lastFriendsRefresh = -1e9;
    double lastGameFriendsRefresh = -1e9;
    double lastTopRefresh = -1e9;
    double lastGamesRefresh = -1e9;
};

}  // namespace qz
