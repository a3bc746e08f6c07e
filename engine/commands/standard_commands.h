#pragma once
// The engine-standard command names. A command registered under one of them (without an
// owner) has the origin Standard; the list decides origins only, so it names some commands
// that a game may never register.
#include <string>
#include <vector>

namespace vesk {
struct SeriesInfo;
}

namespace vesk::cmd {

struct StandardCommand {
    std::string name;
    std::string summary;  // one line
};

// The engine's 15 rows followed by the extra rows the series supplies, when there is one.
std::vector<StandardCommand> StandardCommandRows(const SeriesInfo* series);

// The engine's rows followed by the rows the product's series adds, when it names a series.
// Built once on first use (safe from any thread) and kept until exit.
const std::vector<StandardCommand>& StandardCommands();

// Whether the name is exactly one of the standard names.
bool IsStandardCommand(const std::string& name);

}  // namespace vesk::cmd
