#pragma once
// Our own matcher for the string library's patterns (find, match, gmatch, gsub). It counts
// its steps through a WorkMeter, so a pattern that backtracks without end is stopped by
// the running code's time limit like any loop. Errors in a pattern are raised as the
// machine's errors at the caller's line.
#include <cstddef>

#include "engine/script/machine_limits.h"

struct lua_State;

namespace vesk::script {

inline constexpr int kMaxCaptures = 32;

struct MatchState {
    const char* sourceStart = nullptr;
    const char* sourceEnd = nullptr;
    const char* patternEnd = nullptr;
    lua_State* L = nullptr;
    WorkMeter* meter = nullptr;
    int depthLeft = 0;  // nested matches still allowed
    int level = 0;      // captures open or closed so far
    struct {
        const char* start;
        std::ptrdiff_t length;  // or one of the capture kinds below
    } capture[kMaxCaptures];
};

inline constexpr std::ptrdiff_t kCaptureUnfinished = -1;
inline constexpr std::ptrdiff_t kCapturePosition = -2;

// Readies the state for matching the pattern against the source.
void PrepareMatch(MatchState& ms, lua_State* L, WorkMeter& meter, const char* source, std::size_t sourceSize,
                  const char* pattern, std::size_t patternSize);
// Forgets the captures of an earlier try, before trying again at another position.
void ResetMatch(MatchState& ms);
// Matches the pattern from p at s; returns the end of the match, or null.
const char* Match(MatchState& ms, const char* s, const char* p);

// Pushes capture i (the whole match s..e when the pattern has no captures and i is 0).
void PushCapture(MatchState& ms, int i, const char* s, const char* e);
// Pushes all captures (or the whole match when there are none and s is given); returns how many.
int PushCaptures(MatchState& ms, const char* s, const char* e);
// Capture i as text, or kCapturePosition after pushing its position (a number).
std::ptrdiff_t GetCapture(MatchState& ms, int i, const char* s, const char* e, const char** text);

// Whether the pattern has none of the characters that make it more than plain text.
bool IsPlainPattern(const char* pattern, std::size_t size);

}  // namespace vesk::script
