#include "engine/script/script_global.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <lua.hpp>

#include "engine/commands/suggest.h"
#include "engine/script/api_items.h"
#include "engine/script/bounded_text.h"
#include "engine/script/library_extras.h"
#include "engine/script/lua_values.h"
#include "engine/script/machine_limits.h"
#include "engine/script/protected_call.h"
#include "engine/script/sandbox.h"
#include "engine/script/script_engine.h"

namespace vesk::script {

// The script global's functions reach into the engine's running state through this.
struct EngineAccess {
    static ScriptEngine& Of(lua_State* L) { return *ScriptEngine::From(L); }
    static void CountCommand(lua_State* L) { ++Of(L).commandCount_; }
    static void ForceStop(lua_State* L) { Of(L).forceStop_ = true; }
    static std::int64_t NewTask(lua_State* L, const std::string& owner, lua_State* thread, int ref,
                                std::uint32_t arguments) {
        ScriptEngine& engine = Of(L);
        const std::int64_t id = engine.NewTask(owner, thread, ref, false);
        if (id != 0) engine.tasks.back().argumentCount = arguments;
        return id;
    }
    // The running task when the thread is its own (not a coroutine inside it).
    static ScriptEngine::Task* TaskOfThread(lua_State* L) {
        ScriptEngine::Task* task = Of(L).FindTask(Of(L).CurrentTaskId());
        return task != nullptr && task->thread == L ? task : nullptr;
    }
    static bool IsActive(lua_State* L, lua_State* thread) { return Of(L).IsActive(thread); }
    static ScriptEngine::Task* FindTask(ScriptEngine& engine, std::int64_t id) { return engine.FindTask(id); }
};

namespace {

enum class Mode { Run, Try };

// The longest name of a command, a group or an event a script may look up. Longer names are
// refused before any work on them, so a lookup costs little whatever the script hands it.
constexpr std::size_t kMaxNameBytes = 256;

// What a function's body leaves for its end besides a number of results: an error text on
// top to raise at the caller's line, or an error met while pushing (the memory cap, a stop)
// to raise as it is. Every push made while a C++ object is alive goes through a protected
// call, and the body's objects are gone before either is raised.
constexpr int kRaiseText = -1;
constexpr int kRaiseAsIs = -3;

// Raises the text on top of the stack with the calling script's position in front. Called
// only once every C++ object of the caller is gone.
int RaiseTop(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

int Finish(lua_State* L, int results) {
    if (results == kRaiseAsIs) return lua_error(L);
    return results < 0 ? RaiseTop(L) : results;
}

// Pushes the text; inside a protected call only.
void PushRaw(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// Pushes the text in a protected call: true, or false with the error on top.
bool PushText(lua_State* L, const std::string& text) {
    auto push = [&text](lua_State* state) {
        PushRaw(state, text);
        return 1;
    };
    return CallProtected(L, push) == LUA_OK;
}

// Pushes an error text for the body's end: kRaiseText, or kRaiseAsIs when the push failed.
int PushError(lua_State* L, const std::string& text) { return PushText(L, text) ? kRaiseText : kRaiseAsIs; }

// Pushes the refusal of a name over the bound, with no C++ object alive; true when it is one.
bool PushLongName(lua_State* L, std::size_t size, const char* what) {
    if (size <= kMaxNameBytes) return false;
    lua_pushfstring(L, "%s is %I bytes long; it may be at most %I", what, lua_Integer(size),
                    lua_Integer(kMaxNameBytes));
    return true;
}

std::string Suggestion(const std::string& name, const std::vector<std::string>& candidates, const std::string& before,
                       const std::string& after) {
    const std::string hit = cmd::Closest(name, candidates, 3);
    return hit.empty() ? std::string() : "; did you mean " + before + hit + after + "?";
}

// What RunCommand returns for a command that answers later, which the script waits for.
constexpr int kAnswersLater = -2;

// Pushes a command's result as the script sees it: its data (or text) for Run, which fails
// with its text; true or false and then the same for Try. Returns the number of results, or -1
// with the error text pushed.
int PushResultValues(lua_State* L, const cmd::Result& result, Mode mode) {
    const auto pushValue = [&] {
        if (!result.data.IsNull()) {
            PushJson(L, result.data);
        } else {
            PushRaw(L, result.text);
        }
    };
    if (mode == Mode::Run) {
        if (!result.ok) {
            PushRaw(L, result.text);
            return -1;
        }
        pushValue();
        return 1;
    }
    lua_pushboolean(L, result.ok ? 1 : 0);
    if (result.ok) {
        pushValue();
    } else {
        PushRaw(L, result.text);
    }
    return 2;
}

// The same in a protected call, since the result's data may be large: the number of results,
// kRaiseText, or kRaiseAsIs when the push failed.
int PushResult(lua_State* L, const cmd::Result& result, Mode mode) {
    int results = 0;
    auto push = [&](lua_State* state) {
        results = PushResultValues(state, result, mode);
        return results < 0 ? 1 : results;
    };
    if (CallProtected(L, push) != LUA_OK) return kRaiseAsIs;
    return results < 0 ? kRaiseText : results;
}

// Runs a command for a script; returns the number of results, kRaiseText or kRaiseAsIs with
// the error pushed, or kAnswersLater. A script's own code or task can wait for a command that answers later
// (game.advance in the running game); anywhere else such a command is refused.
int RunCommand(lua_State* L, const std::string& id, int settingsIndex, Mode mode) {
    ScriptEngine& engine = EngineAccess::Of(L);
    cmd::SettingTexts settings;
    std::string error;
    if (!ReadSettingsTable(L, settingsIndex, settings, error)) {
        if (mode == Mode::Run) return PushError(L, id + ": " + error);
        lua_pushboolean(L, 0);
        return PushText(L, id + ": " + error) ? 2 : kRaiseAsIs;
    }
    EngineAccess::CountCommand(L);
    ScriptEngine::Task* task = lua_isyieldable(L) ? EngineAccess::TaskOfThread(L) : nullptr;
    const cmd::Result result = engine.registry != nullptr
                                   ? engine.registry->RunForScript(id, settings, task != nullptr)
                                   : cmd::Result::Error("there are no commands");
    if (result.later && task != nullptr && engine.registry->AnsweringLater()) {
        // The task sleeps until the answer comes; it may be stopped meanwhile, and then the
        // answer finds no task and goes nowhere.
        task->wakeTime = HUGE_VAL;
        task->waitStart = engine.Clock();
        task->answer.reset();
        engine.registry->WhenAnswered([&engine, taskId = task->id](const cmd::Result& answer) {
            ScriptEngine::Task* waiting = EngineAccess::FindTask(engine, taskId);
            if (waiting == nullptr) return;
            waiting->answer = std::make_shared<const cmd::Result>(answer);
            waiting->wakeTime = engine.Clock();
        });
        return kAnswersLater;
    }
    return PushResult(L, result, mode);
}

// Where a script's code goes on once the answer it waited for came: the answer is given back
// as RunCommand would have given it at once.
int GoOnWithAnswer(lua_State* L, int, lua_KContext mode) {
    int results = -1;
    {
        ScriptEngine::Task* task = EngineAccess::TaskOfThread(L);
        if (task != nullptr && task->answer != nullptr) {
            const std::shared_ptr<const cmd::Result> answer = std::move(task->answer);
            results = PushResult(L, *answer, Mode(mode));
        } else {
            results = PushError(L, "the command's answer never came");
        }
    }
    return Finish(L, results);
}

// The command id of argument 1; a number is taken as the text scripts see for it.
const char* CheckId(lua_State* L, size_t* size) {
    if (lua_type(L, 1) == LUA_TNUMBER) {
        PushValueText(L, 1, nullptr);
        lua_replace(L, 1);
    }
    return luaL_checklstring(L, 1, size);
}

// Runs the command named by the text; the C++ objects are gone before any error is raised.
int RunNamed(lua_State* L, const char* id, size_t size, int settingsIndex, Mode mode) {
    if (PushLongName(L, size, "a command's id")) {
        if (mode == Mode::Run) return RaiseTop(L);
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    int results = 0;
    {
        results = RunCommand(L, std::string(id, size), settingsIndex, mode);
    }
    if (results == kAnswersLater) return lua_yieldk(L, 0, lua_KContext(mode), GoOnWithAnswer);
    return Finish(L, results);
}

int GlobalRun(lua_State* L) {
    size_t size = 0;
    const char* id = CheckId(L, &size);
    return RunNamed(L, id, size, 2, Mode::Run);
}

int GlobalTry(lua_State* L) {
    size_t size = 0;
    const char* id = CheckId(L, &size);
    return RunNamed(L, id, size, 2, Mode::Try);
}

int CallCommand(lua_State* L) {
    size_t size = 0;
    const char* id = lua_tolstring(L, lua_upvalueindex(1), &size);
    return RunNamed(L, id, size, 1, Mode::Run);
}

// The error text for a name the script global does not have.
std::string MissingGroup(const ScriptEngine& engine, const std::string& key) {
    const std::string global = ScriptGlobalName();
    std::vector<std::string> candidates;
    if (engine.registry != nullptr) candidates = engine.registry->GroupNames();
    const std::string prefix = global + ".";
    for (const api::Item* item : api::ItemsOfKind(engine.Api(), api::Kind::Function)) {
        if (item->name.compare(0, prefix.size(), prefix) == 0) candidates.push_back(item->name.substr(prefix.size()));
    }
    return global + "." + key + " doesn't exist" + Suggestion(key, candidates, prefix, "");
}

// Pushes the text of the looked-up key (argument 2) and gives it, or refuses a key over the
// bound with its error on top (null). A key's own __tostring runs here, before any C++
// object of the caller is made.
const char* LookedUpKey(lua_State* L, size_t* size) {
    if (lua_type(L, 2) == LUA_TSTRING && PushLongName(L, lua_rawlen(L, 2), "a name looked up in a command group")) {
        return nullptr;
    }
    const char* text = PushValueText(L, 2, size);
    if (PushLongName(L, *size, "a name looked up in a command group")) return nullptr;
    return text;
}

int GroupIndex(lua_State* L);

int GroupsLookup(lua_State* L) {
    const ScriptEngine& engine = EngineAccess::Of(L);
    {
        lua_pushvalue(L, 2);
        if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
        lua_pop(L, 1);
    }
    size_t size = 0;
    const char* keyText = LookedUpKey(L, &size);
    if (keyText == nullptr) return RaiseTop(L);
    const bool isText = lua_type(L, 2) == LUA_TSTRING;
    int results = 1;
    {
        const std::string key(keyText, size);
        std::vector<std::string> groups;
        if (engine.registry != nullptr && isText) groups = engine.registry->GroupNames();
        if (std::find(groups.begin(), groups.end(), key) != groups.end()) {
            auto makeGroup = [&key](lua_State* state) {
                lua_createtable(state, 0, 1);
                PushRaw(state, key);
                lua_setfield(state, -2, "__group");
                lua_createtable(state, 0, 1);
                lua_pushcfunction(state, GroupIndex);
                lua_setfield(state, -2, "__index");
                lua_setmetatable(state, -2);
                return 1;
            };
            if (CallProtected(L, makeGroup) != LUA_OK) results = kRaiseAsIs;
        } else {
            results = PushError(L, MissingGroup(engine, key));
        }
    }
    return Finish(L, results);
}

int GroupIndex(lua_State* L) {
    const ScriptEngine& engine = EngineAccess::Of(L);
    lua_getfield(L, 1, "__group");
    size_t size = 0;
    const char* keyText = LookedUpKey(L, &size);
    if (keyText == nullptr) return RaiseTop(L);
    const bool isText = lua_type(L, 2) == LUA_TSTRING;
    int results = 1;
    {
        const std::string group = lua_type(L, 3) == LUA_TSTRING ? lua_tostring(L, 3) : "";
        const std::string key(keyText, size);
        const std::string id = group + "." + key;
        if (engine.registry != nullptr && isText && engine.registry->Find(id) != nullptr) {
            auto makeCall = [&id](lua_State* state) {
                PushRaw(state, id);
                lua_pushcclosure(state, CallCommand, 1);
                return 1;
            };
            if (CallProtected(L, makeCall) != LUA_OK) results = kRaiseAsIs;
        } else {
            const std::string global = ScriptGlobalName();
            std::vector<std::string> candidates;
            if (engine.registry != nullptr) {
                for (const cmd::Command& command : engine.registry->Commands()) {
                    if (command.name.compare(0, group.size() + 1, group + ".") == 0) {
                        candidates.push_back(command.name.substr(group.size() + 1));
                    }
                }
            }
            results = PushError(L, global + "." + group + " has no command `" + key + "`" +
                                       Suggestion(key, candidates, global + "." + group + ".", ""));
        }
    }
    return Finish(L, results);
}

// Raises the memory cap's error for something the engine would keep outside the machine.
int RaiseOutOfMemory(lua_State* L) {
    lua_pushstring(L, kOutOfMemoryMessage);
    return RaiseTop(L);
}

int GlobalOn(lua_State* L) {
    size_t size = 0;
    luaL_checklstring(L, 1, &size);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    if (PushLongName(L, size, "an event's name")) return RaiseTop(L);
    ScriptEngine& engine = EngineAccess::Of(L);
    int results = 1;
    {
        const std::string event = lua_tostring(L, 1);
        const std::vector<std::string> names = engine.Events();
        if (std::find(names.begin(), names.end(), event) == names.end()) {
            results = PushError(L, "there's no '" + event + "' event" + Suggestion(event, names, "'", "'"));
        } else if (engine.CurrentOwner().empty()) {
            results = PushError(L, ScriptGlobalName() + ".on can only be used while a script runs");
        }
    }
    if (results < 0) return Finish(L, results);
    // The reference is made with no C++ object alive, since the memory cap may raise in it.
    lua_pushvalue(L, 2);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const std::int64_t id = engine.AddHandler(lua_tostring(L, 1), ref, engine.CurrentOwner());
    if (id == 0) {
        engine.ReleaseRef(ref);
        return RaiseOutOfMemory(L);
    }
    lua_pushnumber(L, double(id));
    return 1;
}

int GlobalOff(lua_State* L) {
    const double number = luaL_checknumber(L, 1);
    ScriptEngine& engine = EngineAccess::Of(L);
    // Ids are whole numbers from 1 up; anything else names nothing.
    const std::int64_t id = number >= 1 && number < 9.2e18 ? std::int64_t(number) : 0;
    int results = 1;
    {
        const std::string owner = engine.CurrentOwner();
        bool removed = false;
        if (const ScriptEngine::Handler* handler = engine.FindHandler(id); handler != nullptr && handler->owner == owner) {
            engine.RemoveHandler(std::size_t(handler - engine.handlers.data()));
            removed = true;
        }
        for (std::size_t i = 0; !removed && i < engine.tasks.size(); ++i) {
            const ScriptEngine::Task& task = engine.tasks[i];
            if (task.id != id || task.owner != owner) continue;
            if (id == engine.CurrentTaskId()) {
                results = PushError(
                    L, ScriptGlobalName() + ".off: a task can't take itself away (return from its function instead)");
            } else if (!EngineAccess::IsActive(L, task.thread)) {
                engine.RemoveTask(i);
                removed = true;
            }
            break;
        }
        if (results > 0) lua_pushboolean(L, removed ? 1 : 0);
    }
    return Finish(L, results);
}

int GlobalSpawn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    ScriptEngine& engine = EngineAccess::Of(L);
    if (engine.CurrentOwner().empty()) {
        int results = 0;
        {
            results = PushError(L, ScriptGlobalName() + ".spawn can only be used while a script runs");
        }
        return Finish(L, results);
    }
    // The thread and its reference are made on the calling thread, inside the running code's
    // protected call and with no C++ object alive, so that meeting the memory cap here is an
    // error of the script and never one of the host.
    const int count = lua_gettop(L);
    luaL_checkstack(L, count + 2, "too many arguments");
    lua_State* thread = lua_newthread(L);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    std::int64_t id = 0;
    if (lua_checkstack(thread, count + 1)) {
        for (int i = 1; i <= count; ++i) lua_pushvalue(L, i);
        lua_xmove(L, thread, count);
        id = EngineAccess::NewTask(L, engine.CurrentOwner(), thread, ref, std::uint32_t(count - 1));
    }
    if (id == 0) {
        engine.ReleaseRef(ref);
        return RaiseOutOfMemory(L);
    }
    lua_pushnumber(L, double(id));
    return 1;
}

int GlobalWait(lua_State* L) {
    const double seconds = luaL_optnumber(L, 1, 0);
    ScriptEngine& engine = EngineAccess::Of(L);
    int results = 0;
    {
        ScriptEngine::Task* task = EngineAccess::TaskOfThread(L);
        if (!lua_isyieldable(L)) {
            results = PushError(L, ScriptGlobalName() +
                                       ".wait can't be used here (inside a plugin panel, or a function called by the game "
                                       "such as table.sort)");
        } else if (task == nullptr) {
            results = PushError(L, ScriptGlobalName() + ".wait can only be used in a script or a task");
        } else {
            // A NaN wait is no wait, as a negative one is.
            task->wakeTime = engine.Clock() + (seconds > 0 ? seconds : 0.0);
            task->waitStart = engine.Clock();
        }
    }
    if (results < 0) return Finish(L, results);
    return lua_yield(L, 0);
}

int GlobalStop(lua_State* L) {
    ScriptEngine& engine = EngineAccess::Of(L);
    {
        const std::string owner = engine.CurrentOwner();
        engine.StopOwner(owner);
    }
    EngineAccess::ForceStop(L);
    lua_pushstring(L, kStopMarker);
    return lua_error(L);
}

int GlobalLive(lua_State* L) {
    const ScriptEngine& engine = EngineAccess::Of(L);
    const std::string& owner = engine.CurrentOwner();
    bool live = std::any_of(engine.handlers.begin(), engine.handlers.end(),
                            [&](const ScriptEngine::Handler& h) { return h.owner == owner; });
    live = live || std::any_of(engine.tasks.begin(), engine.tasks.end(), [&](const ScriptEngine::Task& t) {
               return t.owner == owner && t.id != engine.CurrentTaskId();
           });
    lua_pushboolean(L, live ? 1 : 0);
    return 1;
}

int GlobalCommands(lua_State* L) {
    const ScriptEngine& engine = EngineAccess::Of(L);
    size_t size = 0;
    const char* groupText = luaL_optlstring(L, 1, "", &size);
    if (PushLongName(L, size, "a group's name")) return RaiseTop(L);
    int results = 1;
    {
        const std::string prefix = size > 0 ? std::string(groupText, size) + "." : std::string();
        auto list = [&](lua_State* state) {
            lua_newtable(state);
            lua_Integer n = 0;
            if (engine.registry != nullptr) {
                for (const cmd::Command& command : engine.registry->Commands()) {
                    if (command.name.compare(0, prefix.size(), prefix) != 0) continue;
                    PushRaw(state, command.name);
                    lua_rawseti(state, -2, ++n);
                }
            }
            return 1;
        };
        if (CallProtected(L, list) != LUA_OK) results = kRaiseAsIs;
    }
    return Finish(L, results);
}

const luaL_Reg kFunctions[] = {
    {"run", GlobalRun},     {"try", GlobalTry},   {"on", GlobalOn},     {"off", GlobalOff},
    {"spawn", GlobalSpawn}, {"wait", GlobalWait}, {"stop", GlobalStop}, {"live", GlobalLive},
    {"commands", GlobalCommands}, {nullptr, nullptr},
};

}  // namespace

void PushScriptGlobal(lua_State* L) {
    lua_createtable(L, 0, 16);
    luaL_setfuncs(L, kFunctions, 0);
    const int real = lua_gettop(L);
    lua_pushvalue(L, real);
    lua_pushcclosure(L, GroupsLookup, 1);
    PushReadOnlyWith(L, real, -1);
    lua_replace(L, real);
    lua_pop(L, 1);
}

int Print(lua_State* L) {
    ScriptEngine& engine = EngineAccess::Of(L);
    if (!engine.printHook) return 0;
    const int count = lua_gettop(L);
    luaL_checkstack(L, 2 * count + 1, "too many values to print");
    for (int i = 1; i <= count; ++i) {
        PushValueText(L, i, nullptr);
        if (i < count) lua_pushliteral(L, "\t");
    }
    // The whole line is joined before it is cut, so joining it counts as work.
    std::size_t total = 0;
    for (int i = count + 1; i <= lua_gettop(L); ++i) total += lua_rawlen(L, i);
    WorkMeter::CountBytes(L, total);
    lua_concat(L, count > 0 ? 2 * count - 1 : 0);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    const std::string line = BoundedText(std::string_view(text, size));
    lua_pop(L, 1);
    engine.printHook(engine.CurrentOwner(), line);
    return 0;
}

}  // namespace vesk::script
