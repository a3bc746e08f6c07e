#pragma once
// The engine's one script host. A single machine runs everything written in script: the
// console, the script.run command, event handlers, tasks and every plugin. Everything that
// lives in it belongs to an owner, "script:" or "plugin:" followed by a name; stopping an
// owner removes all it left behind. Every run, task resume and handler call has a time
// limit, so a script can never freeze the game. Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/commands/api_records.h"
#include "engine/commands/registry.h"
#include "engine/commands/script_runner.h"
#include "engine/foundation/json.h"
#include "engine/foundation/outside_file.h"
#include "engine/script/machine_limits.h"
#include "engine/script/pause_state.h"

struct lua_State;
struct lua_Debug;

namespace vesk::script {

// How a resume ended; the first six are the machine's own codes.
enum ResumeStatus : int {
    kStatusOk = 0,
    kStatusYield = 1,
    kStatusErrorRun = 2,
    kStatusErrorSyntax = 3,
    kStatusErrorMemory = 4,
    kStatusErrorHandler = 5,
    kStatusBreak = 6,  // the debugger paused the code
};

// The stepping modes of Continue.
enum StepMode : int { kStepNone = 0, kStepOver = 1, kStepInto = 2, kStepOut = 3 };

// The time limits the engine's callers use, in seconds.
inline constexpr double kScriptRunSeconds = 30.0;
inline constexpr double kPluginMainSeconds = 5.0;
inline constexpr double kPluginMenuSeconds = 30.0;
inline constexpr double kPluginPanelSeconds = 0.5;
inline constexpr double kCallSeconds = 0.25;
// The most bytes any file of a plugin (plugin.json, its main script, a data file) may hold.
inline constexpr std::uintmax_t kMaxPluginFileBytes = kMaxPluginBytes;

// The memory caps the engine starts with, in megabytes: what the whole machine may hold
// while script code runs, and how much one run of a plugin's code may add to it.
inline constexpr std::int32_t kScriptMemoryMegabytes = 256;
inline constexpr std::int32_t kPluginMemoryMegabytes = 64;

// The message of code stopped by the memory cap, as the machine raises it.
inline constexpr char kOutOfMemoryMessage[] = "not enough memory";

// The text a stop raises through the running code: never shown.
inline constexpr char kStopMarker[] = "\x01stopped";

class ScriptEngine : public ScriptRunner {
public:
    // Handler and task ids only grow, and are 64 bits wide so that no number of additions
    // makes them wrap around.
    struct Handler {
        std::int64_t id = 0;
        std::string event;
        std::string owner;
        int functionRef = 0;
    };

    struct Task {
        std::int64_t id = 0;
        std::string owner;
        lua_State* thread = nullptr;
        int threadRef = 0;
        double wakeTime = 0;          // script-clock time from which it may run
        std::uint32_t argumentCount = 0;  // not yet started: arguments waiting after the function
        bool started = false;
        bool paused = false;  // held by the debugger; never resumed by Update
        double waitStart = 0;
        // The answer of a command that answered later, which the task waited for: set when it
        // came (the task is then due), taken by the code when it goes on.
        std::shared_ptr<const cmd::Result> answer;
    };

    // Pushes arguments onto a thread and returns how many.
    using ArgumentPusher = std::function<int(lua_State*)>;
    using ThreadFunction = std::function<void(lua_State*)>;

