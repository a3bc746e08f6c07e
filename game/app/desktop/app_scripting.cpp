// The game joined to the engine's commands, triggers and AI access.
#include <SDL.h>

#include "engine/commands/settings_commands.h"
#include "engine/app/ui_helpers.h"
#include "engine/commands/script_commands.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/reference/program_reference_api.h"
#include "game/app/desktop/app.h"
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

void App::SetUpScriptTools() {
    scriptTools.texts.gameNoun = "game";
    scriptTools.texts.seriesWord.clear();
    scriptTools.texts.starterScript = kStarterScript;
    scriptTools.texts.sampleLine = "game.line cells=\"0,8 1,8 2,8\"";
    scriptTools.texts.aiLevelTexts = {"Not listening.", "Ask questions and look at the view.",
                                      "Also play, set the speed and start games.", "Also change the game's data.",
                                      "Also run scripts, macros and plugin commands."};
    scriptTools.settings = &settings;
    scriptTools.registry = &registry;
    scriptTools.engine = &scripts;
    scriptTools.plugins = &plugins;
    scriptTools.mcpServer = &mcpServer;
    scriptTools.window = nativeWindow;

    ScriptTools::Host& host = scriptTools.host;
    host.showNotice = [this](const std::string& text) { Notice(text); };
    host.showMessage = [this](const std::string& text) { message = text; };
    host.playUiSound = [this](const std::string& name) { sound.audio.Play(name, 1); };
    host.clock = [this] { return time.clock; };
    host.gameState = [this] { return GameSummary(); };
    host.examplesFolder = [] { return vesk::FindContentRoot() / "examples"; };
    host.writeReference = [this](const std::filesystem::path& folder, bool open) {
        WriteScriptingReference(folder, open);
    };
    host.lastAiCallTime = [this] { return ai.lastAiAct; };
}

void App::InitScripting() {
    SetUpScriptTools();
    RegisterGameCommands(registry, *this);
    vesk::app::RegisterSettingsCommands(registry, settings, [this](const std::string& key) {
        if (key == "theme" || key == "uiScale") restyle = true;
        if (key == "muted") sound.audio.SetMuted(settings.muted);
        if (key == "scriptMemoryMB" || key == "pluginMemoryMB") {
            scripts.SetMemoryLimits(settings.scriptMemoryMB, settings.pluginMemoryMB);
        }
    });
    // Names the player's Scripts folder lacks are looked for among the shipped example scripts.
    vesk::script::RegisterScriptCommands(registry, &scripts,
                                         {[] { return vesk::MakeFolder(vesk::UserFolderEntry("Scripts")); },
                                          [] { return vesk::FindContentRoot() / "examples" / "scripts"; }});

    registry.SetObserver([this](const std::string& line, const vesk::cmd::Result& result) {
        const bool scriptRunning = scripts.ExecutionsInProgress() > 0;
        if (!result.ok && !ai.aiActing && !scriptRunning) Notice(result.text);
        WhyNotCounted(scoreBlock, registry, line, result, Playing(), {ai.aiActing, scriptRunning});
        // A command whose work runs over frames (game.advance) answers when it is over: the
        // console shows that answer with its line, and the player's own failure as a notice.
        if (result.later) {
            const bool player = !ai.aiActing && !scriptRunning;
            registry.WhenAnswered([this, line, player](const vesk::cmd::Result& answer) {
                scriptTools.Print(line + ": " + answer.text, answer.ok ? ScriptTools::kNote : ScriptTools::kError);
                if (!answer.ok && player) Notice(answer.text);
            });
        }
    });

    // What scripts print goes to the console, without a prefix for the console's own script.
    scripts.printHook = [this](const std::string& owner, const std::string& text) {
        const bool own = owner.empty() || owner == "script:" + scriptTools.scriptName;
        scriptTools.Print(own ? text : "[" + SourceLabel(owner) + "] " + text, ScriptTools::kOutput);
    };
    scripts.errorHook = [this](const std::string& owner, const std::string& text) {
        const std::string line = SourceLabel(owner) + " stopped: " + text;
        scriptTools.Print(line, ScriptTools::kError);
        Notice(line);
        sound.audio.Play("ui_error", 1);
    };
    scripts.runStartedHook = [this](const std::string& owner, bool resumed) {
        undo.BeginGroup(SourceLabel(owner), resumed, SourceLabel(owner));
    };
    scripts.runEndedHook = [this] { undo.EndGroup(); };
    std::string why;
    scripts.SetMemoryLimits(settings.scriptMemoryMB, settings.pluginMemoryMB);
    if (!scripts.Start(why)) scriptingStartError = "Scripting didn't start: " + why;
    StartPlugins();

    // QZ_SCRIPT_REFERENCE asks for the scripting reference written into a folder at start-up.
    const std::filesystem::path referenceFolder = StartupReferenceFolder();
    if (!referenceFolder.empty()) WriteScriptingReference(referenceFolder, false);

    // This game belongs to no series, so the title ends its sentence.
    mcpServer.instructions = std::string("This is ") + vesk::ProductInfo::Current().title + ".\n" + kAiBriefing;

    awayReport.sources = {
        {"Score", [this] { return std::to_string(session.world.score); }},
        {"Level", [this] { return std::to_string(session.world.level.number); }},
    };
    ai.Install(mcpServer, assistantServer, triggerServer);
    assistantServer.clientName = "In-game assistant";
    // A request from an AI wakes the main thread, also while the window is minimised.
    aiAccess.wake = [] {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    };
    aiAccess.Apply();
    InitAssistant();
    InitAiWindow();

    // The console starts with the starter script; when scripting didn't start, the player
    // is told, and the console keeps saying why.
    scriptTools.NewScript();
    if (!scriptingStartError.empty()) {
        scriptTools.Print(scriptingStartError, ScriptTools::kError);
        Notice(scriptingStartError);
    }
}

void App::WriteScriptingReference(const std::filesystem::path& folder, bool open) {
    if (folder.empty()) {
        AddMessage("Couldn't write the scripting reference: there's no user folder.");
        return;
    }
    const ReferenceOutcome outcome = WriteScriptingReferenceFiles(
        folder, registry, vesk::script::ProgramReferenceApi(registry, scripts), vesk::FindContentRoot());
    if (!outcome.written) {
        AddMessage(outcome.text);
        return;
    }
    Notice(outcome.text);
    if (open) vesk::app::OpenUrl((folder / "scripting-reference.html").string());
}

void App::FireEvents() {
    // A new game's log starts again from its first event, whatever the last game's cursor was.
    if (session.starts != eventsStarts) {
        eventsStarts = session.starts;
        eventsCursor = 0;
    }
    FireWorldEvents(session.world, eventsCursor, triggers,
                    [this](const std::string& name, const EventValues& values) { scripts.Fire(name, values); },
                    [this](const vesk::Trigger& trigger, const std::string& text) { RunTrigger(trigger, text); });
}

void App::RunTrigger(const vesk::Trigger& trigger, const std::string& eventText) {
    const std::string text = RunFiredTrigger(triggerServer, trigger, eventText, [this](const std::string& ask, std::uint8_t level) {
        assistant.Wake(ask, level);
    });
    if (!text.empty()) Notice(text);
}

}  // namespace qz
