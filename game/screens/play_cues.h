#pragma once
// The board's sounds and words: each frame the world's new events become sounds, callouts,
// the combo and countdown popups and pad rumble, and the shown score passing the level's
// best cheers once.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/core/world.h"

namespace qz {

// Word pictures of the callouts, in the order of their index.
inline constexpr int kWordConnect = 0;
inline constexpr int kWordClick = 1;
inline constexpr int kWordSwap = 2;
inline constexpr int kWordMental = 3;

// The popups over the board: written by the cues, drawn by the play view. Start times are
// on the application clock; -10 shows nothing.
struct PlayPopups {
    int comboCount = 0;
    double comboStart = -10;
    int calloutWord = -1;  // a word picture to show, -1 for the text
    std::string calloutText;
    double calloutStart = -10;
    int countdownNumber = 0;
    double countdownStart = -10;

    void NewGame() {
        comboStart = calloutStart = countdownStart = -10;
        calloutWord = -1;
    }
};

// What the cues remember.
struct CueState {
    std::uint64_t cueCursor = 0;  // the sequence number of the last event handled
    int tutorialWordsShown = 0;   // 1 connect, 2 click, 4 swap, 8 the logic level's word
    bool bestCheered = false;
    // These two carry on across games for the whole run.
    std::uint64_t fallCount = 0;
    std::uint64_t cheerCount = 0;

    void NewGame() {
        cueCursor = 0;
        tutorialWordsShown = 0;
        bestCheered = false;
    }
};

// Where the cues go: the audio engine and the pad in the game, a recording in tests.
class CueSink {
public:
    virtual ~CueSink() = default;
    virtual void Play(std::string_view sound, float gain) = 0;
    virtual void Rumble(float low, float high, float seconds) = 0;
};

struct CueContext {
    double now = 0;             // the application clock, seconds
    bool demo = false;          // the title screen's demo is being watched
    std::int64_t best = 0;      // the level's best score; 0 for a user level or no record
    bool counts = true;         // this game counts for the best score
    double shownScore = 0;      // the score the head-up display shows
};

// Handles the world's events that arrived since the cursor, then the new-best cheer.
// Nothing happens while no level is running or the demo is watched.
void PlayCues(CueState& state, PlayPopups& popups, const World& world, const CueContext& context, CueSink& sink);

}  // namespace qz
