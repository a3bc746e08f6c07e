// info.game: the game at a glance, as data for scripts and AIs and as one line for people.
#include <algorithm>

#include "game/core/game_commands.h"

namespace qz {
namespace {

using vesk::json::Value;

// Glass at this level or above hides the colour: the board shows '?' instead of its digit.
constexpr std::int32_t kHiddenGlass = 170;

// Any speed without a case of its own reads as "1".
const char* SpeedName(std::uint8_t speed) {
    switch (speed) {
        case 0: return "pause";
        case 2: return "2";
        case 4: return "4";
        default: return "1";
    }
}

// The newest glorbit in the cell that is not dying, or null.
const Piece* RestingAt(const World& world, int x, int y) {
    for (auto it = world.pieces.rbegin(); it != world.pieces.rend(); ++it)
        if (it->x == x && it->y == y && world.Dying(*it) == 0) return &*it;
    return nullptr;
}

// The order of the tests matters: a bomb is recognised before glass and colour are looked at, so
// it shows as a letter even under thick glass. Lower case marks a bomb on the move. The clamp
// keeps a colour outside 1 to kColours from giving a stray character: 0 shows as '1'.
char CellCharacter(const World& world, int x, int y) {
    const Piece* g = RestingAt(world, x, y);
    if (!g) return world.CellAt(x, y).content == -1 ? '-' : '.';
    if (g->colour == kBomb) return g->sliding || g->falling ? 'b' : 'B';
    if (g->glass && g->glassLevel >= kHiddenGlass) return '?';
    return char('0' + std::clamp(g->colour, 1, kColours));
}

// One string per row, row 0 first, so the cell at x, y is character x of string y.
Value Board(const World& world) {
    Value rows = Value::Array();
    for (int y = 0; y < kRows; ++y) {
        std::string row;
        for (int x = 0; x < kColumns; ++x) row += CellCharacter(world, x, y);
        rows.Append(std::move(row));
    }
    return rows;
}

Value Line(const World& world) {
    Value line = Value::Array();
    for (std::int32_t id : world.line) {
        // An id whose piece is gone is skipped, so the result can be shorter than world.line.
        if (const Piece* g = world.FindPiece(id)) {
            Value pair = Value::Array();
            pair.Append(g->x);
            pair.Append(g->y);
            line.Append(std::move(pair));
        }
    }
    return line;
}

// Meant for a won level, since even a score below both thresholds earns 1. A threshold of 0 is not
// in use: with stars[1] = 500 and stars[2] = 0, a score of 900 gives 2.
std::int32_t Stars(const Level& level, std::int32_t score) {
    if (level.stars[2] > 0 && score >= level.stars[2]) return 3;
    if (level.stars[1] > 0 && score >= level.stars[1]) return 2;
    return 1;
}

}  // namespace

vesk::cmd::Result DescribeGame(GameHost& host) {
    const Session& session = host.Session();
    const World& world = session.world;
    Value data = Value::Object();
    data.Set("speed", SpeedName(session.speed));
    data.Set("levels", double(host.Levels().size()));
    // Without a running level only speed, levels and result are given.
    if (!world.running) {
        data.Set("result", "none");
        return vesk::cmd::Result::OkData(std::move(data), "No level is being played: game.start level=1 starts one.");
    }

    const Level& level = world.level;
    data.Set("level", level.number);
    data.Set("type", LevelTypeName(level.type));
    data.Set("score", world.score);
    data.Set("target", level.score);
    // The level's allowance decides whether the key appears, so 0 moves left is still reported.
    // The clock works likewise, in ticks of a thirtieth of a second: 31 ticks read as 2 seconds,
    // 30 as 1.
    if (level.moves > 0) data.Set("moves_left", world.moves);
    // Rounded up in 64 bits: a saved world may carry any clock.
    if (level.seconds > 0) data.Set("seconds_left", double((std::int64_t(world.clock) + 29) / 30));
    if (std::any_of(level.rudarera.begin(), level.rudarera.end(), [](std::int32_t n) { return n > 0; })) {
        Value collect = Value::Object();
        // Keys count colours from 1, as the board's digits do, while the arrays count from 0.
        for (int k = 0; k < kColours; ++k)
            if (level.rudarera[std::size_t(k)] > 0) collect.Set(std::to_string(k + 1), world.collect[std::size_t(k)]);
        data.Set("collect", std::move(collect));
    }
    if (world.bombs > 0) {
        data.Set("bombs", world.bombs);
        data.Set("bombs_down", world.bombsDown);
    }
    // Counted afresh from the cells; the key disappears once no rock remains.
    std::int32_t rocks = 0;
    for (const auto& row : world.cells)
        for (const Cell& cell : row) rocks += cell.rock ? 1 : 0;
    if (rocks > 0) data.Set("rocks_left", rocks);
    data.Set("board", Board(world));
    data.Set("line", Line(world));
    data.Set("tick", double(world.tick));

    // A decided level settles for a while before its outcome is set.
    const std::uint8_t result = world.outcome != 0 ? world.outcome : world.ending;
    const char* word = result == 1 ? "won" : result == 2 ? "lost" : "playing";
    data.Set("result", word);
    if (result == 1) data.Set("stars", Stars(level, world.score));
    if (result == 2) data.Set("why", world.why);
    return vesk::cmd::Result::OkData(std::move(data), "Level " + std::to_string(level.number) + ", score " +
                                                          std::to_string(world.score) + " (" + word + ").");
}

}  // namespace qz
