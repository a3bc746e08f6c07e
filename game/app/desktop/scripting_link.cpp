// The game joined to the engine's commands, triggers, scripts, plugins and AI access. The
// plugins are found in this game's Plugins folder and the series' shared one at start-up,
// with what each failed plugin says written to the script console.
#include <SDL.h>

#include "engine/commands/settings_commands.h"
#include "engine/app/ui_helpers.h"
#include "engine/commands/script_commands.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/reference/program_reference_api.h"
#include "game/app/desktop/scripting_link.h"
#include "game/app/game_events.h"
#include "game/app/scripting_reference.h"
#include "game/core/game_commands.h"

namespace qz {
namespace {

// What an AI is told about the game when it connects.
constexpr const char* kAiBriefing =
    "The game is a match-three puzzle on a board 7 across (x 0 to 6) and 9 down (y 0 to 8, 0 at the top), in each "
    "level's shape. Start a level with game_start level=N. info_game shows the board as one string per row, top "
    "first: '-' no cell, '.' empty, '1' to '6' a glorbit of that colour, '?' a glorbit behind glass, 'B' a bomb, "
    "lower case for pieces still moving; and the score and the targets. A move is game_line cells=\"x,y x,y x,y\" "
    "through neighbouring cells across, down or diagonally: three or more of a colour clear and score (seven or "
    "more also blow up the last one's row, eight or more three rows), two different neighbours swap, and runs of "
    "three in a straight line after falling clear by themselves (combos). Never draw through a bomb (it loses the "
    "level); bombs must be brought to the bottom row. Rocks break when a glorbit is cleared on them. Levels have "
    "moves, time and collect targets. Logic levels take single-cell lines that change a cell and its four "
    "neighbours; one colour all over wins. Wait until no lower case is left before the next move, and pause with "
    "game_speed to think.";

using vesk::app::ScriptTools;
using vesk::app::SourceLabel;

// The first text of a new script in the console.
constexpr const char* kStarterScript =
    "-- A new script. F5 runs it; print() writes below.\n"
    "-- Every command is qz.group.name{...}: Help is in Scripts > Scripting reference.\n"
    "\n"
    "local g = qz.info.game()\n"
    "if g.level then print(\"Level \" .. g.level .. \", score \" .. g.score) end\n";

}  // namespace

void ScriptingLink::SetUpScriptTools() {
    ScriptTools& tools = parts_.scriptTools;
    tools.texts.gameNoun = "game";
    tools.texts.seriesWord.clear();
    tools.texts.starterScript = kStarterScript;
    tools.texts.sampleLine = "game.line cells=\"0,8 1,8 2,8\"";
    tools.texts.aiLevelTexts = {"Not listening.", "Ask questions and look at the view.",
                                "Also play, set the speed and start games.", "Also change the game's data.",
                                "Also run scripts, macros and plugin commands."};
    tools.settings = &parts_.settings;
    tools.registry = &parts_.registry;
    tools.engine = &parts_.scripts;
    tools.plugins = &parts_.plugins;
    tools.mcpServer = &parts_.mcpServer;
    tools.window = parts_.nativeWindow;

    ScriptTools::Host& host = tools.host;
    host.showNotice = [this](const std::string& text) { Notice(text); };
    host.showMessage = [this](const std::string& text) { parts_.notices.message = text; };
    host.playUiSound = [this](const std::string& name) { parts_.sound.audio.Play(name, 1); };
    host.clock = [this] { return parts_.time.clock; };
    host.gameState = [this] { return gameSummary_(); };
    host.examplesFolder = [] { return vesk::FindContentRoot() / "examples"; };
    host.writeReference = [this](const std::filesystem::path& folder, bool open) {
        WriteReference(folder, open);
    };
    host.lastAiCallTime = [this] { return parts_.ai.lastAiAct; };
}

void ScriptingLink::Init() {
    SetUpScriptTools();
    RegisterGameCommands(parts_.registry, game_);
    vesk::app::RegisterSettingsCommands(parts_.registry, parts_.settings, [this](const std::string& key) {
        if (key == "theme" || key == "uiScale") parts_.restyle = true;
        if (key == "muted") parts_.sound.audio.SetMuted(parts_.settings.muted);
        if (key == "scriptMemoryMB" || key == "pluginMemoryMB") {
            parts_.scripts.SetMemoryLimits(parts_.settings.scriptMemoryMB, parts_.settings.pluginMemoryMB);
        }
    });
    // Names the player's Scripts folder lacks are looked for among the shipped example scripts.
    vesk::script::RegisterScriptCommands(parts_.registry, &parts_.scripts,
                                         {[] { return vesk::MakeFolder(vesk::UserFolderEntry("Scripts")); },
                                          [] { return vesk::FindContentRoot() / "examples" / "scripts"; }});

    parts_.registry.SetObserver([this](const std::string& line, const vesk::cmd::Result& result) {
        const bool scriptRunning = parts_.scripts.ExecutionsInProgress() > 0;
        if (!result.ok && !parts_.ai.aiActing && !scriptRunning) Notice(result.text);
        WhyNotCounted(parts_.scoreBlock, parts_.registry, line, result, parts_.session.world.running,
                      {parts_.ai.aiActing, scriptRunning});
        // A command whose work runs over frames (game.advance) answers when it is over: the
        // console shows that answer with its line, and the player's own failure as a notice.
        if (result.later) {
            const bool player = !parts_.ai.aiActing && !scriptRunning;
            parts_.registry.WhenAnswered([this, line, player](const vesk::cmd::Result& answer) {
                parts_.scriptTools.Print(line + ": " + answer.text,
                                         answer.ok ? ScriptTools::kNote : ScriptTools::kError);
                if (!answer.ok && player) Notice(answer.text);
            });
        }
    });

    // What scripts print goes to the console, without a prefix for the console's own script.
    parts_.scripts.printHook = [this](const std::string& owner, const std::string& text) {
        const bool own = owner.empty() || owner == "script:" + parts_.scriptTools.scriptName;
        parts_.scriptTools.Print(own ? text : "[" + SourceLabel(owner) + "] " + text, ScriptTools::kOutput);
    };
    parts_.scripts.errorHook = [this](const std::string& owner, const std::string& text) {
        const std::string line = SourceLabel(owner) + " stopped: " + text;
        parts_.scriptTools.Print(line, ScriptTools::kError);
        Notice(line);
        parts_.sound.audio.Play("ui_error", 1);
    };
    parts_.scripts.runStartedHook = [this](const std::string& owner, bool resumed) {
        parts_.undo.BeginGroup(SourceLabel(owner), resumed, SourceLabel(owner));
    };
    parts_.scripts.runEndedHook = [this] { parts_.undo.EndGroup(); };
    std::string why;
    parts_.scripts.SetMemoryLimits(parts_.settings.scriptMemoryMB, parts_.settings.pluginMemoryMB);
    if (!parts_.scripts.Start(why)) parts_.scriptingStartError = "Scripting didn't start: " + why;
    StartPlugins();

    // QZ_SCRIPT_REFERENCE asks for the scripting reference written into a folder at start-up.
    const std::filesystem::path referenceFolder = StartupReferenceFolder();
    if (!referenceFolder.empty()) WriteReference(referenceFolder, false);

    // This game belongs to no series, so the title ends its sentence.
    parts_.mcpServer.instructions = std::string("This is ") + vesk::ProductInfo::Current().title + ".\n" + kAiBriefing;

    parts_.awayReport.sources = {
        {"Score", [this] { return std::to_string(parts_.session.world.score); }},
        {"Level", [this] { return std::to_string(parts_.session.world.level.number); }},
    };
    parts_.ai.Install(parts_.mcpServer, parts_.assistantServer, parts_.triggerServer);
    parts_.assistantServer.clientName = "In-game assistant";
    // A request from an AI wakes the main thread, also while the window is minimised.
    parts_.aiAccess.wake = [] {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    };
    parts_.aiAccess.Apply();
    InitAssistant();
    InitAiWindow();

    // The console starts with the starter script; when scripting didn't start, the player
    // is told, and the console keeps saying why.
    parts_.scriptTools.NewScript();
    if (!parts_.scriptingStartError.empty()) {
        parts_.scriptTools.Print(parts_.scriptingStartError, ScriptTools::kError);
        Notice(parts_.scriptingStartError);
    }
}

void ScriptingLink::WriteReference(const std::filesystem::path& folder, bool open) {
    if (folder.empty()) {
        parts_.notices.AddMessage("Couldn't write the scripting reference: there's no user folder.");
        return;
    }
    const ReferenceOutcome outcome = WriteScriptingReferenceFiles(
        folder, parts_.registry, vesk::script::ProgramReferenceApi(parts_.registry, parts_.scripts),
        vesk::FindContentRoot());
    if (!outcome.written) {
        parts_.notices.AddMessage(outcome.text);
        return;
    }
    Notice(outcome.text);
    if (open) vesk::app::OpenUrl((folder / "scripting-reference.html").string());
}

void ScriptingLink::FireEvents() {
    // A new game's log starts again from its first event, whatever the last game's cursor was.
    if (parts_.session.starts != parts_.eventsStarts) {
        parts_.eventsStarts = parts_.session.starts;
        parts_.eventsCursor = 0;
    }
    FireWorldEvents(parts_.session.world, parts_.eventsCursor, parts_.triggers,
                    [this](const std::string& name, const EventValues& values) { parts_.scripts.Fire(name, values); },
                    [this](const vesk::Trigger& trigger, const std::string& text) { RunTrigger(trigger, text); });
}

void ScriptingLink::RunTrigger(const vesk::Trigger& trigger, const std::string& eventText) {
    const std::string text =
        RunFiredTrigger(parts_.triggerServer, trigger, eventText,
                        [this](const std::string& ask, std::uint8_t level) { parts_.assistant.Wake(ask, level); });
    if (!text.empty()) Notice(text);
}

void ScriptingLink::StartPlugins() {
    // This game takes nothing from plugins' data files: any kind is accepted and only told.
    parts_.plugins.dataKinds.clear();
    parts_.plugins.dataHandler = [this](vesk::script::Plugin& plugin, std::string&) {
        if (plugin.dataFiles.empty()) return true;
        std::string names;
        for (const std::string& name : plugin.added) names += (names.empty() ? "" : ", ") + name;
        parts_.scriptTools.Print("Plugin " + plugin.name + " added " + std::to_string(plugin.added.size()) +
                                     " thing(s): " + names,
                                 ScriptTools::kOutput);
        return true;
    };
    parts_.scriptTools.ReloadPlugins();
    for (const vesk::script::Plugin& plugin : parts_.plugins.List()) {
        if (!plugin.error.empty()) {
            parts_.scriptTools.Print("Plugin " + plugin.name + ": " + plugin.error, ScriptTools::kError);
        }
    }
}

}  // namespace qz
