#pragma once
// The game's commands, events and script API as the game registers them, over a game with
// no level pack, no view and nothing being played, and a started script machine. The tools
// that look at scripts and plugins as the game would run them start here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/commands/triggers.h"
#include "engine/foundation/settings.h"
#include "engine/script/script_engine.h"
#include "game/core/no_view_host.h"
#include "game/core/session.h"

namespace vesk::dev {

class NoGameHost : public qz::NoViewHost {
public:
    TriggerStore* Triggers() override { return &store_; }
    std::uint8_t CallerAccess() override { return 3; }
    std::string CallerName() override { return "the player"; }
    bool Picture(std::uint32_t, std::string&, std::string& error) override {
        error = "there's no view here";
        return false;
    }
    qz::Session& Session() override { return session_; }
    const std::vector<qz::Level>& Levels() override { return levels_; }
    std::string WhyCantPlay(std::int32_t) override { return "there's no game here"; }
    std::string WhyCantRun() override { return "there's no game here"; }

private:
    TriggerStore store_;
    qz::Session session_;
    std::vector<qz::Level> levels_;
};

struct GameCommands {
    // Registers the game with the engine and its commands in the registry.
    GameCommands();
    // Starts the script machine and adds the script commands; false with a message on
    // standard error when it doesn't start.
    bool Start();

    NoGameHost host;
    Settings settings;
    cmd::Registry registry;
    script::ScriptEngine engine{&registry};
};

}  // namespace vesk::dev
