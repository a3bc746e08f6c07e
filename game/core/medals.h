#pragma once
// The game's 24 medals: the fixed table, and the rules that earn them from counters,
// friends, progress through the level pack and the world's events.
//
// The medals keep their state here and reach the rest of the game through MedalHost, so
// that they are tested without the application: the player's records, saving the settings
// file, the friends service's snapshot, the application clock and the level pack.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/records.h"
#include "game/core/level.h"
#include "game/core/session.h"

namespace qz {

struct Medal {
    std::string id;
    std::string title;
    std::string description;
    std::int32_t tier = 0;
    std::string counter;  // empty: earned by events or at a level's end
    std::int64_t threshold = 0;
    std::string group;  // "friends", "feats", "progress" or "totals"
    bool secret = false;  // hidden until earned (none of the game's medals is)
};

// What the achievements screen shows of a medal: a secret one not yet earned keeps its
// title and description to itself and shows no progress; any other shows its own, and its
// progress while it has a counter and is not earned.
struct MedalFace {
    std::string title;
    std::string description;
    bool progress = false;
};
MedalFace FaceOf(const Medal& medal, bool earned);

// The 24 rows, built once on first use (safe on two threads at once), read-only after.
const std::vector<Medal>& MedalTable();

class MedalHost {
public:
    virtual ~MedalHost() = default;
    virtual vesk::Records& Records() = 0;
    virtual void SaveSettings() = 0;
    // The friends service: whether the player has joined it, the number of friends in its
    // list, and a refresh of that list (not forced).
    virtual bool FriendsJoined() const = 0;
    virtual std::int32_t FriendCount() const = 0;
    virtual void RefreshFriends() = 0;
    // The application clock in seconds (the sum of the frames' smoothed times).
    virtual double ClockSeconds() const = 0;
    // The level pack's levels.
    virtual const std::vector<Level>& Levels() const = 0;
};

class Medals {
public:
    explicit Medals(MedalHost& host) : host_(host) {}

    // Earns a medal of the table once: records it, saves the settings and queues a toast.
    void UnlockMedal(std::string_view id);
    // Adds a positive amount to a stat and earns the medals it reaches.
    void AddToCounter(std::string_view name, std::int64_t amount);
    // "friends": the friends the player has while joined; "furthest": the highest level of
    // the pack won; any other name: the stat.
    std::int64_t CounterValue(std::string_view name) const;
    // The friends-and-counters check; called every frame, it works at most every 2 s.
    void UpdateFriendMedals();
    // The play medals from the world's new events; counts: the game counts for the best
    // score. Called every frame by the play view.
    void UpdatePlayMedals(const Session& session, bool counts);
    // The level-end medals, when a level of the pack ended won while the game counts.
    void LevelWon(const Level& level, std::int32_t stars);

    std::deque<std::string> toasts;  // medal ids for the achievements overlay, oldest first

private:
    std::int64_t FurthestWon() const;

    MedalHost& host_;
    bool counterChanged_ = false;
    bool checked_ = false;
    double lastCheck_ = 0;
    bool refreshed_ = false;
    double lastRefresh_ = 0;
    std::uint64_t lastEvent_ = 0;
    std::int32_t startsSeen_ = 0;
};

}  // namespace qz
