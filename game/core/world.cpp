#include "game/core/world.h"

#include <algorithm>

#include "game/core/numbers.h"
#include "game/core/pcg32.h"

namespace qz {

using vesk::json::Value;

World::World() = default;

const char* OutcomeWord(std::uint8_t decision) { return decision == 1 ? "won" : "lost"; }

std::uint32_t World::NextRandom() { return PcgNext(rng); }

void World::StartLevel(const Level& start, std::uint64_t seed) {
    Level copy = start;  // the level may be this world's own
    *this = World();
    rng = PcgSeed(seed);
    running = true;
    level = std::move(copy);
    logic = level.type == kLogic || level.type == kLogic4;
    shield = level.type == kShield;
    logicLow = 2;
    logicHigh = level.type == kLogic4 ? 4 : 3;
    topRow = kRows;
    for (std::int32_t y = kRows - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < kColumns; ++x) {
            const LevelCell& from = level.cells[y][x];
            Cell& cell = cells[y][x];
            cell.content = from.exists ? 0 : -1;
            cell.rock = from.exists && from.rock;
            if (!from.exists) continue;
            topRow = std::min(topRow, y);
            if (from.rock) hasRocks = true;
            if (from.piece < 1 || from.piece > kBomb) continue;
            // The lowest glorbit of a column starts one cell above the board, the next two.
            std::int32_t placed = 0;
            for (const Piece& p : pieces)
                if (p.x == x) ++placed;
            AddPiece(from.piece, x, y, -256 * (placed + 1));
            Piece& added = pieces.back();
            added.hint = from.hint;
            added.locked = from.locked;
            if (from.hint) hasHints = true;
            if (from.piece == kBomb) ++bombs;
        }
    }
    if (topRow == kRows) topRow = 0;
    moves = level.moves;
    clock = level.seconds > 0 ? Clamp32(std::int64_t(level.seconds) * 30 + 1) : 0;
    for (int c = 0; c < kColours; ++c) {
        const std::int32_t target = level.rudarera[c];
        collect[c] = target > 0 ? target : 0;
        points[c] = target > 0 ? 10 : 0;
        if (target > 0) ++targets;
    }
    if (targets == 0) points.fill(10);
    if (hasHints) tutorialWait = 45;
    Emit("start", level.number);
}

void World::AddPiece(std::int32_t colour, std::int32_t x, std::int32_t y, std::int32_t py) {
    // Made in its place at the end of the list (the new glorbit is the last one).
    const std::size_t index = pieces.size();
    const std::int32_t id = nextId;
    if (nextId < INT32_MAX)
        ++nextId;
    else
        restless.always = true;  // the ids repeat from here on
    if (restless.idsCount == index) {
        restless.idsAscend &= index == 0 || pieces[index - 1].id < id;
        restless.idsCount = index + 1;
    }
    Piece& p = pieces.emplace_back();
    p.id = id;
    p.colour = colour;
    p.x = x;
    p.y = y;
    p.px = p.lastPx = Clamp32(std::int64_t(x) * 256);
    p.py = p.lastPy = py;
    p.falling = std::int64_t(y) * 256 != py;
    p.glass = shield && colour != kBomb;
    p.glassWait = 180;
    SetContent(x, y, colour);
    Stir(x, y);
    const int cell = y * kColumns + x;
    const std::uint64_t bit = std::uint64_t(1) << cell;
    restless.glass |= p.glass;
    restless.waiting &= ~bit;  // its glass, none yet, is where it is going
    // A glorbit put into a cell that holds one already leaves the map to be built anew; one
    // put into an empty cell only takes the cell.
    if (restless.mapped && restless.count == index && restless.at[std::size_t(cell)] < 0) {
        restless.at[std::size_t(cell)] = std::int8_t(index);
        restless.occupied |= bit;
        restless.count = index + 1;
    } else {
        restless.mapped = false;
        restless.marksKnown = false;  // two glorbits may share the cell, one of them marked
    }
    // Last, so that nothing is kept for after it.
    GiveRestDelay(p);
}

