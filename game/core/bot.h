#pragma once
// A player that plays levels on the real rules, for checking that levels can be won and
// for recording games.
//
// The bot plays only through a world's inputs (touches and releases); it looks ahead by
// copying the world, which is a plain value, playing a candidate move on the copy and
// letting it settle. On logic boards it taps the exact solution (logic_solver.h). It
// plays at a steady, unhurried pace: it waits until the board is still and then thinks
// for a second before each move, so that a level's clock means to it roughly what it
// means to a player.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/level.h"
#include "game/core/logic_solver.h"
#include "game/core/world.h"

namespace qz {

// One move: a line or a swap (the cells touched in order, then a release on the last),
// or a logic tap (one cell).
struct BotMove {
    std::vector<LogicTap> cells;
};

struct BotPlay {
    std::uint8_t outcome = 0;  // 1 won, 2 lost, 0 the bot gave up (the game never ended)
    std::string why;           // the reason of a loss
    std::int32_t score = 0;
    std::int32_t stars = 0;
    std::uint64_t ticks = 0;         // the tick at which the outcome was set
    std::int32_t movesUsed = 0;
    std::int32_t movesLeft = 0;      // when the level was decided
    std::int32_t secondsLeft = 0;    // when the level was decided (0 without a clock)
    World world;                     // the world at the end, its input log included
};

// Ticks the bot waits on a still board before it moves.
inline constexpr int kBotThinkTicks = 30;
// The bot gives up on a game that hasn't ended after this many ticks (ten minutes).
inline constexpr std::uint64_t kBotMaxTicks = 30 * 600;

// The bot as a player at the board: called before each tick of a world (directly, or as
// a session's tick hook), it queues its next move once the board has been still for its
// thinking time. It keeps the plan of a logic board between calls; one player plays one
// game.
class BotPlayer {
public:
    void BeforeTick(World& world);

private:
    int still_ = 0;
    bool planned_ = false;
    std::vector<LogicTap> plan_;  // a logic board's taps still to play, the next one last
};

// Plays the level from its start with the seed until it is won or lost.
BotPlay PlayLevel(const Level& level, std::uint64_t seed);

// The move the bot would make now on a still board; empty when it sees none.
BotMove ChooseMove(const World& world);

// Queues a move's inputs in the world (they apply at its next tick); false with the
// world's reason when it refuses one.
bool QueueMove(World& world, const BotMove& move, std::string& why);

// True when nothing on the board moves, waits to vanish or is about to slide (whether or
// not the world takes input: also once a level is over).
bool PiecesAtRest(const World& world);

// True when nothing on the board moves, waits to vanish or is about to slide, and input
// is accepted (the tutorial's wait is over, no decision is pending).
bool BoardIsStill(const World& world);

}  // namespace qz
