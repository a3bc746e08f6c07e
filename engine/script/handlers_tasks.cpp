// Event handlers and tasks of the script engine: adding and calling handlers, resuming
// due tasks once a frame, and removing tasks. Both lists are kept in the order of their ids,
// which only grow, so an entry is found by binary search and an owner's entries are removed
// in one pass however many it has. A task that ends during a frame's resumes is let go of at
// once but leaves its entry (with no owner and no thread, which nothing finds) until the end
// of the frame, when one pass drops all such entries: erasing each as it ended would move the
// rest of the list every time, and a frame ending many tasks would take quadratic time.
#include <algorithm>

#include <lua.hpp>

#include "engine/script/lua_values.h"
#include "engine/script/script_engine.h"

namespace vesk::script {
namespace {

// What one entry of the lists holds on the host's side, counted against the memory cap.
std::size_t EntryBytes(std::size_t entrySize, const std::string& owner, const std::string& event = {}) {
    return entrySize + owner.capacity() + event.capacity();
}

template <typename Entry>
auto FindById(std::vector<Entry>& list, std::int64_t id) {
    const auto found =
        std::lower_bound(list.begin(), list.end(), id, [](const Entry& entry, std::int64_t key) { return entry.id < key; });
    return found != list.end() && found->id == id ? found : list.end();
}

}  // namespace

std::size_t ScriptEngine::HandlerBytes(const Handler& handler) {
    return EntryBytes(sizeof(Handler), handler.owner, handler.event);
}

std::size_t ScriptEngine::TaskBytes(const Task& task) { return EntryBytes(sizeof(Task), task.owner); }

std::int64_t ScriptEngine::AddHandler(const std::string& event, int functionRef, const std::string& owner) {
    Handler handler{nextId_, event, owner, functionRef};
    if (!limits_.Reserve(HandlerBytes(handler))) return 0;
    ++nextId_;
    handlers.push_back(std::move(handler));
    return handlers.back().id;
}

ScriptEngine::Handler* ScriptEngine::FindHandler(std::int64_t id) {
    const auto found = FindById(handlers, id);
    return found == handlers.end() ? nullptr : &*found;
}

void ScriptEngine::RemoveHandler(std::size_t position) {
    if (position >= handlers.size()) return;
    ReleaseRef(handlers[position].functionRef);
    limits_.Unreserve(HandlerBytes(handlers[position]));
    handlers.erase(handlers.begin() + std::ptrdiff_t(position));
}

std::int64_t ScriptEngine::NewTask(const std::string& owner, lua_State* thread, int threadRef, bool started) {
    Task task;
    task.id = nextId_;
    task.owner = owner;
    task.thread = thread;
    task.threadRef = threadRef;
    task.wakeTime = clock_;
    task.started = started;
    if (!limits_.Reserve(TaskBytes(task))) return 0;
    ++nextId_;
    tasks.push_back(std::move(task));
    return tasks.back().id;
}

ScriptEngine::Task* ScriptEngine::FindTask(std::int64_t id) {
    const auto found = FindById(tasks, id);
    return found == tasks.end() || found->thread == nullptr ? nullptr : &*found;
}

int ScriptEngine::IndexOfTask(std::int64_t id) const {
    const Task* task = const_cast<ScriptEngine*>(this)->FindTask(id);
    return task == nullptr ? -1 : int(task - tasks.data());
}

ScriptEngine::Task* ScriptEngine::TaskOfThread(lua_State* thread) {
    for (Task& task : tasks) {
        if (task.thread == thread) return &task;
    }
    return nullptr;
}

void ScriptEngine::RemoveTaskById(std::int64_t id) {
    const int index = IndexOfTask(id);
    if (index >= 0) RemoveTask(std::size_t(index));
}

void ScriptEngine::ForgetTask(const Task& task) {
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
    limits_.Unreserve(TaskBytes(task));
}

void ScriptEngine::RemoveTask(std::size_t position) {
    if (position >= tasks.size()) return;
    ForgetTask(tasks[position]);
    tasks.erase(tasks.begin() + std::ptrdiff_t(position));
}

void ScriptEngine::RemoveOwnerEntries(const std::string& owner) {
    const auto handlersEnd = std::remove_if(handlers.begin(), handlers.end(), [&](const Handler& handler) {
        if (handler.owner != owner) return false;
        ReleaseRef(handler.functionRef);
        limits_.Unreserve(HandlerBytes(handler));
        return true;
    });
    handlers.erase(handlersEnd, handlers.end());
    // A thread that is running now stays until its resume returns.
    const auto tasksEnd = std::remove_if(tasks.begin(), tasks.end(), [&](const Task& task) {
        if (task.thread == nullptr) return true;  // ended in this frame: already let go of
        if (task.owner != owner || task.id == currentTaskId_ || IsActive(task.thread)) return false;
        ForgetTask(task);
        return true;
    });
    tasks.erase(tasksEnd, tasks.end());
}

void ScriptEngine::StopOwner(const std::string& owner) {
    if (L_ == nullptr) return;
    // The owner's "stop" handlers as they stand now are taken out first and then called,
    // all of them within one time budget: once it is spent, the rest are not called. Those
    // they add go with the rest of the owner's entries below.
    std::vector<Handler> stops;
    if (depth_ == 0) {
        for (const Handler& handler : handlers) {
            if (handler.owner == owner && handler.event == "stop") stops.push_back(handler);
        }
    }
    if (!stops.empty()) {
        std::vector<int> refs;
        for (const Handler& handler : stops) {
            refs.push_back(handler.functionRef);
            FindHandler(handler.id)->functionRef = 0;
        }
        RemoveOwnerEntries(owner);
        const double deadline = LimitNow() + kCallSeconds;
        for (int ref : refs) {
            const double left = deadline - LimitNow();
            if (left > 0) Call(ref, owner, left, {}, nullptr, true);
            ReleaseRef(ref);
        }
    }
    RemoveOwnerEntries(owner);
    if (owner == currentOwner_ && depth_ > 0) forceStop_ = true;
    if (ownerStoppedHook) ownerStoppedHook(owner);
}

int ScriptEngine::ResumeTask(std::int64_t id, int argumentCount, double seconds, RunResult& result,
                             bool allowStopPoll) {
    const Task* task = FindTask(id);
    if (task == nullptr) return kStatusOk;
    const std::string owner = task->owner;
    lua_State* thread = task->thread;
    const std::string savedOwner = currentOwner_;
    const std::int64_t savedTask = currentTaskId_;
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
        if (FindHandler(entry.id) == nullptr) continue;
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
    std::vector<std::int64_t> due;
    for (const Task& task : tasks) {
        if (task.wakeTime <= clock_ && !task.paused && task.id != currentTaskId_) due.push_back(task.id);
    }
    bool ended = false;
    for (std::int64_t id : due) {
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
            if (Task* done = FindTask(id)) {
                ForgetTask(*done);
                done->owner.clear();
                done->thread = nullptr;
                done->threadRef = 0;
                ended = true;
            }
            if (!result.ok) ReportError(owner, result, "in a task: ");
        }
    }
    if (ended) {
        tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const Task& task) { return task.thread == nullptr; }),
                    tasks.end());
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
