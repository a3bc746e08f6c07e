#include "game/app/frame_pacer.h"

#include <thread>

namespace qz {

void FramePacer::SetRefreshRate(int hz) {
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (hz > 0 ? hz : 60)));
}

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now) {
    if (!started_ || now >= start_ + 2 * interval_) {
        started_ = true;
        start_ = now;
        return now;
    }
    start_ = std::max(start_ + interval_, now);
    return start_;
}

void FramePacer::Wait() {
    if (!on) return;
    const Clock::time_point now = Clock::now();
    const Clock::time_point next = Next(now);
    if (next > now) std::this_thread::sleep_until(next);
}

}  // namespace qz
