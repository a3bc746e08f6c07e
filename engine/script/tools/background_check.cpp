/*
 * Checks script texts on a worker thread, passing work through one waiting slot and one finished
 * slot under a single mutex. Submit fills the first; Work empties it, parses and checks with the
 * lock released, then fills the second for Take. Each text travels with its API snapshot, kept
 * alive by the request.
 */
#include "engine/script/tools/background_check.h"

#include "engine/script/api_items.h"
#include "engine/script/luau/parser.h"
#include "engine/script/problems.h"
#include "engine/script/script_engine.h"

namespace vesk::app {

script::ApiView ApiSnapshot::View() const {
    script::ApiView view{registry, script::ApiItems()};
    view.events = events;
    view.global = global;
    view.tables = tables;
    view.productTitle = productTitle;
    return view;
}

std::shared_ptr<const ApiSnapshot> SnapshotApi(const cmd::Registry& registry, const script::ScriptEngine& engine) {
    auto snapshot = std::make_shared<ApiSnapshot>();
    for (const cmd::Command& command : registry.Commands()) {
        // The handlers hold the main thread's objects; the checks only read the rest.
        cmd::Command plain = command;
        plain.handler = nullptr;
        plain.availability = nullptr;
        snapshot->registry.Add(std::move(plain));
    }
    const script::ApiView live = script::LiveApiView(registry, &engine);
    snapshot->events = live.events;
    snapshot->global = live.global;
    snapshot->tables = live.tables;
    snapshot->productTitle = live.productTitle;
    return snapshot;
}

// thread_ is the last member declared, so the mutex, conditions and flags exist before Work first
// uses them.
BackgroundCheck::BackgroundCheck() : thread_([this] { Work(); }) {}

BackgroundCheck::~BackgroundCheck() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker can't miss the wake between testing stop_ and going to
        // sleep.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundCheck::Submit(std::uint64_t id, std::string text, std::shared_ptr<const ApiSnapshot> api) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = Request{id, std::move(text), std::move(api)};
    }
    wake_.notify_one();
}

std::optional<BackgroundCheck::Finished> BackgroundCheck::Take() {
    std::lock_guard lock(mutex_);
    std::optional<Finished> done = std::move(finished_);
    // Moving out of an optional leaves it engaged; without the reset the next Take would hand over
    // an emptied result.
    finished_.reset();
    return done;
}

void BackgroundCheck::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_ && !waiting_; });
}

void BackgroundCheck::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || waiting_; });
        if (stop_) return;
        Request request = std::move(*waiting_);
        waiting_.reset();
        // Set in the same hold of the lock that empties waiting_, so WaitIdle can't look between
        // the two and see an idle worker.
        busy_ = true;
        lock.unlock();

        Finished done;
        done.id = request.id;
        {
            const script::luau::ParseResult parsed = script::luau::Parse(request.text);
            const script::ApiView view = request.api->View();
            done.check = {script::Lint(parsed, view), script::ScanApiUse(parsed, view)};
        }

        lock.lock();
        finished_ = std::move(done);  // a finding not taken yet is out of date: replaced
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace vesk::app
