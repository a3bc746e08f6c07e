#include "tools/vesk-dev/dev_tool.h"

#include "game/app/product_info.h"

#include "engine/foundation/files.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace vesk::dev {
namespace {

std::vector<SubCommand>& Commands() {
    static std::vector<SubCommand> commands;
    return commands;
}

int Help() {
    std::printf("usage: vesk-dev <command> ...\n");
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const SubCommand& a, const SubCommand& b) { return std::string_view(a.name) < b.name; });
    for (const SubCommand& c : commands) std::printf("%s\n", c.usage);
    return 0;
}

}  // namespace

Register::Register(SubCommand command) { Commands().push_back(command); }

bool ReadInput(const std::string& path, std::string& out) {
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        out = buffer.str();
        return true;
    }
    if (!vesk::ReadFile(path, out)) {
        std::fprintf(stderr, "vesk-dev: can't read %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace vesk::dev

int main(int argc, char** argv) {
    using namespace vesk::dev;
    // vesk-dev is this game's developer tool: its folders, settings and commands are the game's.
    qz::RegisterGame();
    if (argc < 2 || std::string_view(argv[1]) == "help" || std::string_view(argv[1]) == "--help") return Help();
    for (const SubCommand& c : Commands()) {
        if (argv[1] == std::string_view(c.name)) return c.run(Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "vesk-dev: unknown command \"%s\" (try vesk-dev help)\n", argv[1]);
    return 2;
}
