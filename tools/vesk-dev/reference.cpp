// vesk-dev reference DIR: writes this game's scripting reference (the Markdown, the HTML
// page, commands.json and qz.d.luau) into DIR, with the game's, the view's, the trigger,
// the settings and the script commands registered as the game registers them, and a
// started script machine for the list of libraries.
#include <cstdio>
#include <string>

#include "engine/foundation/user_folders.h"
#include "engine/script/reference/program_reference_api.h"
#include "game/app/scripting_reference.h"
#include "tools/vesk-dev/dev_tool.h"
#include "tools/vesk-dev/game_commands.h"

namespace vesk::dev {
namespace {

int Run(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vesk-dev reference DIR\n");
        return 2;
    }
    GameCommands game;
    if (!game.Start()) return 1;
    script::ReferenceApi api = script::ProgramReferenceApi(game.registry, game.engine);
    qz::ReferenceOutcome outcome =
        qz::WriteScriptingReferenceFiles(args[0], game.registry, std::move(api), FindContentRoot());
    std::printf("%s\n", outcome.text.c_str());
    return outcome.written ? 0 : 1;
}

const Register reg({"reference", "vesk-dev reference DIR               write the scripting reference files into DIR",
                    &Run});

}  // namespace
}  // namespace vesk::dev
