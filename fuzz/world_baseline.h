#pragma once
// Sound documents for the game readers' fuzz targets to start from. A fuzz input that is
// a JSON object replaces the members it names in one of these, so that the fuzzer reaches
// past the schema and shape checks into the readers' every field, and into the rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/json.h"
#include "game/core/level.h"
#include "game/core/session.h"

namespace qz::fuzz {

inline Level BaselineLevel() {
    Level level;
    level.number = 4;
    level.id = "level004";
    level.score = 500;
    level.seconds = 20;
    level.moves = 9;
    level.rudarera = {0, 3, 0, -1, 0, 0};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            LevelCell& cell = level.cells[y][x];
            cell.exists = !(y == 0 && x == 3);
            cell.rock = (x + y) % 5 == 0;
            if (y >= 6) cell.piece = 1 + (x * 2 + y) % 6;
            if (y == 5 && x == 1) cell.piece = kBomb;
        }
    return level;
}

// A session a few seconds into the baseline level, with a line being drawn.
inline Session BaselineSession() {
    Session session;
    session.Start(BaselineLevel(), 7);
    for (int i = 0; i < 60; ++i) session.Advance(1.0 / 30);
    std::string why;
    session.world.QueueTouch(2, 8, why);
    session.world.QueueTouch(3, 8, why);
    session.Advance(1.0 / 30);
    return session;
}

// Reads the fuzz input as JSON and puts its members into the baseline (an input that isn't
// an object stands alone); false when the input isn't JSON.
inline bool ReadMerged(const std::uint8_t* data, std::size_t size, const vesk::json::Value& baseline,
                       vesk::json::Value& out);

// The baseline with the input's members put in; an input that isn't an object stands alone.
inline vesk::json::Value Merge(vesk::json::Value baseline, const vesk::json::Value& input) {
    if (!input.IsObject()) return input;
    for (const vesk::json::Member& member : input.Members()) baseline.Set(member.key, member.value);
    return baseline;
}

inline bool ReadMerged(const std::uint8_t* data, std::size_t size, const vesk::json::Value& baseline,
                       vesk::json::Value& out) {
    vesk::json::Value input;
    if (!vesk::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), input).ok) return false;
    out = Merge(baseline, input);
    return true;
}

}  // namespace qz::fuzz
