#pragma once
// The application clock and the frame's time step: the raw step between two frames,
// clamped, averaged over the last four frames, and summed into the clock that notices,
// the autosave and the AI activity times count in. It runs while the game is paused.
#include <array>

namespace qz {

class FrameClock {
public:
    static constexpr double kShortest = 0.0001;
    static constexpr double kLongest = 0.25;
    // A step longer than this (a stall) refills the whole history.
    static constexpr double kStall = 0.1;

    // Takes one raw step in seconds. With smoothing on, the step joins the last three in
    // the average; a stall, or smoothing off, makes every entry the step. Returns the
    // smoothed step, which the clock has grown by.
    double Step(double raw, bool smooth);

    // A step while minimised: clamped to 0 .. 0.25 s, added to the clock whole, and the
    // smoothed step becomes it (at least 0.0001 s). The history is left alone.
    double IdleStep(double raw);

    std::array<double, 4> history{1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60};
    double smoothed = 1.0 / 60;
    double clock = 0;
};

// A timing average in milliseconds that moves 5 % of the way towards each sample.
inline void Smooth(float& average, double sample) { average += float((sample - average) * 0.05); }

// The autosave's schedule in application-clock seconds. The first look saves.
class AutosaveTimer {
public:
    static constexpr double kInterval = 30;
    // True when a save is due; the next one is then 30 s away.
    bool Due(double clock) {
        if (clock < next) return false;
        next = clock + kInterval;
        return true;
    }
    double next = 0;
};

}  // namespace qz
