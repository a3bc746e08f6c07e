// Every command family AI callers and scripts reach, registered as the running game
// registers them: the game's commands with the view, trigger and macro-time ones, the
// settings commands and the script commands over a started script machine. Each line of
// the input reaches them as one of their callers does:
//   "ai <message>"   a JSON-RPC message from an AI client (tools/call runs a command)
//   "lua <text>"     a script run on the machine (its qz.* calls run commands)
//   anything else    a command line, as the console and macros run them
// Every failure has words, every reply is empty or JSON, and the game ticks on after
// each line with the machine's tasks and the commands' work over frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "engine/ai/mcp_server.h"
#include "engine/commands/registry.h"
#include "engine/commands/script_commands.h"
#include "engine/commands/settings_commands.h"
#include "engine/foundation/settings.h"
#include "engine/script/api_items.h"
#include "engine/script/script_engine.h"
#include "fuzz/game_host.h"
#include "game/app/product_info.h"
#include "game/core/game_commands.h"
#include "game/core/script_surface.h"

namespace {

constexpr double kScriptSeconds = 0.05;
constexpr std::size_t kMostLines = 16;

// A private home for the settings the commands save and the Scripts folder they run files
// from, with a script and a macro in it; made before anything asks for the user folder.
std::filesystem::path MakeHome() {
    static std::filesystem::path made;
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-fuzz-commands-XXXXXX").string();
    const std::filesystem::path home = made = ::mkdtemp(pattern.data());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    std::filesystem::create_directories(home / "Scripts");
    std::ofstream(home / "Scripts" / "hello.luau") << "print(qz.info.game().level)\n";
    std::ofstream(home / "Scripts" / "fast.macro") << "game.speed speed=2\ninfo.game\n";
    return home;
}

struct Game {
    std::filesystem::path home = MakeHome();
    qz::fuzz::PictureHost host;
    vesk::Settings settings;
    vesk::cmd::Registry registry;
    vesk::script::ScriptEngine engine{&registry};
    vesk::mcp::Server server{registry};

    Game() {
        qz::RegisterGame();
        vesk::script::gameApiProvider = &qz::GameScriptApi;
        registry.stepsLater = true;
        qz::RegisterGameCommands(registry, host);
        vesk::app::RegisterSettingsCommands(registry, settings, {});
        engine.printHook = [](const std::string&, const std::string&) {};
        engine.errorHook = [](const std::string&, const std::string&) {};
        std::string message;
        if (!engine.Start(message)) __builtin_trap();
        const std::filesystem::path scripts = home / "Scripts";
        vesk::script::RegisterScriptCommands(registry, &engine, {[scripts] { return scripts; }, {}});
        server.level = 3;
    }
};

void RunOne(Game& game, std::string_view line) {
    if (line.substr(0, 3) == "ai ") {
        const std::string reply = game.server.HandleMessage(line.substr(3));
        vesk::json::Value value;
        if (!reply.empty() && !vesk::json::Parse(reply, value).ok) std::abort();
    } else if (line.substr(0, 4) == "lua ") {
        game.engine.Run(std::string(line.substr(4)), "fuzz", kScriptSeconds);
    } else {
        const vesk::cmd::Result result = game.registry.RunLine(line);
        if (!result.ok && result.text.empty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    qz::fuzz::StartAfresh(game.host);
    game.host.store = vesk::TriggerStore();
    game.settings = vesk::Settings();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::size_t lines = 0; start <= text.size() && lines < kMostLines; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        RunOne(game, text.substr(start, end - start));
        // One frame: the commands' work over frames, the machine's tasks, the game's tick.
        game.registry.StepLater();
        game.engine.Update(1.0 / 60, kScriptSeconds);
        game.host.session.Advance(1.0 / 30);
        start = end + 1;
    }
    // What is left over ends before the next input starts afresh.
    game.registry.StopLater();
    game.engine.StopAll();
    return 0;
}
