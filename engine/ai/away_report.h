#pragma once
// A journal of what an AI did through MCP while the player was away, and the report the
// "While you were away" window shows afterwards. The game decides when a journal begins
// (the first change an AI makes after the player has been idle for over a minute) and ends
// (the player's next input once the AI has been quiet for over a second), counts every tool
// call into it, and supplies the values compared before and after. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ai/mcp_server.h"

namespace vesk::app {

// The few widgets the "While you were away" window is drawn with. ImGuiReportUi draws them
// with the interface library; a test can record them instead.
class ReportUi {
public:
    virtual ~ReportUi() = default;
    // Begins a window the player can close (which clears *open), that can't be collapsed and
    // sizes itself to its content; when it opens it is `width` wide and centred at half the
    // width and 40 % of the height of the main work area. End is called either way.
    virtual bool Begin(const char* title, float width, bool* open) = 0;
    virtual void End() = 0;
    virtual void WrappedText(const std::string& text) = 0;
    // A table with lines between its rows; the first row is the heading.
    virtual void Table(const char* id, const std::vector<std::vector<std::string>>& rows) = 0;
    // A tree node, closed at first; TreePop only when it is open.
    virtual bool TreeNode(const char* label) = 0;
    virtual void Text(const std::string& text) = 0;
    virtual void TreePop() = 0;
    virtual void Spacing() = 0;
    // A button, on the line of the one before when sameLine; the tooltip (when not empty)
    // shows on hover, also while the button is disabled.
    virtual bool Button(const char* label, bool enabled, const std::string& tooltip, bool sameLine) = 0;
};

// The interface library's widgets, for the frame being built.
ReportUi& ImGuiReportUi();

class AwayReport {
public:
    // The player counts as away after this many seconds without input.
    static constexpr double kIdleSeconds = 60;
    // A journal ends only once the AI has been quiet this long.
    static constexpr double kQuietSeconds = 1;
    // Lines of what the AI did that a journal keeps.
    static constexpr std::size_t kMaxLines = 60;

    // A value the report shows before and after, such as the score.
    struct Source {
        std::string name;
        std::function<std::string()> read;
    };

    struct Journal {
        bool active = false;
        std::string client;  // the AI's name; "AI" when a call carried none
        std::string from;    // the game's state when the journal began
        std::string to;      // and when it ended
        std::vector<std::string> before;  // one text per source
        std::vector<std::string> after;
        std::int32_t changes = 0;
        std::int32_t calls = 0;
        std::int32_t refused = 0;
        std::vector<std::string> lines;  // what the AI changed, the last 60
    };

    // Starts a journal when none is active and the player's last input is over a minute old.
    void Begin(double now, double lastActivity, const std::string& state);
    // Counts one tool call into the active journal.
    void Count(const mcp::CallInfo& call);
    // Ends the active journal once the AI has been quiet for over a second; a journal with
    // at least one change becomes the report and is shown.
    void End(double now, double lastAiCall, const std::string& state);

    // The report's first sentence, with the name of what the AI looked after.
    std::string Summary(const std::string& lookedAfter) const;

    // What the window's buttons do, given by the game.
    struct Hooks {
        std::function<bool()> canUndo;  // whether the AI's changes can be undone
        std::function<void()> undo;     // undoes them
        std::string undoTooltip;        // none when empty
        std::function<void()> openAiAccess;
    };

    // Draws the window "While you were away" while the report is shown.
    void Draw(const std::string& lookedAfter, const Hooks& hooks, float scale) { DrawWith(ImGuiReportUi(), lookedAfter, hooks, scale); }
    void DrawWith(ReportUi& ui, const std::string& lookedAfter, const Hooks& hooks, float scale);

    std::vector<Source> sources;
    Journal journal;
    Journal report;
    bool shown = false;

private:
    std::vector<std::string> ReadSources() const;
};

}  // namespace vesk::app
