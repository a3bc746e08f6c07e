/*
 * Checks how the events of a game become sounds, rumbles and callouts on the screen. Each test
 * builds a world, appends numbered events to its log and passes it to PlayCues, which reads on
 * from the cursor in the cue state, sends sounds to the sink and writes words and texts into the
 * popups. The state is meant to live across frames and games, so several tests call PlayCues
 * repeatedly with the same one to see what is remembered and what NewGame resets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/play_cues.h"

namespace qz {
namespace {

using vesk::json::Value;

// Turns sounds and rumbles into short strings in one list, so their order can be compared. A gain
// of 1 adds nothing and 0.5 becomes "@0.50". The digits are cut off, not rounded: a rumble
// strength of 0.55 would read as 0.5.
class Recorder : public CueSink {
public:
    void Play(std::string_view sound, float gain) override {
        played.push_back(std::string(sound) + (gain == 1 ? "" : "@" + std::to_string(gain).substr(0, 4)));
    }
    void Rumble(float low, float high, float seconds) override {
        played.push_back("rumble " + std::to_string(low).substr(0, 3) + " " + std::to_string(high).substr(0, 3) +
                         " " + std::to_string(seconds).substr(0, 3));
    }
    std::vector<std::string> played;
};

// A running game with an empty event log; the level number matters because some cues depend on it.
World Playing(int levelNumber) {
    World w;
    w.running = true;
    w.level.number = levelNumber;
    return w;
}

// One event after another, numbered from 1 as the world numbers them.
void Emit(World& w, const std::string& name, std::vector<Value> values = {}) {
    // The counter goes up before it is used, so it ends equal to the newest event's number. The
    // tests compare the cursor with it.
    w.events.push_back(WorldEvent(++w.eventSeq, name, std::move(values)));
}

// The defaults mean that no word and no text appear, so a row names them only when it expects
// them.
struct Case {
    const char* name;
    int level;
    std::vector<std::pair<std::string, std::vector<Value>>> events;
    std::vector<std::string> sounds;
    int word = -1;
    std::string text{};
};

TEST(PlayCues, SoundsAndCallouts) {
    // Events may carry too few fields, and the rows pin down what happens then: a pick counts as
    // plain, a blast as single, a second is ignored and a lost game gets the general text. The
    // glass row puts a beep first so that the pick is event 2, as its sound depends on that
    // number. The heartbeat starts at 15 seconds and grows louder towards the end, from 0.10 to
    // 0.80 at three seconds.
    const std::vector<Case> cases{
        {"a plain pick tries", 9, {{"pick", {Value(1), Value(2), Value(3), Value(4), Value(false)}}}, {"m_try"}},
        {"a pick under glass plays a glass sound by sequence number",
         9,
         {{"beep", {}}, {"pick", {Value(1), Value(2), Value(3), Value(4), Value(true)}}},
         {"m_beeps", "m_glass3"}},
        {"a pick with too few fields tries", 9, {{"pick", {Value(true)}}}, {"m_try"}},
        {"tutorial beeps", 9, {{"tutorial", {}}}, {"m_beeps"}},
        {"explosions are quieter", 9, {{"explode", {}}}, {"m_explode@0.50"}},
        {"rock clangs", 9, {{"rock", {}}}, {"m_clang"}},
        {"a bomb beeps, explodes and rumbles", 9, {{"bomb", {}}}, {"m_beeps", "m_explode", "rumble 0.8 0.8 0.6"}},
        {"on level 4 a swap plays and shows no word", 4, {{"swap", {}}}, {"m_swap"}},
        {"on level 3 a swap shows its word too", 3, {{"swap", {}}}, {"m_swap"}, kWordSwap},
        {"on level 1 the first line shows connect, silently; the second nothing",
         1,
         {{"line", {}}, {"line", {}}},
         {},
         kWordConnect},
        {"a logic tap on level 2 shows click", 2, {{"logic", {}}}, {}, kWordClick},
        {"on level 1, which takes swaps only, a line that did nothing is answered with swap",
         1,
         {{"beep", {}}},
         {"m_beeps"},
         kWordSwap},
        {"on level 2 a line that did nothing only beeps", 2, {{"beep", {}}}, {"m_beeps"}},
        {"a triple blast", 9, {{"blast", {Value(3)}}}, {"m_powerup"}, -1, "Triple blast!"},
        {"a single blast", 9, {{"blast", {Value(1)}}}, {"m_powerup"}, -1, "Blast!"},
        {"a blast without fields", 9, {{"blast", {}}}, {"m_powerup"}, -1, "Blast!"},
        {"fifteen seconds left: the quietest heartbeat", 9, {{"second", {Value(15)}}}, {"m_heart@0.10"}},
        {"sixteen seconds left: nothing", 9, {{"second", {Value(16)}}}, {}},
        {"three seconds left", 9, {{"second", {Value(3)}}}, {"m_heart@0.80"}},
        {"a second without fields", 9, {{"second", {}}}, {}},
        {"won", 9, {{"decided", {Value("won")}}}, {"m_rudarera"}, -1, "Rudarera!"},
        {"lost to a bomb", 9, {{"decided", {Value("lost"), Value("bomb")}}}, {}, -1, "Oh no!"},
        {"out of time", 9, {{"decided", {Value("lost"), Value("time")}}}, {}, -1, "Out of time"},
        {"out of moves", 9, {{"decided", {Value("lost"), Value("moves")}}}, {}, -1, "Out of moves"},
        {"decided without fields", 9, {{"decided", {}}}, {}, -1, "Oh no!"},
        {"unknown events are quiet", 9, {{"start", {}}, {"collect", {Value(1)}}}, {}},
    };
    // Each row gets a fresh state, so words shown once a game in one row can't go missing in the
    // next.
    for (const Case& c : cases) {
        World w = Playing(c.level);
        for (const auto& [name, values] : c.events) Emit(w, name, values);
        CueState state;
        PlayPopups popups;
        Recorder sink;
        CueContext context;
        context.now = 5;
        PlayCues(state, popups, w, context, sink);
        EXPECT_EQ(sink.played, c.sounds) << c.name;
        EXPECT_EQ(popups.calloutWord, c.word) << c.name;
        EXPECT_EQ(popups.calloutText, c.text) << c.name;
        const bool callout = c.word >= 0 || !c.text.empty();
        // A callout is stamped with the current time, here 5. The start stays at its initial -10
        // when nothing was shown.
        EXPECT_EQ(popups.calloutStart, callout ? 5 : -10) << c.name;
        // The cursor moves past events that made no cue as well, so they are not looked at again.
        EXPECT_EQ(state.cueCursor, w.eventSeq) << c.name;
    }
}

// The swap word answers every line that did nothing on the swaps-only level, not only the
// first, while the one-time words stay one-time.
TEST(PlayCues, SwapsOnlyLevelAnswersEveryLineThatDidNothing) {
    CueState state;
    PlayPopups popups;
    Recorder sink;
    World w = Playing(1);
    Emit(w, "swap");
    // The first value of the context is the time, which becomes the start of the callout.
    PlayCues(state, popups, w, {1, false}, sink);
    EXPECT_EQ(popups.calloutWord, kWordSwap);
    EXPECT_EQ(popups.calloutStart, 1);
    for (double now : {4.0, 9.0}) {
        // Cleared by hand, since otherwise the word left from the round before would pass for a
        // new one.
        popups.calloutWord = -1;
        Emit(w, "beep");
        PlayCues(state, popups, w, {now, false}, sink);
        EXPECT_EQ(popups.calloutWord, kWordSwap) << now;
        EXPECT_EQ(popups.calloutStart, now);
    }
    popups.calloutWord = -1;
    // The swap at time 1 used up the one-time word, and the beeps in between did not bring it
    // back.
    Emit(w, "swap");
    PlayCues(state, popups, w, {12, false}, sink);
    EXPECT_EQ(popups.calloutWord, -1) << "the swap word after a swap shows once a game";
}

TEST(PlayCues, CountersCarryOnAcrossGames) {
    CueState state;
    PlayPopups popups;
    Recorder sink;
    World w = Playing(9);
    Emit(w, "fall");
    Emit(w, "fall");
    // Seven combos against six cheers, so the seventh starts again at m_great. The values run from
    // 2 to 8, and the last one stays as the combo count.
    for (int i = 0; i < 7; ++i) Emit(w, "combo", {Value(i + 2)});
    PlayCues(state, popups, w, {}, sink);
    EXPECT_EQ(sink.played, (std::vector<std::string>{"m_fall1", "m_fall2", "m_great", "m_wow", "m_fab", "m_fantastic",
                                                     "m_wonderful", "m_amazing", "m_great"}));
    EXPECT_EQ(popups.comboCount, 8);

    // A new game starts its event numbers again; the fall and cheer counters go on.
    state.NewGame();
    World next = Playing(9);
    Emit(next, "fall");
    // This is the eighth combo over both games, hence the second cheer; the fall is the third of
    // two alternating sounds, hence the first again. A combo without a value sets the shown count
    // to 0.
    Emit(next, "combo");
    sink.played.clear();
    PlayCues(state, popups, next, {}, sink);
    EXPECT_EQ(sink.played, (std::vector<std::string>{"m_fall1", "m_wow"}));
    EXPECT_EQ(popups.comboCount, 0);
}

TEST(PlayCues, OnlyNewEventsAndAReplacedLog) {
    CueState state;
    PlayPopups popups;
    Recorder sink;
    World w = Playing(9);
    Emit(w, "rock");
    PlayCues(state, popups, w, {}, sink);
    // Called again with the same log, as on a frame where nothing happened: the clang must not
    // sound twice.
    PlayCues(state, popups, w, {}, sink);
    Emit(w, "swap");
    PlayCues(state, popups, w, {}, sink);
    EXPECT_EQ(sink.played, (std::vector<std::string>{"m_clang", "m_swap"}));

    // A rewound world whose log ends before the cursor is read from its start.
    World rewound = Playing(9);
    // The cursor stands at 2 and this log ends at 1, which is how a replaced log is recognised.
    Emit(rewound, "explode");
    sink.played.clear();
    PlayCues(state, popups, rewound, {}, sink);
    EXPECT_EQ(sink.played, (std::vector<std::string>{"m_explode@0.50"}));
}

TEST(PlayCues, LogicLevelWordOncePerGame) {
    CueState state;
    PlayPopups popups;
    Recorder sink;
    World w = Playing(40);
    w.logic = true;
    Emit(w, "start");
    PlayCues(state, popups, w, {}, sink);
    EXPECT_EQ(popups.calloutWord, kWordMental);
    popups.calloutWord = -1;
    // A second start in the same game brings no word, because it has been shown already.
    Emit(w, "start");
    PlayCues(state, popups, w, {}, sink);
    EXPECT_EQ(popups.calloutWord, -1);
    state.NewGame();
    // No event was added since the last call, yet the word returns: NewGame makes both the log and
    // the one-time words count afresh.
    PlayCues(state, popups, w, {}, sink);
    EXPECT_EQ(popups.calloutWord, kWordMental);
}

TEST(PlayCues, NothingDuringTheDemoOrWithoutALevel) {
    CueState state;
    PlayPopups popups;
    Recorder sink;
    // Level 1 with a line and a swap would show words and play a sound in a normal game, so
    // silence here means something.
    World w = Playing(1);
    Emit(w, "line");
    Emit(w, "swap");
    CueContext demo;
    demo.demo = true;
    PlayCues(state, popups, w, demo, sink);
    w.running = false;
    PlayCues(state, popups, w, {}, sink);
    EXPECT_TRUE(sink.played.empty());
    // The events are left unread, not skipped: the cursor stays at 0 and no one-time word is used
    // up.
    EXPECT_EQ(state.cueCursor, 0u);
    EXPECT_EQ(state.tutorialWordsShown, 0);
}

TEST(PlayCues, NewBestCheersOnceAsTheShownScorePassesIt) {
    struct Case {
        const char* name;
        std::int64_t best;
        bool counts;
        std::vector<double> shown;
        std::vector<int> cheersAfter;  // cheers heard after each frame
    };
    // The shown score must pass the best, not just equal it: 1000 is silent and 1001 cheers.
    // Staying above it at 1010 adds no second cheer. A best of 0 means there is none to beat.
    const std::vector<Case> cases{
        {"climbing through the best", 1000, true, {990, 1000, 1001, 1010}, {0, 0, 1, 1}},
        {"a game that does not count", 1000, false, {990, 1010}, {0, 0}},
        {"no best to beat", 0, true, {10, 5000}, {0, 0}},
    };
    for (const Case& c : cases) {
        CueState state;
        PlayPopups popups;
        Recorder sink;
        // The log stays empty, so whatever is heard comes from the score alone.
        World w = Playing(9);
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            CueContext context;
            context.best = c.best;
            context.counts = c.counts;
            context.shownScore = c.shown[i];
            // State and popups are kept from frame to frame within a row, which is what lets the
            // cheer be given only once.
            PlayCues(state, popups, w, context, sink);
            EXPECT_EQ(int(sink.played.size()), c.cheersAfter[i]) << c.name << " frame " << i;
        }
        for (const std::string& s : sink.played) EXPECT_EQ(s, "m_highscore");
    }
}

}  // namespace
}  // namespace qz
