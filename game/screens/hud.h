#pragma once
// The numbers of the head-up display that do not need drawing to work out.
#include <string>

namespace qz {

// The shown score one frame later: it counts up towards the score in steps of 100, 10 or
// 1 (by how far it still has to go) per 60th of a second, and drops to a lower score at once
// (a rewind); while a recorded game is watched it jumps straight to the score.
double StepShownScore(double shown, double score, float frameTime, bool watching);

// The time left for a clock in ticks, rounded up to whole seconds, as "%d:%02d".
std::string TimeLeftText(int clockTicks);
// Whole seconds left for a clock in ticks, rounded up.
int SecondsLeft(int clockTicks);

}  // namespace qz
