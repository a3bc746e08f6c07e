/*
 * Evens out raw frame times and adds each step it hands out to one running clock, so that clock
 * follows the smoothed time.
 */
#include "game/app/frame_clock.h"

#include <algorithm>

namespace qz {

double FrameClock::Step(double raw, bool smooth) {
    const double step = std::clamp(raw, kShortest, kLongest);
    if (step > kStall || !smooth) {
        history.fill(step);
    } else {
        // Copying front to back overwrites only entries already moved.
        std::copy(history.begin() + 1, history.end(), history.begin());
        history.back() = step;
    }
    smoothed = (history[0] + history[1] + history[2] + history[3]) / 4;
    clock += smoothed;
    return smoothed;
}

double FrameClock::IdleStep(double raw) {
    const double step = std::clamp(raw, 0.0, kLongest);
    clock += step;
    smoothed = std::max(step, kShortest);
    return step;
}

}  // namespace qz
