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

    std::vector<Source> sources;
    Journal journal;
    Journal report;
    bool shown = false;

private:
    std::vector<std::string> ReadSources() const;
};

}  // namespace vesk::app
