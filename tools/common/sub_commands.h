#pragma once
// The developer tools are each a table of sub-commands: the first word on the command line
// picks one. Each sub-command lives in its own source file and adds itself to the table
// with a static Register object.
#include <string>
#include <vector>

namespace vesk::tools {

using Args = std::vector<std::string>;

struct SubCommand {
    const char* name;   // first word on the command line, such as "json"
    const char* usage;  // one or more usage lines, shown by "<tool> help"
    int (*run)(const Args& args);  // args after the name; returns the exit code
};

// Adds a sub-command to this executable's table.
struct Register {
    explicit Register(SubCommand command);
};

// Runs the sub-command that argv[1] names, or prints the usage lines for "help".
// An unknown name exits 2 with a message that names the tool.
int RunSubCommand(const char* tool, int argc, char** argv);

}  // namespace vesk::tools
