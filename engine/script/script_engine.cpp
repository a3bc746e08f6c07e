#include "engine/script/script_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <lua.hpp>

#include "engine/script/api_items.h"
#include "engine/script/bounded_text.h"
#include "engine/script/chunk_loader.h"
#include "engine/script/lua_values.h"
#include "engine/script/luau_edges.h"
#include "engine/script/number_text.h"
#include "engine/script/protected_call.h"
#include "engine/script/sandbox.h"
#include "engine/script/script_global.h"

namespace vesk::script {
namespace {

// The time and stop checks run once per this many instructions.
constexpr int kCheckInstructions = 1024;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The line of the innermost script function on the thread's stack, 0 when there is none.
// Library functions have no line, and the front end's helpers (a text joined with .., a
// generalised loop) stand for the line that called them.
int ScriptLine(lua_State* L, lua_Debug& ar) {
    for (int level = 0; lua_getstack(L, level, &ar) != 0; ++level) {
        if (lua_getinfo(L, "Sln", &ar) == 0) continue;
        const bool helper = ar.name != nullptr && std::strncmp(ar.name, "__vx_", 5) == 0;
        if (!helper && ar.currentline > 0) return ar.currentline;
    }
    return 0;
}

// Raises the text with the position of the innermost running script function in front,
// so a limit reached inside a library call names the script's line.
int RaiseHere(lua_State* L, const char* text) {
    lua_Debug ar;
    if (ScriptLine(L, ar) > 0) {
        lua_pushfstring(L, "%s:%d: %s", ar.short_src, ar.currentline, text);
    } else {
        lua_pushstring(L, text);
    }
    return lua_error(L);
}

// The registry key of the machine's own error function.
const char kErrorFunctionKey = 0;

// Whether the thread's error came from the error function, whose level says where (if
// anywhere) the error belongs.
bool RaisedByError(lua_State* thread) {
    lua_Debug ar;
    if (lua_getstack(thread, 0, &ar) == 0 || !lua_checkstack(thread, 2) || lua_getinfo(thread, "f", &ar) == 0) {
        return false;
    }
    lua_rawgetp(thread, LUA_REGISTRYINDEX, &kErrorFunctionKey);
    const bool raised = lua_rawequal(thread, -1, -2) != 0;
    lua_pop(thread, 2);
    return raised;
}

// The first steps of a call, run in a protected call on the main state: a new thread with a
// registry reference, and on it the function and its arguments. The arguments are pushed on
// the main state and moved over, so that what raises meets the protected call.
struct CallStart {
    int functionRef;
    const ScriptEngine::ArgumentPusher& pusher;
    lua_State* thread = nullptr;
    int threadRef = 0;
    int arguments = 0;

