#pragma once
// The limits one script machine keeps: a cap on the memory it may hold while script code
// runs, and the clock check that long library calls make between their steps, so that no
// single call of a string or table function can outlast the running code's time limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>

struct lua_State;

namespace vesk::script {

struct MachineLimits {
    // The most the machine may hold while script code runs, in bytes; 0 means no cap.
    std::size_t ceiling = 0;
    // Whether script code runs now. The host's own allocations between runs always
    // succeed, so the engine never fails where it can't report it.
    bool enforcing = false;
    // What the machine holds now, and the most it held while script code ran, in bytes.
    std::size_t used = 0;
    std::size_t peak = 0;
    // How many times running code met the cap: a growth refused twice running (the machine
    // collects its garbage between the two tries, then raises "not enough memory", which the
    // code may catch), or a reservation refused. The size the last refusal asked for.
    std::size_t memoryErrors = 0;
    std::size_t lastRefused = 0;
    // Called every so often from long library calls with the running thread; raises the
    // running code's time-limit or stop error when one is due, else returns.
    void (*check)(lua_State* L, void* context) = nullptr;
    void* context = nullptr;

    // Counts memory the host keeps for the machine's code outside it (the engine's lists of
    // handlers and tasks), so the cap covers it too. False, counting nothing, when script
    // code runs and the bytes would take the machine past its ceiling.
    bool Reserve(std::size_t bytes) {
        if (enforcing && ceiling != 0 && used + bytes > ceiling) {
            ++memoryErrors;
            return false;
        }
        used += bytes;
        if (enforcing && used > peak) peak = used;
        return true;
    }
    void Unreserve(std::size_t bytes) { used -= std::min(bytes, used); }
};

// A new machine whose every allocation goes through the limits, which must outlive it.
// Null when the machine could not be made.
lua_State* NewLimitedState(MachineLimits& limits);

// The limits of the machine the state belongs to; null for a machine made without them.
MachineLimits* LimitsOf(lua_State* L);

// Counts the steps of one long library call and asks the machine's check every
// kStepsPerCheck steps. Holds nothing that needs destroying, so a raised error may pass
// over it.
class WorkMeter {
public:
    static constexpr std::uint32_t kStepsPerCheck = 4096;

    explicit WorkMeter(lua_State* L);
    // Adds steps of work; a large piece of work (a long copy) counts as many steps.
    void Step(std::uint32_t steps = 1) {
        count_ += steps;
        if (count_ >= kStepsPerCheck) Check();
    }
    // Asks the machine's check now.
    void Check();
    // The thread the work runs on, when it changes (an iterator called from another thread).
    void SetThread(lua_State* L) { L_ = L; }

    // Counts one copy or walk of that many bytes as one call's work: a step per 64 bytes, so
    // the clock is asked before a long one.
    static void CountBytes(lua_State* L, std::size_t bytes);

private:
    lua_State* L_;
    MachineLimits* limits_;
    std::uint32_t count_ = 0;
};

}  // namespace vesk::script
