#pragma once
// A level before it is played: its number, type, targets and 9-by-7 shape, and the
// reading and writing of levels, shapes and the level pack.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/json.h"

namespace qz {

inline constexpr int kColumns = 7;
inline constexpr int kRows = 9;
inline constexpr int kColours = 6;
inline constexpr int kBomb = 7;

// Whether (x, y) is a cell of the board: column x, row y.
inline constexpr bool OnBoard(std::int32_t x, std::int32_t y) {
    return x >= 0 && x < kColumns && y >= 0 && y < kRows;
}

enum LevelType : std::uint8_t { kNormal = 0, kShield = 1, kLogic = 2, kLogic4 = 3 };

// One cell of a level's shape.
struct LevelCell {
    bool exists = false;
    bool rock = false;
    std::int32_t piece = 0;  // 0 none, 1 to 6 a glorbit of that colour, 7 a bomb
    bool hint = false;
    bool locked = false;
    friend bool operator==(const LevelCell&, const LevelCell&) = default;
};

using Shape = std::array<std::array<LevelCell, kColumns>, kRows>;  // [row][column], row 0 at the top

struct Level {
    std::int32_t number = 0;
    std::string id;
    std::uint8_t type = kNormal;
    std::int32_t score = 0;    // target score; 0 none
    std::int32_t seconds = 0;  // time limit; 0 none
    std::int32_t moves = 0;    // move limit; 0 none
    // Per colour: glorbits to collect (above 0), no target (0), or -1: left out of the refill.
    std::array<std::int32_t, kColours> rudarera{};
    std::array<std::int32_t, 3> stars{};  // scores for one, two and three stars
    std::string background;
    std::array<std::int32_t, 2> map{};
    Shape cells{};
    bool user = false;
    friend bool operator==(const Level&, const Level&) = default;
};

// "normal", "shield", "logic", or "logic4" for 3 and any number above it.
const char* LevelTypeName(std::uint8_t type);

// Reads a shape of 9 rows of 7 cells; false with the reason when its size is wrong
// (the rows before the failing one are already written into cells).
bool ReadShape(const vesk::json::Value& shape, Shape& cells, std::string& why);
vesk::json::Value WriteShape(const Shape& cells);

// Reads every member of a level object but its shape; missing or wrong members take
// their defaults.
void ReadLevel(const vesk::json::Value& object, Level& level);
// The level object with its shape under "rows".
vesk::json::Value WriteLevel(const Level& level);

// Reads a level object together with its "rows"; false with the shape's reason, or
// "a level is an object" when the value is not an object.
bool ReadLevelWithShape(const vesk::json::Value& object, Level& level, std::string& why);

// Reads the level pack (styles and numbered levels); the list is replaced only on success.
bool ReadLevelPack(std::vector<Level>& levels, const vesk::json::Value& pack, std::string& why);

}  // namespace qz
