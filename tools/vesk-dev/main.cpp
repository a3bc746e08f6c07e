#include "tools/vesk-dev/dev_tool.h"

#include "game/app/product_info.h"

#include "engine/foundation/files.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace vesk::dev {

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
    // vesk-dev is this game's developer tool: its folders, settings and commands are the game's.
    qz::RegisterGame();
    return vesk::tools::RunSubCommand("vesk-dev", argc, argv);
}
