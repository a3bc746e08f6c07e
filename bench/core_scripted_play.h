#pragma once
// A 3-minute level played with a line every second, shared by the game core's benchmarks.
#include <string>
#include <utility>
#include <vector>

#include "game/core/level.h"
#include "game/core/world.h"

namespace qz::bench {

using qz::Input;
using qz::Level;
using qz::World;

inline Level ThreeMinuteLevel() {
    Level level;
    level.number = 5;
    level.id = "bench";
    level.score = 1000000;  // never reached: the clock ends the level
    level.seconds = 180;
    for (auto& row : level.cells)
        for (auto& cell : row) cell.exists = true;
    return level;
}

// The busiest board the benchmarks know: the 3-minute level with three colours under glass,
// so that the refill forms runs of its own and every glorbit's glass grows and melts, played
// with a line every third of a second (see RecordScript): glorbits fall, clear, slide and
// explode on nearly every tick, and the board never comes to rest.
inline Level BusyLevel() {
    Level level = ThreeMinuteLevel();
    level.type = qz::kShield;
    level.rudarera = {0, 0, 0, -1, -1, -1};
    return level;
}

// A line of three resting glorbits of one colour, each a neighbour of the last; empty when
// the board has none.
inline std::vector<std::pair<int, int>> FindLine(const World& world) {
    auto resting = [&](int x, int y) -> int {
        if (x < 0 || x >= qz::kColumns || y < 0 || y >= qz::kRows) return 0;
        const qz::Cell& cell = world.cells[y][x];
        return cell.piece != 0 && cell.content >= 1 && cell.content <= 6 ? cell.content : 0;
    };
    for (int y = 0; y < qz::kRows; ++y)
        for (int x = 0; x < qz::kColumns; ++x) {
            const int colour = resting(x, y);
            if (!colour) continue;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((dx || dy) && resting(x + dx, y + dy) == colour)
                        for (int ex = -1; ex <= 1; ++ex)
                            for (int ey = -1; ey <= 1; ++ey) {
                                const int x3 = x + dx + ex, y3 = y + dy + ey;
                                if ((ex || ey) && !(x3 == x && y3 == y) && resting(x3, y3) == colour)
                                    return {{x, y}, {x + dx, y + dy}, {x3, y3}};
                            }
                }
        }
    return {};
}

// Plays the level once, drawing a line every second (or every `every` ticks), and returns
// its input log.
inline std::vector<Input> RecordScript(const Level& level, std::uint64_t every = 30) {
    World world;
    world.StartLevel(level, 42);
    std::string why;
    while (world.outcome == 0) {
        if (world.tick % every == 0) {
            const auto line = FindLine(world);
            for (auto [x, y] : line) world.QueueTouch(x, y, why);
            if (!line.empty()) world.QueueRelease(line.back().first, line.back().second, why);
        }
        world.Tick();
    }
    return std::vector<Input>(world.log.begin(), world.log.end());
}

inline void PlayScript(World& world, const Level& level, const std::vector<Input>& script) {
    world.StartLevel(level, 42);
    std::size_t next = 0;
    std::string why;
    while (world.outcome == 0) {
        while (next < script.size() && script[next].tick == world.tick + 1) {
            const Input& in = script[next++];
            if (in.kind == qz::kRelease)
                world.QueueRelease(in.x, in.y, why);
            else
                world.QueueTouch(in.x, in.y, why);
        }
        world.Tick();
    }
}

}  // namespace qz::bench