    int operator()(lua_State* L) {
        lua_State* made = lua_newthread(L);
        threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
        const int base = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
        const int count = pusher ? pusher(L) : 0;
        if (lua_gettop(L) != base + 1 + count || !lua_checkstack(made, count + 1)) {
            lua_pushstring(L, kOutOfMemoryMessage);
            return lua_error(L);
        }
        lua_xmove(L, made, count + 1);
        thread = made;
        arguments = count;
        return 0;
    }
};

}  // namespace

std::string ScriptEngine::Traceback(lua_State* thread) {
    // Inside a nested call the memory cap of the running code holds; a traceback that can't
    // be made is left out rather than raised on the main state, where nothing would catch it.
    auto job = [thread](lua_State* L) {
        luaL_traceback(L, thread, nullptr, 0);
        return 1;
    };
    std::string text;
    const int top = lua_gettop(L_);
    if (CallProtected(L_, job) == LUA_OK) {
        const char* made = lua_tostring(L_, -1);
        if (made != nullptr) text = made;
    }
    lua_settop(L_, top);
    return text;
}

ScriptEngine::ScriptEngine(cmd::Registry* registry) : registry(registry) {}

ScriptEngine::~ScriptEngine() { Close(); }

const std::vector<api::Item>& ScriptEngine::Api() const { return apiList != nullptr ? *apiList : ApiItems(); }

std::vector<std::string> ScriptEngine::Events() const {
    if (apiList == nullptr) return EventNames();
    std::vector<std::string> names;
    for (const api::Item* item : api::ItemsOfKind(*apiList, api::Kind::Event)) names.push_back(item->name);
    return names;
}

ScriptEngine* ScriptEngine::From(lua_State* L) { return *static_cast<ScriptEngine**>(lua_getextraspace(L)); }

void ScriptEngine::Close() {
    if (L_ != nullptr) lua_close(L_);
    L_ = nullptr;
    handlers.clear();
    tasks.clear();
    mainFunctionRef_ = 0;
    pause_ = PauseState{};
    pausedTaskId_ = 0;
    stepMode_ = kStepNone;
    stepThread_ = nullptr;
}

void ScriptEngine::ReleaseRef(int ref) {
    if (L_ != nullptr && ref > 0) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

bool ScriptEngine::Start(std::string& message) {
    // Replacing the machine under running code would pull its stack away.
    if (depth_ > 0) {
        message = "scripting can't restart while a script is running";
        return false;
    }
    StopAll();
    Close();
    startError_.clear();
    limits_ = MachineLimits{};
    limits_.check = &ScriptEngine::CheckFromLibrary;
    limits_.context = this;
    L_ = NewLimitedState(limits_);
    if (L_ == nullptr) {
        message = "Luau could not start";
        startError_ = message;
        return false;
    }
    *static_cast<ScriptEngine**>(lua_getextraspace(L_)) = this;
    const std::string global = ScriptGlobalName();
    timeLimitMessage_ = "took too long and was stopped (the time limit keeps the game responsive; use " + global +
                        ".wait to spread work out)";
    // Threads made later inherit the main state's hook.
    lua_sethook(L_, OnHook, LUA_MASKCOUNT, kCheckInstructions);
    OpenLibraries(L_);
    lua_getglobal(L_, "error");
    lua_rawsetp(L_, LUA_REGISTRYINDEX, &kErrorFunctionKey);
    lua_pushcfunction(L_, Print);
    lua_setglobal(L_, "print");
    PushScriptGlobal(L_);
    if (globalsHook) globalsHook(L_);
    lua_pushvalue(L_, -1);
    lua_setglobal(L_, global.c_str());
    if (global == kDefaultScriptGlobal) {
        lua_pushvalue(L_, -1);
        lua_setglobal(L_, "jx");
    }
    lua_pop(L_, 1);
    // A machine whose prelude failed is not sealed: a script could change what every later
    // script shares. It is closed, and every run after this start fails with its message.
    if (!RunPrelude(PreludeSource(api::Layer::Series, Api()), "prelude", "prelude: ", message) ||
        !RunPrelude(PreludeSource(api::Layer::Game, Api()), "game prelude", "game prelude: ", message)) {
        Close();
        startError_ = message;
        return false;
    }
    SealGlobals(L_);
    return true;
}

RunResult ScriptEngine::NotReady() const {
    RunResult result;
    result.ok = false;
    result.message = startError_.empty() ? "scripting isn't ready" : startError_;
    return result;
}

bool ScriptEngine::RunPrelude(const std::string& source, const char* chunkName, const char* label,
                              std::string& message) {
    if (source.empty()) return true;
    std::string error;
    if (!LoadChunk(L_, source, chunkName, error)) {
        message = label + error;
        return false;
    }
    if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
        const char* text = lua_tostring(L_, -1);
        message = std::string(label) + (text != nullptr ? text : "error");
        lua_pop(L_, 1);
        return false;
    }
    return true;
}

void ScriptEngine::InstallHook(lua_State* thread) const {
    lua_sethook(thread, OnHook, LUA_MASKCOUNT | (WantsLineHook() ? LUA_MASKLINE : 0), kCheckInstructions);
}

bool ScriptEngine::IsActive(lua_State* thread) const {
    return std::find(activeThreads_.begin(), activeThreads_.end(), thread) != activeThreads_.end();
}

double ScriptEngine::LimitNow() const { return limitClock ? limitClock() : SteadySeconds(); }

int ScriptEngine::Resume(lua_State* thread, int argumentCount, double seconds, RunResult& result) {
    lua_State* const savedThread = currentThread_;
    const double savedDeadline = deadline_;
    const bool savedTimedOut = timedOut_;
    const std::string savedOwner = currentOwner_;
    const std::int32_t commandsBefore = commandCount_;
    const double started = LimitNow();

    currentThread_ = thread;
    // A call made from running code (a command that runs a plugin's menu item) ends by that
    // code's deadline at the latest, so no way into the engine outlasts the limit it is under.
    deadline_ = depth_ > 0 ? std::min(savedDeadline, started + seconds) : started + seconds;
    timedOut_ = false;
    InstallHook(thread);
    activeThreads_.push_back(thread);
    // The memory cap holds while script code runs; a plugin's run may add only so much.
    const MachineLimits savedLimits = limits_;
    limits_.enforcing = true;
    limits_.ceiling = memoryLimit;
    if (pluginMemoryLimit != 0 && currentOwner_.rfind("plugin:", 0) == 0) {
        const std::size_t pluginCeiling = limits_.used + pluginMemoryLimit;
        if (limits_.ceiling == 0 || pluginCeiling < limits_.ceiling) limits_.ceiling = pluginCeiling;
    }
    // A call made from running code shares that code's cap.
    if (savedLimits.enforcing && savedLimits.ceiling != 0 &&
        (limits_.ceiling == 0 || savedLimits.ceiling < limits_.ceiling)) {
        limits_.ceiling = savedLimits.ceiling;
    }
    ++depth_;
    int resultCount = 0;
    int status = lua_resume(thread, savedThread, argumentCount, &resultCount);
    --depth_;
    limits_.enforcing = savedLimits.enforcing;
    limits_.ceiling = savedLimits.ceiling;
    activeThreads_.pop_back();
    const bool timedOutHere = timedOut_;
    timedOut_ = savedTimedOut;

    lastResultCount_ = 0;
    if (status == LUA_YIELD && breakRequested_) {
        breakRequested_ = false;
        status = kStatusBreak;
        if (Task* task = TaskOfThread(thread)) {
            task->paused = true;
            pausedTaskId_ = task->id;
        }
        result.paused = true;
    } else if (status == LUA_YIELD) {
        lua_pop(thread, resultCount);
    } else if (status == LUA_OK) {
        lastResultCount_ = resultCount;
    }
    currentThread_ = savedThread;
    deadline_ = savedDeadline;
    // The code that made the call meets its own spent limit at its next instruction.
    if (depth_ > 0 && savedThread != nullptr && LimitNow() > savedDeadline) {
        lua_sethook(savedThread, OnHook, lua_gethookmask(savedThread), 1);
    }

    if (status >= kStatusErrorRun && status <= kStatusErrorHandler) {
        // A number raised as the error reads as the dialect prints it.
        size_t size = 0;
        const bool number = lua_type(thread, -1) == LUA_TNUMBER;
        const char* text = number ? nullptr : lua_tolstring(thread, -1, &size);
        // However long the raised text, the message keeps a bounded start of it.
        const std::string error = number            ? NumberText(double(lua_tonumber(thread, -1)))
                                  : text != nullptr ? BoundedText(std::string_view(text, size))
                                                    : std::string("error");
        result.ok = false;
        if (error.find(kStopMarker) != std::string::npos) {
            result.message = "stopped";
            result.stopped = true;
        } else if (status == kStatusErrorMemory) {
            // The machine raises this one without a position: the line is that of the
            // innermost script function, as for any other error.
            lua_Debug ar;
            result.line = ScriptLine(thread, ar);
            result.message = kOutOfMemoryMessage;
            result.traceback = Traceback(thread);
        } else {
            result.timedOut = timedOutHere;
            SplitLuauError(error, result.line, result.message);
            result.message = InLuauWords(result.message);
            // An error raised inside a library function carries no position; it belongs to
            // the line of the script that called the function.
            if (result.line == 0 && !RaisedByError(thread)) {
                lua_Debug ar;
                result.line = ScriptLine(thread, ar);
            }
            result.traceback = Traceback(thread);
        }
        lua_settop(thread, 0);
    }
    result.seconds += LimitNow() - started;
    result.commands += commandCount_ - commandsBefore;
    currentOwner_ = savedOwner;
    return status;
}

RunResult ScriptEngine::Run(const std::string& text, const std::string& name, double seconds) {
    if (L_ == nullptr) return NotReady();
    RunResult result;
    if (depth_ > 0) {
        result.ok = false;
        result.message = "a script can't start another script while it is running";
        return result;
    }
    const std::string owner = "script:" + name;
    StopOwner(owner);
    stopRequested_ = false;
    forceStop_ = false;
    const bool target = !debugTarget_.empty() && owner == debugTarget_;

    PushSandboxedThread(L_);
    lua_State* thread = lua_tothread(L_, -1);
    const int threadRef = luaL_ref(L_, LUA_REGISTRYINDEX);
    std::string error;
    if (!LoadChunk(thread, text, name, error)) {
        result.ok = false;
        SplitLuauError(error, result.line, result.message);
        ReleaseRef(threadRef);
        if (target && stepThread_ == nullptr) stepMode_ = kStepNone;
        return result;
    }
    SetFunctionGlobals(thread, -1, thread);
    if (target) {
        ReleaseRef(mainFunctionRef_);
        lua_pushvalue(thread, -1);
        mainFunctionRef_ = luaL_ref(thread, LUA_REGISTRYINDEX);
        ApplyBreakpoints();
    }

    const std::int64_t id = NewTask(owner, thread, threadRef, true);
    currentOwner_ = owner;
    currentTaskId_ = id;
    if (runStartedHook) runStartedHook(owner, false);
    const int status = Resume(thread, 0, seconds, result);
    if (runEndedHook) runEndedHook();
    currentTaskId_ = 0;
    currentOwner_.clear();
    if (target && !result.paused && stepThread_ == nullptr && stepMode_ != kStepNone && status != kStatusYield) {
        stepMode_ = kStepNone;
    }

    if (status == kStatusOk) {
        if (lastResultCount_ > 0 && lua_gettop(thread) > 0) result.value = ToJson(thread, -1);
        RemoveTaskById(id);
    } else if (status != kStatusYield && status != kStatusBreak) {
        RemoveTaskById(id);
    }
    if (!result.ok) {
        StopOwner(owner);
        if (result.message == "stopped") {
            result.ok = true;
            result.message.clear();
        }
    }
    result.keepsRunning =
        std::any_of(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.owner == owner; }) ||
        std::any_of(tasks.begin(), tasks.end(), [&](const Task& t) { return t.owner == owner; });
    return result;
}

