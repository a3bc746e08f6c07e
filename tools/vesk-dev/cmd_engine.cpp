// The engine's own commands in "vesk-dev cmd": the trigger commands over a store of the
// tool's own (with demo.event to make something happen), the settings commands over the
// player's real settings file, and macro.run over the user's Scripts folder. There is no
// script engine here, so script.run is not offered.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/commands/command_line.h"
#include "engine/commands/script_commands.h"
#include "engine/commands/settings_commands.h"
#include "engine/commands/trigger_commands.h"
#include "engine/foundation/user_folders.h"
#include "tools/vesk-dev/cmd.h"

namespace vesk::dev {
namespace {

// The player at the keyboard: full access, and no assistant to ask.
class ToolHost : public TriggerHost {
public:
    TriggerStore* Triggers() override { return &store; }
    std::uint8_t CallerAccess() override { return 3; }
    std::string CallerName() override { return "the player"; }
    bool CanAsk() override { return false; }

    TriggerStore store;
};

ToolHost& Host() {
    static ToolHost host;
    return host;
}

// An event value as written on the command line: a number when it reads as one, true or
// false as booleans, anything else as a word.
json::Value EventValue(const std::string& word) {
    if (word == "true" || word == "false") return json::Value(word == "true");
    json::Value number;
    if (json::Parse(word, number).ok && number.IsNumber()) return number;
    return json::Value(word);
}

// demo.event: logs an event and carries out the triggers it fires, as the game does
// each frame, printing what each fired trigger's command answered.
void AddEvent(cmd::Registry& registry) {
    cmd::Command c;
    c.name = "demo.event";
    c.title = "Make something happen";
    c.description = "Logs a game event with its values and runs the command lines of the triggers it fires.";
    c.params = {cmd::Param("name", cmd::ParamType::Text, "The event's name", "", true),
                cmd::Param("values", cmd::ParamType::Text, "Its values, separated by blanks", "", false)};
    c.recordable = false;
    c.handler = [&registry](const cmd::Args& args) {
        std::vector<json::Value> values;
        std::string word;
        for (char ch : args.Get("values") + " ") {
            if (ch != ' ') {
                word += ch;
            } else if (!word.empty()) {
                values.push_back(EventValue(word));
                word.clear();
            }
        }
        std::vector<Trigger> fired = Host().store.RecordEvent(args.Get("name"), values);
        for (const Trigger& trigger : fired) {
            if (trigger.run.empty()) continue;
            cmd::Result result = registry.RunLine(trigger.run);
            std::printf("trigger %d: %s\n", trigger.id, result.text.c_str());
        }
        return cmd::Result::Ok("Event " + std::to_string(Host().store.lastSeq) + " " + args.Get("name") + ": " +
                               std::to_string(fired.size()) + " trigger(s) fired.");
    };
    registry.Add(std::move(c));
}

const CmdCommands kTriggers([](cmd::Registry& registry) {
    RegisterTriggerCommands(registry, Host());
    AddEvent(registry);
});

const CmdCommands kSettings([](cmd::Registry& registry) {
    static Settings settings;
    settings.Load();
    app::RegisterSettingsCommands(registry, settings, {});
});

const CmdCommands kScripts([](cmd::Registry& registry) {
    script::ScriptFolders folders;
    folders.scripts = [] { return MakeFolder(UserFolder() / "Scripts"); };
    script::RegisterScriptCommands(registry, nullptr, folders);
});

}  // namespace
}  // namespace vesk::dev
