#pragma once
// What a game's program entry gives the run entry.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vesk::app {

// A command-line switch and what it runs instead of the window. `name` is the switch
// exactly as typed ("--mcp"); `run` gets the arguments after it and returns the exit code.
struct CommandLineHandler {
    std::string name;
    std::function<int(const std::vector<std::filesystem::path>&)> run;
};

struct RunOptions {
    std::string title;      // the window title (UTF-8)
    int width = 1440;       // first size in logical pixels
    int height = 900;
    int minWidth = 960;     // smallest size in logical pixels
    int minHeight = 600;
    std::string windowClass;        // a second copy of the program finds the first by it
    int iconId = 0;                 // 0: none
    std::string documentExtension;  // ".json": dot included, lower case; empty: no documents
    bool crashReport = true;
    bool showWindow = true;
    std::vector<CommandLineHandler> handlers;  // tried in this order
};

// What the crash report needs, prepared before it is installed so that it can write
// without allocating: the report's path (cut to 519 characters), and the start and end
// of the program's own code in memory.
struct CrashReportTargetData {
    char path[520] = {};
    uintptr_t moduleBase = 0;
    uintptr_t moduleEnd = 0;
};
extern CrashReportTargetData CrashReportTarget;

}  // namespace vesk::app
