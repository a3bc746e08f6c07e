#pragma once
// The game joined to the engine's commands, triggers, scripts, plugins and AI access. Set up
// once when start-up has loaded the game; then each frame the world's new events go to the
// scripts and triggers, and the scripting and AI windows are drawn. It works on the
// application's parts and registers the game's commands with the application as their host.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/commands/triggers.h"
#include "game/app/desktop/app_parts.h"
#include "game/core/game_host.h"

namespace qz {

class ScriptingLink {
public:
    // gameSummary: "level 3, score 120" while a level is being played, else "no game".
    ScriptingLink(AppParts& parts, GameHost& game, std::function<std::string()> gameSummary)
        : parts_(parts), game_(game), gameSummary_(std::move(gameSummary)) {}

    // The commands, the scripts, the plugins, the AI servers and their windows, in that order.
    void Init();
    // Writes the scripting reference into a folder, opening its page when asked; a failure
    // becomes the message.
    void WriteReference(const std::filesystem::path& folder, bool open);
    // The world's new events to the scripts and the triggers.
    void FireEvents();
    void RunTrigger(const vesk::Trigger& trigger, const std::string& eventText);
    // The in-game assistant, set up once scripting has started.
    void InitAssistant();
    // Shows the assistant and gives its input the keyboard; or, when shown, hides it.
    void OpenAssistant();
    void ToggleAssistant();
    // The script console and the other scripting windows, each only while open.
    void DrawScriptWindows();
    // The AI access window and the assistant, every frame (the assistant takes its replies
    // even while closed).
    void DrawAiWindows();

private:
    // Gives the scripting tools the game's texts, objects and callbacks.
    void SetUpScriptTools();
    // Gives the plugin manager the game's data handler, scans the plugin folders and reports
    // each plugin that failed.
    void StartPlugins();
    void InitAiWindow();
    void Notice(const std::string& text) { parts_.notices.Notice(text); }

    AppParts& parts_;
    GameHost& game_;
    std::function<std::string()> gameSummary_;
};

}  // namespace qz
