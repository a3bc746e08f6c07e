/*
 * Works out the earliest start of each frame from the start of the one before, and sleeps until
 * then.
 */
#include "game/app/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace qz {

void FramePacer::SetRefreshRate(int hz) {
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (hz > 0 ? hz : 60)));
}

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now) {
    // The longer interval wins: at 60 Hz a cap of 30 gives 33.3 ms, while a cap of 120 leaves 16.7
    // ms.
    const Clock::duration step =
        cap > 0 ? std::max(interval_, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap)))
                : interval_;
    if (!started_ || now >= start_ + 2 * step) {
        started_ = true;
        start_ = now;
        return now;
    }
    start_ = std::max(start_ + step, now);
    return start_;
}

void FramePacer::Wait() {
    if (!on) return;
    const Clock::time_point now = Clock::now();
    const Clock::time_point next = Next(now);
    if (next > now) std::this_thread::sleep_until(next);
}

}  // namespace qz
