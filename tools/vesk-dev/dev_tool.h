#pragma once
// vesk-dev is a small command-line front to the engine's parts. Each group of
// sub-commands lives in its own source file and registers itself here.
#include <string>
#include <string_view>
#include <vector>

namespace vesk::dev {

using Args = std::vector<std::string>;

struct SubCommand {
    const char* name;   // first word on the command line, such as "json"
    const char* usage;  // one or more usage lines, shown by "vesk-dev help"
    int (*run)(const Args& args);  // args after the name; returns the exit code
};

// Adds a sub-command; called from a static object in each tool source file.
struct Register {
    explicit Register(SubCommand command);
};

// Reads a file, or standard input for "-"; false with a message on stderr when it cannot.
bool ReadInput(const std::string& path, std::string& out);

}  // namespace vesk::dev
