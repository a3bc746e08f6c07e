#pragma once
// The "AI access" window: where the player lets AIs into the game. It sets the MCP server's
// access level (off, or one of four levels) and whether the game keeps running while
// minimised, shows the loopback listener's state with its port and token, gives ready-made
// set-up lines for MCP clients, registers the game with the desktop AI client, and lists
// what AIs did. It keeps no state of its own beyond the show-token flag and the
// registration's status: every value shown is read afresh each frame. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ai/ai_access.h"
#include "engine/foundation/settings.h"

namespace vesk::app {

// One AI tool call as the log of AI calls keeps it.
struct AiLogEntry {
    std::string when;    // the game's state line at the time
    std::string client;  // "AI" when the client gave no name
    std::string call;    // the call as a command line
    std::string result;  // the command's or the server's text
    bool succeeded = false;
    bool madeNoChange = false;  // the command is read-only
};

class AiAccessWindow {
public:
    static constexpr std::int32_t kLowestPort = 1024;
    static constexpr std::int32_t kHighestPort = 65535;
    static constexpr const char* kHiddenToken = "************************";
    static constexpr const char* kTokenPlaceholder = "<token>";

    // The game's texts: its noun ("game") and what each value of "aiAccess" (off, then the
    // levels 0 to 3) lets an AI do.
    struct Texts {
        std::string gameNoun;
        std::array<std::string, 5> levelTexts;
    };

    // The game's callables; an empty one is skipped.
    struct Host {
        std::function<void(const std::string&)> notice;
        std::function<double()> clock;
        std::function<double()> lastAiCall;  // the clock's time of the last AI call
        std::function<void()> openAssistant;
        std::function<std::string()> spentToday;  // only games that account for AI spending give it
        std::function<void(const std::string&)> setClipboard;
    };

    void Init(Texts texts, Settings& settings, mcp::AiAccess& access, mcp::Server& server,
              const std::deque<AiLogEntry>& log, Host host);

    // The radio buttons: stores the value of "aiAccess", saves and applies it.
    void ChooseAccess(std::int32_t value);
    // A port typed into the field: stored at once when it is from 1024 to 65535.
    bool TypePort(std::int32_t port);
    // The port field left after an edit: saves, and listens again on the new port.
    void PortEdited();
    // "New token": a new token, saved, and the listener started again with it.
    void MakeNewToken();
    void SetKeepRunning(bool keep);
    void SetSpendCap(std::int32_t cap);
    // "Copy" and "Copy the command": always the real token.
    void CopyToken();
    void CopyCommand();
    // "Add the game to Claude Desktop": registers the running executable with "--mcp" in
    // every settings folder of the desktop client; the status says how it went.
    bool AddToDesktopClient(std::string& status);

    // The name of a value of "aiAccess": "Off", then each level's name with a capital.
    static std::string AccessLabel(std::int32_t value);
    // The address clients reach the game at.
    std::string Address() const;
    // The token line and the Claude Code command as shown (the token hidden unless shown).
    std::string TokenLine() const;
    std::string ShownCommand() const;
    // The lines of the "Connection" part, each with whether it is an error.
    struct Line {
        std::string text;
        bool error = false;
        bool quiet = false;  // in the disabled-text colour
    };
    std::vector<Line> ConnectionLines() const;
    // The log's rows, newest first: when, call, result (only its first line when it went well),
    // the call and result cut to a line's bound (item_text.h).
    std::vector<AiLogEntry> Rows() const;

    void Draw(float scale);

    bool open = false;
    bool showToken = false;
    bool scrollToLog = false;  // scrolls the window to "What AIs did" when it is next drawn
    std::string desktopStatus;

    // Where the desktop client keeps its settings, the running executable and how settings
    // are saved; the game keeps the defaults, tests replace them.
    std::function<std::vector<std::filesystem::path>()> findDesktopFolders;
    std::function<std::string()> executable;
    std::function<bool(const Settings&)> save;
    std::function<bool(std::string&)> makeToken = mcp::MakeToken;

private:
    void Save();
    void Reapply();
    double Now() const { return host_.clock ? host_.clock() : 0; }

    Texts texts_;
    Settings* settings_ = nullptr;
    mcp::AiAccess* access_ = nullptr;
    mcp::Server* server_ = nullptr;
    const std::deque<AiLogEntry>* log_ = nullptr;
    Host host_;
};

}  // namespace vesk::app
