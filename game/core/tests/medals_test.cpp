/*
 * Checks how medals are earned, counted, saved and shown, with a fake host in place of the game
 * around them. A test sets the host's clock, friends, levels and records, calls Medals, then reads
 * the toasts, the counters and the host's tallies of saves and refreshes. Medals come from three
 * sources here: direct unlocks and counters, the timed check in UpdateFriendMedals, and the events
 * of a session's world read by UpdatePlayMedals. Finished levels go through LevelWon.
 */
#include <gtest/gtest.h>

#include "game/core/medals.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using vesk::json::Value;

// Medals goes on asking the host after construction, so tests can change these fields between
// calls, and the host is declared first so that it outlives the Medals using it. Saving and
// refreshing only count the calls: a refresh doesn't alter friends.
class FakeHost : public MedalHost {
public:
    vesk::Records& Records() override { return records; }
    void SaveSettings() override { ++saves; }
    bool FriendsJoined() const override { return joined; }
    std::int32_t FriendCount() const override { return friends; }
    void RefreshFriends() override { ++refreshes; }
    double ClockSeconds() const override { return clock; }
    const std::vector<Level>& Levels() const override { return levels; }

    vesk::Records records;
    int saves = 0, refreshes = 0;
    bool joined = false;
    std::int32_t friends = 0;
    double clock = 0;
    std::vector<Level> levels;
};

// Copies the waiting toasts into a vector, so that one comparison checks their number and their
// order.
std::vector<std::string> Toasts(const Medals& medals) { return {medals.toasts.begin(), medals.toasts.end()}; }

TEST(MedalTable, TwentyFourRowsInOrder) {
    const auto& table = MedalTable();
    ASSERT_EQ(table.size(), 24u);
    EXPECT_EQ(table.front().id, "friends_joined");
    EXPECT_EQ(table.front().title, "Card-carrying");
    EXPECT_EQ(table[13].id, "level_1");
    EXPECT_EQ(table[13].title, "Hello, Rudarera");
    EXPECT_EQ(table[21].description, "Clear 1,000 glorbits");
    EXPECT_EQ(table.back().id, "rocks_25");
    EXPECT_EQ(table.back().counter, "rocks");
    EXPECT_EQ(table.back().threshold, 25);
    for (const Medal& m : table) {
        EXPECT_GE(m.tier, 0);
        EXPECT_LE(m.tier, 3);
        EXPECT_TRUE(m.group == "friends" || m.group == "feats" || m.group == "progress" || m.group == "totals");
    }
}

TEST(Medals, EarnedOnceWithOneToastAndOneSave) {
    FakeHost host;
    Medals medals(host);
    // Only this first call has an effect. The repeat, the unknown id and the empty id must add no
    // toast, no record and no save.
    medals.UnlockMedal("first_line");
    medals.UnlockMedal("first_line");
    medals.UnlockMedal("no_such_medal");
    medals.UnlockMedal("");
    EXPECT_EQ(Toasts(medals), std::vector<std::string>{"first_line"});
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.records.earnedMedals, std::vector<std::string>{"first_line"});
}

TEST(Medals, CountersEarnAtOnceAndUnsavedChangesWaitForTheCheck) {
    FakeHost host;
    Medals medals(host);
    medals.UpdateFriendMedals();  // the first check runs at once
    // Drops whatever the first check saved, so the counts below belong to the counter changes
    // alone.
    host.saves = 0;
    medals.AddToCounter("rudarera", 0);
    medals.AddToCounter("rudarera", -5);
    EXPECT_EQ(medals.CounterValue("rudarera"), 0);
    // Reaches the medal's threshold in one step, so the medal is earned and saved without waiting
    // for a check. The 3 rocks below stay under their threshold of 25 and leave the change
    // unsaved.
    medals.AddToCounter("rudarera", 1000);
    EXPECT_EQ(Toasts(medals), std::vector<std::string>{"rudarera_1000"});
    EXPECT_EQ(host.saves, 1);  // saved by the medal
    medals.AddToCounter("rocks", 3);
    EXPECT_EQ(host.saves, 1);
    host.clock = 1.5;
    medals.UpdateFriendMedals();
    EXPECT_EQ(host.saves, 1);  // under 2 s since the last check
    // Exactly 2 s after the check at 0 is enough. The refused call at 1.5 must not have restarted
    // the wait.
    host.clock = 2.0;
    medals.UpdateFriendMedals();
    EXPECT_EQ(host.saves, 2);
    EXPECT_EQ(medals.CounterValue("rocks"), 3);
    // The counter already holds 3, so a plain addition would overflow; it stops at the 64-bit
    // limit instead.
    medals.AddToCounter("rocks", INT64_MAX);
    EXPECT_EQ(medals.CounterValue("rocks"), INT64_MAX);
}

