// vesk-dev reference DIR: writes this game's scripting reference (the Markdown, the HTML
// page, commands.json and qz.d.luau) into DIR, with the game's, the view's, the trigger,
// the settings and the script commands registered as the game registers them, and a
// started script machine for the list of libraries.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/commands/script_commands.h"
#include "engine/commands/settings_commands.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/api_items.h"
#include "engine/script/reference/program_reference_api.h"
#include "engine/script/script_engine.h"
#include "game/app/product_info.h"
#include "game/app/scripting_reference.h"
#include "game/core/game_commands.h"
#include "game/core/script_surface.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// A game with no level pack, no view and nothing being played: enough to register the
// commands; none of them is run.
class NullHost : public qz::GameHost {
public:
    TriggerStore* Triggers() override { return &store_; }
    std::uint8_t CallerAccess() override { return 3; }
    std::string CallerName() override { return "the player"; }
    bool CanAsk() override { return false; }
    bool Follow(std::uint32_t, std::string& error) override { return Refuse(error); }
    bool Look(float, float, float, std::string& error) override { return Refuse(error); }
    bool Picture(std::uint32_t, std::string&, std::string& error) override { return Refuse(error); }
    qz::Session& Session() override { return session_; }
    const std::vector<qz::Level>& Levels() override { return levels_; }
    std::string WhyCantPlay(std::int32_t) override { return "there's no game here"; }
    std::string WhyCantRun() override { return "there's no game here"; }

private:
    static bool Refuse(std::string& error) {
        error = "there's no view here";
        return false;
    }

    TriggerStore store_;
    qz::Session session_;
    std::vector<qz::Level> levels_;
};

int Run(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vesk-dev reference DIR\n");
        return 2;
    }
    qz::RegisterGame();
    script::gameApiProvider = &qz::GameScriptApi;

    NullHost host;
    Settings settings;
    cmd::Registry registry;
    qz::RegisterGameCommands(registry, host);
    app::RegisterSettingsCommands(registry, settings, {});
    script::ScriptEngine engine(&registry);
    std::string message;
    if (!engine.Start(message)) {
        std::fprintf(stderr, "vesk-dev: the script machine didn't start: %s\n", message.c_str());
        return 1;
    }
    script::ScriptFolders folders;
    folders.scripts = [] { return UserFolder() / "Scripts"; };
    script::RegisterScriptCommands(registry, &engine, folders);

    script::ReferenceApi api = script::ProgramReferenceApi(registry, engine);
    qz::ReferenceOutcome outcome =
        qz::WriteScriptingReferenceFiles(args[0], registry, std::move(api), FindContentRoot());
    std::printf("%s\n", outcome.text.c_str());
    return outcome.written ? 0 : 1;
}

const Register reg({"reference", "vesk-dev reference DIR               write the scripting reference files into DIR",
                    &Run});

}  // namespace
}  // namespace vesk::dev
