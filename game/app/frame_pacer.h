#pragma once
// Keeps the game from drawing more frames than the display shows. A present that waits for
// the screen already does that; on a driver whose present returns at once (a software
// renderer, a compositor that ignores the swap interval) the frame loop would otherwise spin
// as fast as it can and keep several cores busy on a still screen.
#include <chrono>

namespace qz {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The display's refresh rate; 0 or less (unknown) counts as 60.
    void SetRefreshRate(int hz);
    // When the next frame may start, given that one is about to start at `now`, and marks it
    // started. A frame that comes late starts the count afresh, so a stall is not followed
    // by a burst of frames catching up.
    Clock::time_point Next(Clock::time_point now);
    // Waits until the next frame may start.
    void Wait();

    Clock::duration interval() const { return interval_; }

    // Off: frames come as fast as the present lets them (the benchmarks compare the two).
    bool on = true;
    // Above 0: no more frames a second than this, for a picture that changes more slowly
    // than the display shows (the title's demo moves at the world's 30 ticks a second).
    int cap = 0;

private:
    Clock::duration interval_ = std::chrono::microseconds(16667);
    Clock::time_point start_{};
    bool started_ = false;
};

}  // namespace qz