TEST(Medals, FriendsAndProgressAtTheNextCheck) {
    FakeHost host;
    for (int n = 1; n <= 15; ++n) {
        Level level;
        level.number = n;
        level.id = "level" + std::to_string(n);
        host.levels.push_back(level);
        // Levels 13 to 15 get no record, so the furthest win is 12: enough for the medals at 1 and
        // 10, and different from the 15 levels listed.
        if (n <= 12) host.records.GetOrAdd(level.id).won = true;
    }
    host.friends = 10;
    Medals medals(host);
    // The level medals' progress is the furthest level won, whether or not a check has run.
    EXPECT_EQ(medals.CounterValue("furthest"), 12);
    medals.UpdateFriendMedals();
    EXPECT_EQ(Toasts(medals), (std::vector<std::string>{"level_1", "level_10"}));  // not joined: no friends
    EXPECT_EQ(medals.CounterValue("friends"), 0);
    EXPECT_EQ(host.refreshes, 0);
    host.joined = true;
    // The last check ran at 0, so without moving the clock the next one would be skipped and
    // joining would go unnoticed.
    host.clock = 2;
    medals.UpdateFriendMedals();
    EXPECT_EQ(Toasts(medals), (std::vector<std::string>{"level_1", "level_10", "friends_joined", "friends_1",
                                                        "friends_5", "friends_10"}));
    EXPECT_EQ(host.refreshes, 1);
    host.clock = 30;
    medals.UpdateFriendMedals();
    EXPECT_EQ(host.refreshes, 1);  // refreshed at most every 60 s
    // The first refresh was at 2, so this is exactly 60 s later. The check at 30 came only 28 s
    // after it.
    host.clock = 62;
    medals.UpdateFriendMedals();
    EXPECT_EQ(host.refreshes, 2);
}

TEST(Medals, TheAchievementsScreenShowsASecretMedalOnlyOnceEarned) {
    Medal counted{"rocks_25", "Rock breaker", "Break 25 rocks", 1, "rocks", 25, "totals", false};
    Medal secretCounted = counted;
    secretCounted.secret = true;
    Medal feat{"combo_5", "Chain reaction", "Make a combo of five", 2, "", 0, "feats", false};
    struct Case {
        const char* name;
        const Medal& medal;
        bool earned;
        // Here progress says whether a bar is shown, not how full it is. A bar needs a counter, a
        // medal not yet earned, and no secret.
        MedalFace face;
    };
    const Case cases[] = {
        {"a counted medal on its way shows its progress", counted, false, {"Rock breaker", "Break 25 rocks", true}},
        {"an earned one has no bar", counted, true, {"Rock breaker", "Break 25 rocks", false}},
        {"a feat has no counter and no bar", feat, false, {"Chain reaction", "Make a combo of five", false}},
        {"a secret one keeps its words and its progress to itself", secretCounted, false,
         {"Secret achievement", "Keep exploring", false}},
        {"until it is earned", secretCounted, true, {"Rock breaker", "Break 25 rocks", false}},
    };
    for (const Case& c : cases) {
        const MedalFace face = FaceOf(c.medal, c.earned);
        EXPECT_EQ(face.title, c.face.title) << c.name;
        EXPECT_EQ(face.description, c.face.description) << c.name;
        EXPECT_EQ(face.progress, c.face.progress) << c.name;
    }
    // No medal in the table is secret, so the rule for secret ones can only be tried on the medal
    // built above.
    for (const Medal& medal : MedalTable()) EXPECT_FALSE(medal.secret) << medal.id << ": every medal is listed openly";
}

