#pragma once
// The panel at a level's end: how it went, the score and the best, and the buttons to go on.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/world.h"

namespace qz {

// What the panel shows, gathered by the frame at the level's end and from the session.
struct ResultFacts {
    bool won = false;
    std::int32_t number = 0;  // the level's number
    std::int64_t score = 0;
    std::array<std::int32_t, 3> stars{};  // the level's star scores
    std::string why;          // the world's reason for a loss
    bool userLevel = false;
    std::int64_t best = 0;    // the level's best score from its record, 0 without one
    bool counts = true;       // the game counts for the best score
    std::string whyNot;       // why it does not, when it does not
    bool watching = false;    // a recorded game is being watched
    bool replayKept = false;  // a finished game's replay is kept
    std::int32_t levelCount = 0;  // levels in the pack
};

enum class ResultButton { kNext, kAgain, kWatch, kMap };

struct ResultButtonInfo {
    ResultButton button;
    std::string label;
};

// The facts of the world and session as they stand at the end of a level.
ResultFacts ResultFactsOf(const World& world, bool watching, bool replayKept, std::int64_t best, bool counts,
                          std::string whyNot, std::int32_t levelCount);

std::string ResultHeading(const ResultFacts& facts);
// 1 to 3: three when the third star score is above 0 and reached, else two likewise, else one.
int EarnedStars(const ResultFacts& facts);
std::string LostReason(const std::string& why);
// The body's lines below the stars or the reason: score, best (not for user levels) and,
// when the game does not count, why (the last line, drawn dimmed).
std::vector<std::string> ResultLines(const ResultFacts& facts);
// The buttons in their order; the first takes the focus on the panel's first frame.
std::vector<ResultButtonInfo> ResultButtons(const ResultFacts& facts);
// The level the map opens at after "Map": the next one when "Next level" was offered.
std::int32_t MapLevelAfter(const ResultFacts& facts);

}  // namespace qz