RunResult ScriptEngine::Call(int functionRef, const std::string& owner, double seconds, const ArgumentPusher& pusher,
                             std::vector<json::Value>* results, bool allowStopPoll, const ThreadFunction& afterCall) {
    if (L_ == nullptr) return NotReady();
    RunResult result;
    // A call made while script code runs (a menu item run by a script's command) meets the
    // memory cap of that code: the thread, its reference and the arguments are made inside a
    // protected call, and a call that can't be made fails as the running code's error.
    CallStart start{functionRef, pusher};
    const int top = lua_gettop(L_);
    const bool made = CallProtected(L_, start) == LUA_OK && start.thread != nullptr;
    lua_settop(L_, top);
    if (!made) {
        ReleaseRef(start.threadRef);
        result.ok = false;
        result.message = kOutOfMemoryMessage;
        return result;
    }
    lua_State* thread = start.thread;
    const std::int64_t id = NewTask(owner, thread, start.threadRef, true);
    if (id == 0) {
        ReleaseRef(start.threadRef);
        result.ok = false;
        result.message = kOutOfMemoryMessage;
        return result;
    }
    const int status = ResumeTask(id, start.arguments, seconds, result, allowStopPoll);
    if (status == kStatusOk) {
        if (results != nullptr) {
            *results = ValuesToJson(thread, 1, lua_gettop(thread));
        }
        if (afterCall) afterCall(thread);
        RemoveTaskById(id);
    } else if (status != kStatusYield && status != kStatusBreak) {
        RemoveTaskById(id);
    }
    return result;
}

