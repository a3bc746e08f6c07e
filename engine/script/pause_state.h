#pragma once
// What the debugger shows of a paused script: where it stopped, why, and its stack with
// each frame's local variables and the script's own globals.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::script {

struct Variable {
    std::string name;
    std::string value;  // compact JSON, or "function", "thread", "userdata"; at most 200 characters
    std::string type;   // the machine's type name
};

struct StackFrame {
    std::string name;
    std::int32_t line = 0;
    std::vector<Variable> variables;
};

struct PauseState {
    bool paused = false;
    std::string owner;
    std::int32_t line = 0;  // in the paused script's own chunk; 0 when none
    std::string reason;     // "paused", "breakpoint" or "step"
    std::vector<StackFrame> frames;  // innermost first; a last frame "globals" may follow
};

}  // namespace vesk::script
