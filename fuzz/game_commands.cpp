// The game's commands take text from AIs and scripts: any bytes, run as command lines
// against a real session, answer with a result and leave a world that ticks on. The cells
// of a drawn line read only as cells on the board, and cells written back read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/commands/registry.h"
#include "fuzz/game_host.h"
#include "game/core/game_commands.h"
#include "game/core/line_cells.h"

namespace {

void CheckCells(std::string_view text) {
    std::vector<qz::LineCell> cells;
    if (!qz::ParseLineCells(text, cells)) return;
    std::string written;
    for (const qz::LineCell& c : cells) {
        if (c.x < 0 || c.x > 6 || c.y < 0 || c.y > 8) std::abort();
        written += std::to_string(c.x) + "," + std::to_string(c.y) + " ";
    }
    std::vector<qz::LineCell> again;
    if (!qz::ParseLineCells(written, again) || again != cells) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qz::fuzz::PictureHost host;
    static vesk::cmd::Registry registry = [] {
        vesk::cmd::Registry r;
        qz::RegisterGameCommands(r, host);
        return r;
    }();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckCells(text);
    qz::fuzz::StartAfresh(host);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        vesk::cmd::Result r = registry.RunLine(line);
        if (!r.ok && r.text.empty()) std::abort();
        // A line that isn't a command is tried as the cells of a drawn line.
        vesk::cmd::SettingTexts cells{{"cells", std::string(line)}};
        registry.Run("game.line", cells);
        host.session.Advance(1.0 / 30);
        start = end + 1;
    }
    return 0;
}
