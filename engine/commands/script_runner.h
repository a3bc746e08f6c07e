#pragma once
// What the script commands need of the script engine: running a script text under a name,
// and whether Lua code is being executed at this moment. The script engine implements it;
// the commands know nothing else of it.
#include <cstdint>
#include <string>

#include "engine/foundation/json.h"

namespace vesk::script {

// The outcome of running script code.
struct RunResult {
    bool ok = true;             // false when the code failed or did not start
    bool keepsRunning = false;  // the script's owner still has handlers or tasks afterwards
    bool paused = false;        // the code stopped at a breakpoint or step
    std::string message;        // the error message without its position, or "stopped"
    std::int32_t line = 0;      // the error's line, 0 when it has none
    std::string traceback;      // the failed thread's traceback
    json::Value value;          // the chunk's last returned value; null when none
    std::int32_t commands = 0;  // commands the code ran while it ran
    double seconds = 0.0;       // time spent running it (wall time, unless a test gives the engine another clock)
    bool timedOut = false;      // it ran past its time limit
    bool stopped = false;       // it was stopped
};

class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // Runs the text as the script of that name (owned by "script:" + name), stopping that
    // owner's earlier run first, within the time limit in seconds.
    virtual RunResult Run(const std::string& text, const std::string& name, double seconds) = 0;
    // How many executions of Lua code are in progress; above 0 exactly while a script,
    // handler, task or plugin is running.
    virtual std::int32_t ExecutionsInProgress() const = 0;
};

}  // namespace vesk::script
