// qz-headless serve: the game without a window, open to AI clients on this computer. It
// listens on 127.0.0.1 like the game with AI access on, pumps at most 32 requests a frame
// on its main thread, runs the game's ticks and fires triggers through their own server,
// and prints one line for every tool call. It ends after --seconds or on SIGINT/SIGTERM.
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "engine/ai/ai_access.h"
#include "engine/ai/stdio_bridge.h"
#include "engine/ai/trigger_runner.h"
#include "engine/commands/access_levels.h"
#include "engine/foundation/bounded_text.h"
#include "engine/foundation/product_info.h"
#include "game/app/product_info.h"
#include "game/core/game_commands.h"
#include "tools/qz-headless/headless.h"
#include "tools/qz-headless/headless_host.h"

namespace qz::headless {
namespace {

volatile std::sig_atomic_t stopAsked = 0;

// The main thread's wait between frames, which the listener cuts short.
class FrameClock {
public:
    vesk::mcp::HttpServer::Wake Wake() {
        return [this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            wake_.notify_all();
        };
    }
    void WaitFrame() {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(33), [this] { return woken_; });
        woken_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

// Each call a line, its parts cut to a log line's bound: what an AI sends is never printed whole.
void PrintCall(const vesk::mcp::CallInfo& call) {
    constexpr std::size_t kMostBytes = 8192;
    std::printf("%s: %s -> %s%s\n", vesk::BoundedText(call.client.empty() ? "AI" : call.client, kMostBytes).c_str(),
                vesk::BoundedText(call.line, kMostBytes).c_str(), call.ok ? "" : "refused or failed: ",
                vesk::BoundedText(call.text, kMostBytes).c_str());
    std::fflush(stdout);
}

int Serve(const Args& args) {
    Options options(args, {"--pack", "--port", "--token", "--seconds", "--access"}, {});
    if (!options.ok()) return 2;
    if (!options.Has("--pack") || options.Get("--token").empty()) {
        std::fprintf(stderr, "qz-headless: serve needs --pack FILE and --token TOKEN\n");
        return 2;
    }
    std::int64_t port = 8661, seconds = 600, access = 1;
    if (options.Has("--port") && !options.GetInt("--port", 0, 65535, port)) return 2;
    if (options.Has("--seconds") && !options.GetInt("--seconds", 1, 86400, seconds)) return 2;
    if (options.Has("--access") && !options.GetInt("--access", 0, 3, access)) return 2;
    vesk::json::Value pack;
    if (!ReadJsonFile(options.Get("--pack"), pack)) return 1;
    std::vector<Level> levels;
    std::string why;
    if (!ReadLevelPack(levels, pack, why)) {
        std::fprintf(stderr, "qz-headless: %s: %s\n", options.Get("--pack").c_str(), why.c_str());
        return 1;
    }

    RegisterGame();
    HeadlessHost host(std::move(levels));
    vesk::cmd::Registry registry;
    RegisterGameCommands(registry, host);

    // The AI clients' server, and the one fired triggers run through.
    vesk::mcp::Server clients(registry), triggers(registry);
    clients.level = std::uint8_t(access);
    clients.instructions = std::string("This is ") + vesk::ProductInfo::Current().title +
                           ".\nCall info_game to see the board, game_start to start a level and game_line to draw a line.";
    const auto before = [&host](vesk::mcp::Server& server) {
        return [&host, &server](const vesk::cmd::Command&) {
            host.callerAccess = server.level;
            host.callerName = server.clientName.empty() ? "an AI" : server.clientName;
        };
    };
    clients.beforeRun = before(clients);
    triggers.beforeRun = before(triggers);
    clients.afterCall = triggers.afterCall = [&host](const vesk::mcp::CallInfo& call) {
        host.callerAccess = 3;
        host.callerName = "the player";
        PrintCall(call);
    };

    FrameClock clock;
    vesk::mcp::HttpServer listener;
    vesk::mcp::CallPump pump;
    if (!listener.Start(std::uint16_t(port), options.Get("--token"), clock.Wake(), why)) {
        std::fprintf(stderr, "qz-headless: %s\n", why.c_str());
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%d/mcp at access \"%s\" for %lld s\n", int(listener.Port()),
                vesk::cmd::AccessLevelName(int(access)).c_str(), (long long)seconds);
    std::fflush(stdout);

    std::signal(SIGINT, [](int) { stopAsked = 1; });
    std::signal(SIGTERM, [](int) { stopAsked = 1; });
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!stopAsked && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        clock.WaitFrame();
        const auto now = std::chrono::steady_clock::now();
        host.Session().Advance(std::chrono::duration<double>(now - last).count());
        last = now;
        for (const vesk::Trigger& t : host.FireEvents()) vesk::mcp::RunTrigger(triggers, t);
        pump.Run(listener, clients);
    }
    listener.Stop();
    std::printf("stopped; %d requests refused\n", listener.Refused());
    return 0;
}

const Register kServe{{"serve",
                       "  serve --pack FILE --token TOKEN [--port P] [--access 0-3] [--seconds S]\n"
                       "      the game without a window, open to MCP clients at http://127.0.0.1:P/mcp (default\n"
                       "      8661; 0 picks a free port) with \"Authorization: Bearer TOKEN\", at an access level\n"
                       "      (default 1, \"play\") for S seconds (default 600); prints each tool call",
                       Serve}};

// The game's "--mcp" mode: standard input and output to the running game's listener, with
// the access, port and token of the player's settings.
int Bridge(const Args& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "qz-headless: bridge takes no options\n");
        return 2;
    }
    RegisterGame();
    return vesk::mcp::RunStdioBridge();
}

const Register kBridge{{"bridge",
                        "  bridge\n"
                        "      what the game's --mcp switch runs: one JSON-RPC message a line from standard input to\n"
                        "      the game listening on this computer (aiAccess, aiPort and aiToken of settings.ini), each\n"
                        "      answer a line on standard output",
                        Bridge}};

}  // namespace
}  // namespace qz::headless
