// Which resting glorbits the settle looks at again: the map from cells to glorbits that takes
// it straight to the awake ones, and the check that a loaded world's ids and cells allow the
// settle to leave the others alone. (The cells each change wakes are World::Stir's.)
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/core/world.h"

namespace qz {

bool World::BuildMap() {
    Restless& r = restless;
    if (r.always) return false;
    if (r.mapped && r.count == pieces.size()) return true;
    r.mapped = false;
    if (pieces.size() > r.at.size()) return false;
    r.at.fill(-1);
    r.occupied = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (!OnBoard(p.x, p.y)) return false;
        const int cell = p.y * kColumns + p.x;
        if (r.occupied >> cell & 1) return false;
        r.at[std::size_t(cell)] = std::int8_t(i);
        r.occupied |= std::uint64_t(1) << cell;
    }
    r.count = pieces.size();
    r.mapped = true;
    return true;
}

void World::MapMove(std::size_t at, std::int32_t x, std::int32_t y) {
    Restless& r = restless;
    if (!r.mapped) return;
    const Piece& p = pieces[at];
    const int from = y * kColumns + x, to = p.y * kColumns + p.x;
    // A swap moves two glorbits into each other's cells: the cell left keeps the other one.
    if (r.at[std::size_t(from)] == std::int8_t(at)) {
        r.at[std::size_t(from)] = -1;
        r.occupied &= ~(std::uint64_t(1) << from);
    }
    r.at[std::size_t(to)] = std::int8_t(at);
    r.occupied |= std::uint64_t(1) << to;
}

void World::MapErase(std::size_t at, std::int32_t x, std::int32_t y) {
    Restless& r = restless;
    if (!r.mapped || r.count != pieces.size() + 1) {
        r.mapped = false;
        return;
    }
    const int cell = y * kColumns + x;
    r.at[std::size_t(cell)] = -1;
    r.occupied &= ~(std::uint64_t(1) << cell);
    // The glorbits after it have moved down one place (a pass the compiler does many cells
    // at a time).
    for (std::int8_t& i : r.at) i = std::int8_t(i - (i > std::int8_t(at) ? 1 : 0));
    r.count = pieces.size();
}

static_assert(std::is_trivially_copyable_v<Piece>);

void World::EraseVanished(std::uint64_t gone) {
    const std::size_t before = pieces.size();
    Piece* const data = pieces.data();
    std::size_t to = std::size_t(std::countr_zero(gone));
    for (std::uint64_t rest = gone; rest != 0; rest &= rest - 1) {
        const std::size_t from = std::size_t(std::countr_zero(rest)) + 1;
        const std::uint64_t later = rest & (rest - 1);
        const std::size_t end = later != 0 ? std::size_t(std::countr_zero(later)) : before;
        // A glorbit is a plain record: the stretch moves down as bytes.
        if (end > from) std::memmove(data + to, data + from, (end - from) * sizeof(Piece));
        to += end - from;
    }
    pieces.erase(pieces.begin() + std::ptrdiff_t(to), pieces.end());
    if (restless.idsCount == before) restless.idsCount = to;
    Restless& r = restless;
    if (!r.mapped || r.count != before) {
        r.mapped = false;
        return;
    }
    // Those after each one erased move down one place, the highest first.
    for (std::uint64_t rest = gone; rest != 0;) {
        const int at = 63 - std::countl_zero(rest);
        rest &= ~(std::uint64_t(1) << at);
        for (std::int8_t& i : r.at) i = std::int8_t(i - (i > std::int8_t(at) ? 1 : 0));
    }
    r.count = to;
}

bool World::Tidy() const {
    std::vector<std::int32_t> ids;
    ids.reserve(pieces.size());
    std::array<bool, kColumns * kRows> taken{};
    for (const Piece& p : pieces) {
        if (p.id < 1 || p.id >= nextId) return false;
        if (std::exchange(taken[std::size_t(p.y * kColumns + p.x)], true)) return false;
        ids.push_back(p.id);
    }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x) {
            const std::uint32_t id = cells[y][x].piece;
            if (id == 0) continue;
            const Piece* p = FindPiece(id);
            if (!p || p->x != x || p->y != y) return false;
        }
    return true;
}

}  // namespace qz
