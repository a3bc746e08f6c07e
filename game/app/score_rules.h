#pragma once
// Whether the game being played counts for the best score, and what a finished level
// leaves in the player's records. A replay, a rewind, or an AI or a script taking part
// make a game not count; only a game that counts raises records, stars and the best score.
#include <cstdint>
#include <string>

#include "engine/commands/command.h"
#include "engine/commands/registry.h"
#include "engine/foundation/settings.h"
#include "game/core/level.h"
#include "game/core/world.h"

namespace qz {

// Why games do not count; empty texts when they do.
struct ScoreBlock {
    std::string gameReason;      // the game being played
    std::string nextGameReason;  // moved into gameReason when the next game starts
};

// Who ran a top-level command, as far as counting goes.
struct CommandRunner {
    bool aiActing = false;
    bool scriptRunning = false;
};

// Looks at one top-level command run and blocks the score when it changed the game in a
// way that does not count. Read-only commands, unknown ones and failed runs change nothing.
void WhyNotCounted(ScoreBlock& block, const vesk::cmd::Registry& registry, const std::string& line,
                   const vesk::cmd::Result& result, bool levelPlaying, CommandRunner runner);

// The stars a won level earns with the score: 3 when the third star's score is set and
// reached, else 2 likewise for the second, else 1.
std::int32_t StarsFor(const Level& level, std::int32_t score);

// The reason a finished game does not count: its game reason, else "it's a user level"
// for a level the player made; empty when it counts.
std::string FinishedGameReason(const ScoreBlock& block, const Level& level);

// Writes a finished level that counts into the records: won, stars (never lowered), best
// score and friends score (while a friends board period runs), and the bestScore value.
// A level without an id keeps no record but still raises bestScore.
void RecordFinishedLevel(vesk::Settings& settings, const World& world);

// Forgets every level's marks, stars and scores and sets bestScore to "0"; records left
// with nothing are removed.
void ForgetScores(vesk::Settings& settings);

}  // namespace qz
