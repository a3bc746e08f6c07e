// Event handlers and tasks of the script engine: adding and calling handlers, resuming
// due tasks once a frame, and removing tasks.
#include <algorithm>

#include <lua.hpp>

#include "engine/script/lua_values.h"
#include "engine/script/script_engine.h"

namespace vesk::script {

std::int32_t ScriptEngine::AddHandler(const std::string& event, int functionRef, const std::string& owner) {
    const std::int32_t id = nextId_++;
    handlers.push_back(Handler{id, event, owner, functionRef});
    return id;
}

std::int32_t ScriptEngine::NewTask(const std::string& owner, lua_State* thread, int threadRef, bool started) {
    Task task;
    task.id = nextId_++;
    task.owner = owner;
    task.thread = thread;
    task.threadRef = threadRef;
    task.wakeTime = clock_;
    task.started = started;
    tasks.push_back(std::move(task));
    return tasks.back().id;
}

ScriptEngine::Task* ScriptEngine::FindTask(std::int32_t id) {
    const int index = IndexOfTask(id);
    return index < 0 ? nullptr : &tasks[std::size_t(index)];
}

int ScriptEngine::IndexOfTask(std::int32_t id) const {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i].id == id) return int(i);
    }
    return -1;
}

ScriptEngine::Task* ScriptEngine::TaskOfThread(lua_State* thread) {
    for (Task& task : tasks) {
        if (task.thread == thread) return &task;
    }
    return nullptr;
}

void ScriptEngine::RemoveTaskById(std::int32_t id) {
    const int index = IndexOfTask(id);
    if (index >= 0) RemoveTask(std::size_t(index));
}

void ScriptEngine::RemoveTask(std::size_t position) {
    if (position >= tasks.size()) return;
    const Task& task = tasks[position];
    if (task.id == pausedTaskId_) {
        pause_ = PauseState{};
        pausedTaskId_ = 0;
    }
    // A step that ends with its thread is over; it must not turn into a pause of the next run.
    if (task.thread == stepThread_) {
        stepThread_ = nullptr;
        stepMode_ = kStepNone;
    }
    ReleaseRef(task.threadRef);
    tasks.erase(tasks.begin() + std::ptrdiff_t(position));
}

int ScriptEngine::ResumeTask(std::int32_t id, int argumentCount, double seconds, RunResult& result,
                             bool allowStopPoll) {
    const Task* task = FindTask(id);
    if (task == nullptr) return kStatusOk;
    const std::string owner = task->owner;
    lua_State* thread = task->thread;
    const std::string savedOwner = currentOwner_;
    const std::int32_t savedTask = currentTaskId_;
    const bool savedForceStop = forceStop_;
    const bool savedAllow = stopPollAllowed_;
    currentOwner_ = owner;
    currentTaskId_ = id;
    forceStop_ = false;
    if (runStartedHook) runStartedHook(owner, true);
    stopPollAllowed_ = allowStopPoll;
    const int status = Resume(thread, argumentCount, seconds, result);
    stopPollAllowed_ = savedAllow;
    if (runEndedHook) runEndedHook();
    currentOwner_ = savedOwner;
    currentTaskId_ = savedTask;
    forceStop_ = savedForceStop;
    return status;
}

bool ScriptEngine::Dispatch(const std::string& event, const ArgumentPusher& pusher, double seconds) {
    if (L_ == nullptr || depth_ > 0) return false;
    std::vector<Handler> snapshot;
    for (const Handler& handler : handlers) {
        if (handler.event == event) snapshot.push_back(handler);
    }
    for (const Handler& entry : snapshot) {
        const bool live = std::any_of(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.id == entry.id; });
        if (!live) continue;
        std::vector<json::Value> results;
        const RunResult result = Call(entry.functionRef, entry.owner, seconds, pusher, &results, false);
        if (result.ok && !results.empty() && results.front().IsBool() && results.front().AsBool()) return true;
        if (!result.ok) ReportError(entry.owner, result, "on \"" + event + "\": ");
    }
    return false;
}

bool ScriptEngine::Fire(const std::string& event, const std::vector<json::Value>& values) {
    return Dispatch(
        event,
        [&values](lua_State* thread) {
            if (!lua_checkstack(thread, int(values.size()) + 1)) return 0;
            for (const json::Value& value : values) PushJson(thread, value);
            return int(values.size());
        },
        kCallSeconds);
}

void ScriptEngine::Update(double dt, double seconds) {
    if (L_ == nullptr) return;
    clock_ += dt;
    stopRequested_ = false;
    std::vector<std::int32_t> due;
    for (const Task& task : tasks) {
        if (task.wakeTime <= clock_ && !task.paused && task.id != currentTaskId_) due.push_back(task.id);
    }
    for (std::int32_t id : due) {
        Task* task = FindTask(id);
        if (task == nullptr || task->paused) continue;
        int argumentCount = 0;
        if (!task->started) {
            argumentCount = int(task->argumentCount);
        } else if (lua_status(task->thread) == LUA_YIELD) {
            lua_pushnumber(task->thread, clock_ - task->waitStart);
            argumentCount = 1;
        }
        task->started = true;
        const std::string owner = task->owner;
        RunResult result;
        const int status = ResumeTask(id, argumentCount, seconds, result, false);
        if (status != kStatusYield && status != kStatusBreak) {
            RemoveTaskById(id);
            if (!result.ok) ReportError(owner, result, "in a task: ");
        }
    }
    if (!handlers.empty()) {
        const double now = clock_;
        Dispatch(
            "frame",
            [dt, now](lua_State* thread) {
                lua_pushnumber(thread, dt);
                lua_pushnumber(thread, now);
                return 2;
            },
            seconds);
    }
}

}  // namespace vesk::script
