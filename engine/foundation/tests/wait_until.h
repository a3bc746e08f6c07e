#pragma once
// Waiting in a test for something that another thread or process makes true. The wait ends
// as soon as the condition holds and gives up only after a long while, so a slow or busy
// machine (sanitizers, tests running side by side) passes whatever a quick one passes, and
// a test never waits longer than it must.
#include <chrono>
#include <thread>

namespace vesk::testing {

// How long a test waits for another thread or process before it calls the wait a failure.
inline constexpr std::chrono::seconds kPatience{60};

// Calls `condition` (which may do a frame's work of its own) until it returns true or
// `patience` has passed, resting `rest` between calls. Whether the condition came true.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds rest = std::chrono::milliseconds(5),
               std::chrono::steady_clock::duration patience = kPatience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(rest);
    }
    return true;
}

}  // namespace vesk::testing
