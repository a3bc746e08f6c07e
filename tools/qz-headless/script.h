#pragma once
// Input scripts for headless play: one step a line.
//   @tick N     the inputs that follow are applied at tick N (runs the ticks before it)
//   touch X Y   a touch at column X, row Y
//   release     a release where the last touch was (outside the board when none was)
//   release X Y a release at column X, row Y
// Inputs before the first "@tick" are applied at tick 1. Blank lines and lines starting
// with # are skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/world.h"

namespace qz::headless {

struct ScriptStep {
    enum Kind { kWait, kTouch, kRelease } kind = kWait;
    std::int64_t a = 0;  // the tick of a wait, else x
    std::int64_t b = 0;  // y
};

// False with "line N: ..." in why when a line can't be read.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& why);

// Runs the world through the script, stopping at tick limit (0: no limit). Inputs meant
// for ticks the world has already passed (a world carried on from a save) are skipped.
// Every tick goes through onTick after it ran. Refused inputs are reported on stderr.
void RunScript(World& world, const std::vector<ScriptStep>& steps, std::uint64_t limit,
               const std::function<void(const World&)>& onTick);

}  // namespace qz::headless
