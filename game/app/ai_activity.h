#pragma once
// Who is acting on the game. Every command an AI runs comes through one of three MCP
// servers (AI clients, the in-game assistant, triggers); their hooks set the caller the
// trigger commands see, fold an AI's changes into one undo step, keep the log of AI calls,
// feed the "While you were away" journal and show a notice for every change.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/ai/ai_access_window.h"
#include "engine/ai/away_report.h"
#include "engine/ai/mcp_server.h"
#include "engine/commands/command.h"
#include "engine/foundation/undo.h"

namespace qz {

// One line of the log of AI calls, as the AI access window shows it.
using AiCall = vesk::app::AiLogEntry;

class AiActivity {
public:
    static constexpr std::size_t kMaxLog = 300;
    static constexpr std::uint8_t kPlayerAccess = 3;
    static constexpr const char* kPlayerName = "the player";

    // What the hooks need of the application.
    struct Hooks {
        std::function<double()> clock;             // the application clock in seconds
        std::function<std::string()> gameState;    // "level 3, score 120" or "no game"
        std::function<void(const std::string&)> notice;
    };

    AiActivity(vesk::UndoStack& undo, vesk::app::AwayReport& away, Hooks hooks)
        : undo_(undo), away_(away), hooks_(std::move(hooks)) {}

    // Installs the before-run hooks of the three servers and the after-call hook on each.
    void Install(vesk::mcp::Server& clients, vesk::mcp::Server& assistant, vesk::mcp::Server& triggers);

    // The before-run hooks, told of a command an AI is about to run on that server.
    void BeforeClientRun(const vesk::mcp::Server& server, const vesk::cmd::Command& command);
    void BeforeAssistantRun(const vesk::mcp::Server& server, const vesk::cmd::Command& command);
    void BeforeTriggerRun(const vesk::mcp::Server& server, const vesk::cmd::Command& command);
    // Told of every tool call, refused ones included; a call whose work answers later is told
    // twice: as it starts (which ends the AI's part in it), and with its answer (logged then).
    void AfterCall(const vesk::mcp::CallInfo& call);

    // The player moved the pointer or pressed a key: ends a journal once the AI has been
    // quiet for a second.
    void PlayerActed();

    // The away report's undo: whether the last undo step is an AI's, and undoing it.
    bool CanUndoAi() const;
    void UndoAi();

    std::uint8_t callerAccess = kPlayerAccess;
    std::string callerName = kPlayerName;
    bool aiActing = false;
    bool undoGroupOpen = false;
    double lastAiAct = 0;
    double lastPlayerAct = 0;
    std::string assistantUndoLabel;  // the assistant's current request
    std::deque<AiCall> log;          // oldest first

private:
    double Now() const { return hooks_.clock ? hooks_.clock() : 0.0; }
    std::string State() const { return hooks_.gameState ? hooks_.gameState() : std::string("no game"); }
    void Notice(const std::string& text) const {
        if (hooks_.notice) hooks_.notice(text);
    }
    void StartActing(std::uint8_t access, std::string name);

    vesk::UndoStack& undo_;
    vesk::app::AwayReport& away_;
    Hooks hooks_;
};

}  // namespace qz
