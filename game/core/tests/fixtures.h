#pragma once
// Small hand-made levels for the rules' tests.
//
// A shape is 9 strings of 7 characters, top row first:
//   '#' no cell   '.' an empty cell   '1'-'6' a glorbit of that colour   'B' a bomb
//   'r' a rock under an empty cell    'a'-'f' a glorbit of colour 1-6 on a rock
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/foundation/files.h"
#include "game/core/level.h"
#include "game/core/world.h"

namespace qz::fixture {

inline Shape MakeShape(const std::vector<std::string>& rows) {
    Shape shape{};
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const char c = rows.at(std::size_t(y)).at(std::size_t(x));
            LevelCell& cell = shape[y][x];
            cell.exists = c != '#';
            if (c >= '1' && c <= '6') cell.piece = c - '0';
            if (c == 'B') cell.piece = kBomb;
            if (c == 'r') cell.rock = true;
            if (c >= 'a' && c <= 'f') {
                cell.rock = true;
                cell.piece = c - 'a' + 1;
            }
        }
    }
    return shape;
}

// A level of the given shape that refills nothing (every colour left out) and can't be won
// by accident (a score target far away). Number 5, so that lines may grow.
inline Level MakeLevel(const std::vector<std::string>& rows) {
    Level level;
    level.number = 5;
    level.id = "level005";
    level.score = 1000000;
    level.rudarera.fill(-1);
    level.cells = MakeShape(rows);
    return level;
}

// Three rows resting on the bottom, no runs. Colour 1 zigzags through rows 6 and 7, and
// (5,8) is a 1 below the end of the zigzag.
inline const std::vector<std::string> kZigzag = {
    "#######", "#######", "#######", "#######", "#######", "#######",
    "2131415",  // row 6
    "1516121",  // row 7
    "3452616",  // row 8
};

// The levels of the game's own pack, read once.
inline const std::vector<Level>& PackLevels() {
    static const std::vector<Level> levels = [] {
        std::string text, why;
        EXPECT_TRUE(vesk::ReadFile(std::string(VESK_SOURCE_DIR) + "/data/levels/original.json", text));
        vesk::json::Value pack;
        EXPECT_TRUE(vesk::json::Parse(text, pack).ok);
        std::vector<Level> read;
        EXPECT_TRUE(ReadLevelPack(read, pack, why)) << why;
        return read;
    }();
    return levels;
}

inline bool Still(const World& world) {
    for (const Piece& p : world.pieces)
        if (p.falling || p.sliding || world.Dying(p) != 0) return false;
    return true;
}

// Ticks until nothing moves or dies any more (at most limit ticks); false when it never stills.
inline bool TickUntilStill(World& world, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
        world.Tick();
        if (Still(world)) return true;
    }
    return false;
}

inline World Started(const Level& level, std::uint64_t seed = 1) {
    World world;
    world.StartLevel(level, seed);
    EXPECT_TRUE(TickUntilStill(world));
    return world;
}

// Queues the inputs and runs one tick.
inline void Play(World& world, std::initializer_list<std::pair<int, int>> touches, bool release = true) {
    std::string why;
    for (const auto& [x, y] : touches) EXPECT_TRUE(world.QueueTouch(x, y, why)) << why;
    if (release) {
        const auto& last = *(touches.end() - 1);
        EXPECT_TRUE(world.QueueRelease(last.first, last.second, why)) << why;
    }
    world.Tick();
}

// The names of the events appended since the cursor, in order.
inline std::vector<std::string> EventNames(const World& world, std::uint64_t& cursor) {
    std::vector<std::string> names;
    for (const auto& [name, values] : World::EventsSince(cursor, world)) names.push_back(name);
    return names;
}

// The values of the last event with that name; empty when there is none.
inline std::vector<vesk::json::Value> LastValues(const World& world, const std::string& name) {
    std::vector<vesk::json::Value> values;
    for (const WorldEvent& e : world.events)
        if (e.name == name) values.assign(e.values.begin(), e.values.end());
    return values;
}

inline std::vector<vesk::json::Value> Values(std::initializer_list<vesk::json::Value> values) { return values; }

// The world as reading it back from a save gives it: its rest clock started again at its
// tick, each rest delay's end moved with it, and each glass wait as the ticks it has left. (A
// played world's rest clock has stood still on the ticks that held the delays, and its waits
// count down by the tick; the ticks left are the same either way.)
inline World AsReadBack(World world) {
    for (Piece& g : world.pieces) {
        if (g.restEnd > 0) g.restEnd += std::int64_t(world.restHeld);
        world.StopGlassCount(g);
    }
    world.restHeld = 0;
    return world;
}

}  // namespace qz::fixture