int ScriptEngine::NewEnvironment() {
    if (L_ == nullptr) return 0;
    int ref = 0;
    auto make = [&ref](lua_State* L) {
        PushSandboxedThread(L);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    const int top = lua_gettop(L_);
    if (CallProtected(L_, make) != LUA_OK) {
        ReleaseRef(ref);
        ref = 0;
    }
    lua_settop(L_, top);
    return ref;
}

RunResult ScriptEngine::RunPluginMain(int environmentRef, const std::string& text, const std::string& chunkName,
                                      const std::string& owner, double seconds, const ThreadFunction& setup) {
    if (L_ == nullptr) return NotReady();
    RunResult result;
    lua_rawgeti(L_, LUA_REGISTRYINDEX, environmentRef);
    lua_State* environment = lua_tothread(L_, -1);
    lua_pop(L_, 1);
    if (environment == nullptr) {
        result.ok = false;
        result.message = "no environment";
        return result;
    }
    // The environment's setup and the reference to the loaded chunk are made in protected
    // calls on the environment, so a load made while code runs meets that code's cap as an
    // error of the load.
    auto prepare = [&setup](lua_State* L) {
        if (setup) {
            PushThreadGlobals(L, L);
            setup(L);
            lua_pop(L, 1);
        }
        return 0;
    };
    std::string error;
    bool ready = CallProtected(environment, prepare) == LUA_OK && LoadChunk(environment, text, chunkName, error);
    int functionRef = 0;
    auto keep = [&functionRef](lua_State* L) {
        SetFunctionGlobals(L, 1, L);
        functionRef = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    ready = ready && CallProtected(environment, keep, 1) == LUA_OK;
    if (!ready) {
        lua_settop(environment, 0);
        ReleaseRef(functionRef);
        result.ok = false;
        if (error.empty()) {
            result.message = kOutOfMemoryMessage;
        } else {
            SplitLuauError(error, result.line, result.message);
        }
        return result;
    }
    std::vector<json::Value> values;
    result = Call(functionRef, owner, seconds, {}, &values, true);
    ReleaseRef(functionRef);
    if (result.ok && !values.empty()) result.value = values.front();
    return result;
}

void ScriptEngine::StopAll() {
    for (const std::string& owner : Owners()) StopOwner(owner);
}

void ScriptEngine::ReportError(const std::string& owner, const RunResult& result, const std::string& prefix) {
    StopOwner(owner);
    if (result.message == "stopped" || !errorHook) return;
    if (result.line != 0) {
        errorHook(owner, prefix + "line " + std::to_string(result.line) + ": " + result.message);
    } else {
        errorHook(owner, prefix + result.message);
    }
}

std::vector<std::string> ScriptEngine::Owners() const {
    std::vector<std::string> owners;
    const auto add = [&](const std::string& owner) {
        if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    };
    for (const Handler& handler : handlers) add(handler.owner);
    for (const Task& task : tasks) {
        if (task.thread != nullptr) add(task.owner);
    }
    return owners;
}

std::map<std::string, std::vector<std::string>> ScriptEngine::GlobalTables() const {
    std::map<std::string, std::vector<std::string>> tables;
    if (L_ == nullptr) return tables;
    const std::string global = ScriptGlobalName();
    std::vector<std::string>& functions = tables[""];
    lua_pushglobaltable(L_);
    lua_pushnil(L_);
    while (lua_next(L_, -2) != 0) {
        if (lua_type(L_, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L_, -2);
            if (lua_isfunction(L_, -1)) {
                // The front end's own helpers are no names for scripts.
                if (key.rfind("__vx_", 0) != 0) functions.push_back(key);
            } else if (lua_istable(L_, -1) && key != "_G" && key != global && key != "jx") {
                const bool standIn = PushRealTable(L_, -1);
                std::vector<std::string>& keys = tables[key];
                lua_pushnil(L_);
                while (lua_next(L_, -2) != 0) {
                    if (lua_type(L_, -2) == LUA_TSTRING) keys.push_back(lua_tostring(L_, -2));
                    lua_pop(L_, 1);
                }
                std::sort(keys.begin(), keys.end());
                if (standIn) lua_pop(L_, 1);
            }
        }
        lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    std::sort(functions.begin(), functions.end());
    return tables;
}

// --- the hook ------------------------------------------------------------------------

void ScriptEngine::OnHook(lua_State* L, lua_Debug* ar) {
    ScriptEngine* engine = From(L);
    if (engine == nullptr || engine->depth_ == 0) return;
    if (ar->event == LUA_HOOKCOUNT) {
        engine->OnCount(L);
    } else if (ar->event == LUA_HOOKLINE) {
        engine->OnLine(L, ar);
    }
}

void ScriptEngine::OnCount(lua_State* L) {
    if (stopPollAllowed_ && stopPoll && !stopRequested_ && stopPoll()) stopRequested_ = true;
    if (pausePoll && IsDebugTarget() && currentTaskId_ != 0 && L == currentThread_ && lua_isyieldable(L) &&
        pausePoll()) {
        lua_Debug here;
        if (lua_getstack(L, 0, &here) && lua_getinfo(L, "l", &here) && here.currentline > 0) {
            stepMode_ = kStepNone;
            stepThread_ = nullptr;
            BreakHere(L, "paused");
            return;
        }
    }
    CheckLimits(L);
}

void ScriptEngine::CheckLimits(lua_State* L) {
    // Once raised, these are raised again at every following instruction, so a pcall in the
    // script cannot swallow them: each pcall that catches one meets it again on return.
    if (stopRequested_ || forceStop_) {
        lua_sethook(L, OnHook, lua_gethookmask(L), 1);
        lua_pushstring(L, kStopMarker);
        lua_error(L);
    }
    if (LimitNow() > deadline_) {
        timedOut_ = true;
        lua_sethook(L, OnHook, lua_gethookmask(L), 1);
        RaiseHere(L, timeLimitMessage_.c_str());
    }
}

void ScriptEngine::CheckFromLibrary(lua_State* L, void* engine) {
    auto* self = static_cast<ScriptEngine*>(engine);
    // Library calls made by the host between runs (the preludes) have no limit to keep.
    if (self->depth_ > 0) self->CheckLimits(L);
}

}  // namespace vesk::script