namespace {

// The first glorbit with the id (null when there is none); with ids that grow along the
// list, a search by halves finds the same one.
template <class Pieces>
auto FirstWithId(Pieces& pieces, std::int64_t id, bool ascending) -> decltype(pieces.data()) {
    if (ascending) {
        auto it = std::lower_bound(pieces.begin(), pieces.end(), id,
                                   [](const Piece& p, std::int64_t wanted) { return p.id < wanted; });
        return it != pieces.end() && it->id == id ? &*it : nullptr;
    }
    for (auto& p : pieces)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

bool World::IdsAscend() {
    if (restless.idsCount != pieces.size()) {
        bool ascending = true;
        for (std::size_t i = 1; i < pieces.size() && ascending; ++i) ascending = pieces[i - 1].id < pieces[i].id;
        restless.idsAscend = ascending;
        restless.idsCount = pieces.size();
    }
    return restless.idsAscend;
}

Piece* World::FindPiece(std::int64_t id) { return FirstWithId(pieces, id, IdsAscend()); }

const Piece* World::FindPiece(std::int64_t id) const {
    return FirstWithId(pieces, id, restless.idsCount == pieces.size() && restless.idsAscend);
}

Piece* World::FindPieceIn(std::int64_t id, std::int32_t cell) {
    // With the cells mapped and the ids growing along the list, no two glorbits share an id.
    if (std::uint32_t(cell) < std::uint32_t(kColumns * kRows) && MapPieces() && IdsAscend()) {
        const std::int8_t at = restless.at[std::size_t(cell)];
        if (at >= 0 && pieces[std::size_t(at)].id == id) return &pieces[std::size_t(at)];
    }
    return FindPiece(id);
}

Piece* World::PieceAt(std::int32_t x, std::int32_t y) {
    // With the cells mapped, each holds one glorbit at the most.
    if (OnBoard(x, y) && MapPieces()) {
        const std::int8_t at = restless.at[std::size_t(y * kColumns + x)];
        return at >= 0 && !pieces[std::size_t(at)].Cleared() ? &pieces[std::size_t(at)] : nullptr;
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->x == x && it->y == y && !it->Cleared()) return &*it;
    return nullptr;
}

std::int32_t World::PointsOf(std::int32_t colour) const {
    return colour >= 1 && colour <= kColours ? points[colour - 1] : 0;
}

void World::UseMove() {
    if (moves > 0) --moves;
    AddTo(movesUsed, 1);
}

void World::UnmarkLine() {
    for (std::int32_t id : line)
        if (Piece* p = FindPiece(id)) {
            SetMarked(*p, false);
            Stir(p->x, p->y);
        }
    line.clear();
}

namespace {

// A glorbit cleared on a rock breaks it, for points. Few glorbits do, so this is kept out of
// the clearing's own code, which every run and line goes through.
[[gnu::noinline]] void BreakRock(World& world, std::int32_t x, std::int32_t y) {
    world.CellAt(x, y).rock = false;
    AddTo(world.score, 100);
    world.Emit("rock", x, y);
}

}  // namespace

void World::ClearPiece(Piece& g) {
    // Its place read once: nothing below moves it.
    const std::int32_t x = g.x, y = g.y;
    SetDying(g, 20);
    g.marked = false;
    StopGlassCount(g);
    g.glass = false;
    g.glassLevel = 0;
    if (!OnBoard(x, y)) return;
    Cell& cell = cells[y][x];
    if (cell.rock) BreakRock(*this, x, y);
    cell.piece = 0;
    Stir(x, y);
    const std::uint64_t bit = std::uint64_t(1) << (y * kColumns + x);
    restless.MarkGlass(bit);  // its glass is gone
    restless.marks &= ~bit;   // and its mark
}

void World::Collect(std::int32_t colour, std::int32_t count) {
    if (colour < 1 || colour > kColours) return;
    std::int32_t& left = collect[colour - 1];
    if (left <= 0) return;
    left = Clamp32(std::max<std::int64_t>(std::int64_t(left) - count, 0));
    if (left == 0) points[colour - 1] = 0;
    Emit("collected", colour, left);
}

void World::Decide(std::uint8_t decision, std::string reason) {
    if (ending != 0) return;
    ending = decision;
    why = reason;
    endIn = kDecisionTicks;
    pressed = false;
    UnmarkLine();
    Emit("decided", OutcomeWord(decision), std::move(reason), score);
}

void World::Emit(std::string_view name, std::vector<Value> values) {
    events.emplace_back(++eventSeq, name, EventFields(std::move(values)));
    DropOldEvents();
}

std::vector<std::pair<std::string, std::vector<Value>>> World::EventsSince(std::uint64_t& cursor,
                                                                           const World& world) {
    std::vector<std::pair<std::string, std::vector<Value>>> out;
    if (!world.events.empty() && world.events.back().id < cursor) cursor = 0;
    for (const WorldEvent& event : world.events) {
        if (event.id <= cursor) continue;
        out.emplace_back(std::string(event.name.View()), std::vector<Value>(event.values.begin(), event.values.end()));
        cursor = event.id;
    }
    return out;
}

}  // namespace qz