    explicit ScriptEngine(cmd::Registry* registry = nullptr);
    ~ScriptEngine() override;
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // The host's hooks; an empty hook is skipped and an empty poll answers no.
    std::function<void(const std::string& owner, const std::string& line)> printHook;
    std::function<void(const std::string& owner, const std::string& message)> errorHook;
    std::function<void(const std::string& owner)> ownerStoppedHook;
    std::function<void(const std::string& owner, bool resumed)> runStartedHook;
    std::function<void()> runEndedHook;
    std::function<void(lua_State*)> globalsHook;
    std::function<bool()> stopPoll;
    std::function<bool()> pausePoll;
    // The clock the time limits (and RunResult::seconds) are measured on, in seconds; when
    // empty, the steady wall clock, which the game keeps. Tests give the thread's processor
    // time, so that a machine too busy to run the thread never stops a script that did little.
    std::function<double()> limitClock;
    // The registry the script global runs commands through.
    cmd::Registry* registry = nullptr;
    // The script API the preludes and the event names come from; null means ApiItems().
    const std::vector<api::Item>* apiList = nullptr;
    // The memory caps in bytes (0: none), read at the start of every resume: the most the
    // machine may hold while script code runs, and how much one run of a plugin ("plugin:"
    // owner) may add to what the machine held when that run began.
    std::size_t memoryLimit = std::size_t(kScriptMemoryMegabytes) << 20;
    std::size_t pluginMemoryLimit = std::size_t(kPluginMemoryMegabytes) << 20;
    // What the machine holds now, in bytes.
    std::size_t MemoryUsed() const { return limits_.used; }
    // The most the machine held while script code ran, since the last call; then starts again.
    std::size_t TakeMemoryPeak() {
        const std::size_t peak = limits_.peak;
        limits_.peak = 0;
        return peak;
    }
    // Sets both memory caps from megabytes (the scriptMemoryMB and pluginMemoryMB settings).
    void SetMemoryLimits(std::int32_t scriptMegabytes, std::int32_t pluginMegabytes) {
        memoryLimit = std::size_t(std::max(scriptMegabytes, 0)) << 20;
        pluginMemoryLimit = std::size_t(std::max(pluginMegabytes, 0)) << 20;
    }

    const std::vector<api::Item>& Api() const;
    // The names of the API's events, in list order.
    std::vector<std::string> Events() const;

    // (Re)starts the machine: stops everything, makes a new machine with the libraries and
    // the script global, runs the preludes and seals the globals. False with a message; a
    // failed start leaves no machine, and every run after it fails with that message.
    bool Start(std::string& message);

    // Runs a script text as owner "script:" + name, first stopping that owner's earlier run.
    RunResult Run(const std::string& text, const std::string& name, double seconds) override;
    std::int32_t ExecutionsInProgress() const override { return depth_; }

    // Calls a function held by a registry reference as a new task of the owner. Results, when
    // given, receive every returned value; afterCall sees the thread of a call that finished.
    RunResult Call(int functionRef, const std::string& owner, double seconds, const ArgumentPusher& pusher,
                   std::vector<json::Value>* results, bool allowStopPoll, const ThreadFunction& afterCall = {});

    // A new plugin environment: a registry reference to a thread with its own globals.
    int NewEnvironment();
    // Releases a registry reference of this machine (0 and below are ignored).
    void ReleaseRef(int ref);
    // Runs a plugin's main chunk in its environment; setup sees the environment thread with
    // that thread's globals pushed. On success the value is the chunk's first result.
    RunResult RunPluginMain(int environmentRef, const std::string& text, const std::string& chunkName,
                            const std::string& owner, double seconds, const ThreadFunction& setup = {});

    // Stops an owner: runs its "stop" handlers (when no code runs), drops its handlers and
    // tasks, and stops its running code at the next check.
    void StopOwner(const std::string& owner);
    void StopAll();
    // Asks code running at this moment to stop at its next check.
    void RequestStop() { stopRequested_ = true; }
    // Stops the owner and tells the error hook, unless the code was only stopped.
    void ReportError(const std::string& owner, const RunResult& result, const std::string& prefix);

    // The common resume step with its time limit; adds to the result and returns the status.
    int Resume(lua_State* thread, int argumentCount, double seconds, RunResult& result);

    std::vector<std::string> Owners() const;
    bool HasRunning() const { return !handlers.empty() || !tasks.empty(); }
    // Each global table's sorted text keys (but _G, jx and the script global), and under the
    // empty key the sorted names of the global functions.
    std::map<std::string, std::vector<std::string>> GlobalTables() const;

    // Handlers and tasks. Adding one fails with id 0 when what the engine keeps for it would
    // take the machine past its memory cap.
    std::int64_t AddHandler(const std::string& event, int functionRef, const std::string& owner);
    Handler* FindHandler(std::int64_t id);
    void RemoveHandler(std::size_t position);
    void RemoveTask(std::size_t position);
    bool Fire(const std::string& event, const std::vector<json::Value>& values);
    bool Dispatch(const std::string& event, const ArgumentPusher& pusher, double seconds);
    void Update(double dt, double seconds);