// A session whose world holds the given events after its "start".
Session WithEvents(const std::vector<std::pair<std::string, std::vector<Value>>>& events) {
    Session session;
    session.Start(fixture::MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#######",
                                      "#######", "1212121"}),
                  1);
    // Events go straight into the world without any play, so a test can pick values that would be
    // hard to reach by moves.
    for (const auto& [name, values] : events) session.world.Emit(name, values);
    return session;
}

TEST(Medals, PlayEventsCountAndEarn) {
    FakeHost host;
    Medals medals(host);
    // The first value of a line or run and the second of a blast are added to "rudarera": 5 + 3 +
    // 3 + 4 = 15. A combo of 4 earns nothing; one of 5 earns "combo_5".
    Session session = WithEvents({{"line", {5, 1, 100}},
                                  {"run", {3, 2, 30}},
                                  {"run", {3, 2, 30}},
                                  {"combo", {4}},
                                  {"blast", {1, 4, 3, 3}},
                                  {"rock", {1, 1}},
                                  {"combo", {5}}});
    medals.UpdatePlayMedals(session, true);
    EXPECT_EQ(medals.CounterValue("rudarera"), 15);
    EXPECT_EQ(medals.CounterValue("rocks"), 1);
    EXPECT_EQ(Toasts(medals), (std::vector<std::string>{"first_line", "long_line", "combo_5"}));
    // Looked at once: a second call adds nothing.
    medals.UpdatePlayMedals(session, true);
    EXPECT_EQ(medals.CounterValue("rudarera"), 15);
    // The first value, 3, earns the triple blast, and the second adds 8 to make 23.
    session.world.Emit("blast", {3, 8, 1, 1});
    medals.UpdatePlayMedals(session, true);
    EXPECT_EQ(medals.toasts.back(), "triple_blast");
    EXPECT_EQ(medals.CounterValue("rudarera"), 23);
}

TEST(Medals, EventsOfAGameThatDoesntCountAreNeverCounted) {
    FakeHost host;
    Medals medals(host);
    Session session = WithEvents({{"line", {3, 1, 60}}});
    // A game that doesn't count still has its events marked as looked at. Otherwise the next call,
    // with true, would count this line after all.
    medals.UpdatePlayMedals(session, false);
    medals.UpdatePlayMedals(session, true);
    EXPECT_TRUE(medals.toasts.empty());
    EXPECT_EQ(medals.CounterValue("rudarera"), 0);
    // A new level is looked at from its "start" on.
    session.Start(session.level, 2);
    session.world.Emit("line", {3, 1, 60});
    medals.UpdatePlayMedals(session, true);
    EXPECT_EQ(medals.CounterValue("rudarera"), 3);
}

TEST(Medals, LevelEndMedals) {
    struct Case {
        std::uint8_t type;
        bool user;
        std::int32_t stars;
        std::vector<std::string> toasts;
    };
    // A logic level earns "logic_won" whatever its stars, and three stars add their own medal
    // before it. A player's own level earns neither, even with three stars.
    const Case cases[] = {
        {kNormal, false, 3, {"three_stars"}},
        {kNormal, false, 2, {}},
        {kLogic4, false, 1, {"logic_won"}},
        {kLogic, false, 3, {"three_stars", "logic_won"}},
        {kLogic, true, 3, {}},
    };
    for (const Case& c : cases) {
        // A medal is earned once per host, so each case needs fresh records or the second
        // "three_stars" would give no toast.
        FakeHost host;
        Medals medals(host);
        Level level;
        level.type = c.type;
        level.user = c.user;
        medals.LevelWon(level, c.stars);
        EXPECT_EQ(Toasts(medals), c.toasts);
    }
}

}  // namespace
}  // namespace qz
