#pragma once
// The checks as one types, away from the frame: the main thread hands a worker a copy of the
// script's text and a copy of what the checks read of the script API, and the worker parses
// and checks it and hands the problems and the API use back. A 5,000-line script takes the
// worker longer than a frame; the frame only copies the text and, later, shows the findings.
//
// Every call is the main thread's. The worker touches nothing but the copies it was given,
// which are plain data (the commands are copied without their handlers).
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/commands/registry.h"
#include "engine/script/api_view.h"
#include "engine/script/live_api.h"

namespace vesk::script {
class ScriptEngine;
}

namespace vesk::app {

// What the checks read of the script API, copied: the commands without their handlers, the
// event names, the script global's name, the machine's global tables and the game's title.
struct ApiSnapshot {
    cmd::Registry registry;
    std::vector<std::string> events;
    std::string global;
    script::GlobalTableMap tables;
    std::string productTitle;

    script::ApiView View() const;
};
std::shared_ptr<const ApiSnapshot> SnapshotApi(const cmd::Registry& registry, const script::ScriptEngine& engine);

class BackgroundCheck {
public:
    struct Finished {
        std::uint64_t id = 0;
        script::ScriptCheck check;
    };

    BackgroundCheck();
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Gives the worker a text to check; a text still waiting for the worker is dropped.
    void Submit(std::uint64_t id, std::string text, std::shared_ptr<const ApiSnapshot> api);
    // The newest finished check, once; nothing while no new one has finished.
    std::optional<Finished> Take();
    // Waits until the worker has checked everything it was given.
    void WaitIdle();

private:
    struct Request {
        std::uint64_t id = 0;
        std::string text;
        std::shared_ptr<const ApiSnapshot> api;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> waiting_;
    std::optional<Finished> finished_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vesk::app