    // The debugger.
    void SetDebugTarget(const std::string& scriptName);
    void SetBreakpoints(std::vector<std::int32_t> lines);
    void Pause();
    RunResult Continue(int mode);
    const PauseState& Paused() const { return pause_; }
    // The lines breakpoints stop on: each requested line moved to the next line with code.
    const std::vector<std::int32_t>& EffectiveBreakpoints() const { return breakLines_; }

    lua_State* State() const { return L_; }
    double Clock() const { return clock_; }
    const std::string& CurrentOwner() const { return currentOwner_; }
    std::int64_t CurrentTaskId() const { return currentTaskId_; }
    std::int32_t CommandCount() const { return commandCount_; }

    // The machine's lists, read by the host and the tests.
    std::vector<Handler> handlers;
    std::vector<Task> tasks;

    // The engine that owns a state of its machine.
    static ScriptEngine* From(lua_State* L);

private:
    // The time now on the clock the limits are measured on.
    double LimitNow() const;
    friend struct EngineAccess;

    void Close();
    bool RunPrelude(const std::string& source, const char* chunkName, const char* label, std::string& message);
    Task* FindTask(std::int64_t id);
    Task* TaskOfThread(lua_State* thread);
    int IndexOfTask(std::int64_t id) const;
    void RemoveTaskById(std::int64_t id);
    // Lets go of what the engine holds for a task leaving the list.
    void ForgetTask(const Task& task);
    // Removes the owner's handlers and its tasks but those running now, in one pass.
    void RemoveOwnerEntries(const std::string& owner);
    static std::size_t HandlerBytes(const Handler& handler);
    static std::size_t TaskBytes(const Task& task);
    std::int64_t NewTask(const std::string& owner, lua_State* thread, int threadRef, bool started);
    int ResumeTask(std::int64_t id, int argumentCount, double seconds, RunResult& result, bool allowStopPoll);
    bool IsActive(lua_State* thread) const;
    static int CallDepth(lua_State* thread);
    void InstallHook(lua_State* thread) const;
    RunResult NotReady() const;
    // The thread's traceback, made on the main state inside a protected call; empty when it
    // can't be made.
    std::string Traceback(lua_State* thread);
    // Raises the stop or time-limit error in the running code when one is due.
    void CheckLimits(lua_State* L);
    static void CheckFromLibrary(lua_State* L, void* engine);

    // The machine's hook: time limit, stop, pause poll, breakpoints and steps.
    static void OnHook(lua_State* L, lua_Debug* ar);
    void OnCount(lua_State* L);
    void OnLine(lua_State* L, lua_Debug* ar);
    void BreakHere(lua_State* L, const char* reason);
    bool StepStopsHere(lua_State* L, int line);
    bool MakesAFunctionHere(lua_State* L, int line) const;
    void CapturePause(lua_State* L);
    bool IsDebugTarget() const { return !debugTarget_.empty() && currentOwner_ == debugTarget_; }
    bool WantsLineHook() const;
    void ApplyBreakpoints();

    MachineLimits limits_;  // outlives the machine, which allocates through it
    lua_State* L_ = nullptr;
    std::string startError_;  // why the last start failed
    std::int64_t nextId_ = 1;
    double clock_ = 0;
    std::string currentOwner_;
    lua_State* currentThread_ = nullptr;
    std::int64_t currentTaskId_ = 0;
    double deadline_ = 0;
    bool stopRequested_ = false;
    bool forceStop_ = false;
    std::int32_t depth_ = 0;
    bool timedOut_ = false;
    bool stopPollAllowed_ = true;
    std::int32_t commandCount_ = 0;  // commands run through the script global
    bool breakRequested_ = false;
    int lastResultCount_ = 0;
    std::string timeLimitMessage_;
    std::vector<lua_State*> activeThreads_;  // threads being resumed now, outermost first

    // The debugger's state.
    std::string pendingReason_;
    std::string debugTarget_;
    std::string targetChunk_;  // "=" followed by the target script's name
    std::vector<std::int32_t> breakpoints_;
    std::vector<std::int32_t> breakLines_;
    std::vector<std::int32_t> codeLines_;
    std::vector<std::int32_t> functionEnds_;  // the last lines of the target's nested functions
    int mainFunctionRef_ = 0;
    PauseState pause_;
    std::int64_t pausedTaskId_ = 0;
    int stepMode_ = kStepNone;
    lua_State* stepThread_ = nullptr;
    int stepDepth_ = 0;
    int stepLine_ = 0;

};

}  // namespace vesk::script
