#include "game/core/logic_solver.h"

#include <algorithm>

namespace qz {
namespace {

bool IsColour(std::int32_t content) { return content >= 1 && content <= kColours; }

// Gaussian elimination over the integers modulo a prime p (2 or 3), on an augmented
// matrix of rows equations by columns + 1 entries.
struct Elimination {
    std::int32_t p;
    std::vector<std::vector<std::int32_t>> rows;
    std::vector<int> pivotColumn;  // per reduced row, the column of its pivot

    std::int32_t Inverse(std::int32_t a) const { return p == 3 && a == 2 ? 2 : 1; }

    void Reduce(int columns) {
        int r = 0;
        for (int c = 0; c < columns && r < int(rows.size()); ++c) {
            int found = -1;
            for (int i = r; i < int(rows.size()); ++i)
                if (rows[i][c] != 0) {
                    found = i;
                    break;
                }
            if (found < 0) continue;
            std::swap(rows[r], rows[found]);
            const std::int32_t inv = Inverse(rows[r][c]);
            for (auto& v : rows[r]) v = (v * inv) % p;
            for (int i = 0; i < int(rows.size()); ++i) {
                if (i == r || rows[i][c] == 0) continue;
                const std::int32_t f = rows[i][c];
                for (std::size_t k = 0; k < rows[i].size(); ++k) rows[i][k] = ((rows[i][k] - f * rows[r][k]) % p + p) % p;
            }
            pivotColumn.push_back(c);
            ++r;
        }
    }
};

// A branch-and-bound search over the free taps of a reduced system for the solution with
// the fewest taps. It gives up refining after a fixed number of steps and keeps the best
// solution found by then (the first leaf, all free taps 0, comes first).
struct Search {
    Search(const Elimination& reduced, const std::vector<int>& freeColumns, int rankOf, int cells)
        : m(reduced), free(freeColumns), rank(rankOf), n(cells), p(reduced.p), t(std::size_t(cells), 0) {}

    const Elimination& m;
    const std::vector<int>& free;
    int rank, n;
    std::int32_t p;
    std::vector<std::int32_t> t;
    std::vector<std::int32_t> best;
    bool found = false;
    std::size_t limit = 0;
    long steps = 0;

    static constexpr long kMaxSteps = 100000;

    void Run(std::size_t& bestCount) {
        limit = bestCount;
        Branch(0, 0);
        bestCount = limit;
    }

    void Branch(std::size_t k, std::size_t freeTaps) {
        if (freeTaps >= limit || steps > kMaxSteps) return;
        ++steps;
        if (k == free.size()) {
            std::size_t count = freeTaps;
            for (int r = 0; r < rank; ++r) {
                std::int32_t v = m.rows[r][n];
                for (int c : free) v -= m.rows[r][c] * t[c];
                const std::int32_t value = ((v % p) + p) % p;
                t[m.pivotColumn[r]] = value;
                count += std::size_t(value);
                if (count >= limit) return;
            }
            limit = count;
            best = t;
            found = true;
            return;
        }
        for (std::int32_t v = 0; v < p; ++v) {
            t[free[k]] = v;
            Branch(k + 1, freeTaps + std::size_t(v));
        }
        t[free[k]] = 0;
    }
};

}  // namespace

Contents ShapeContents(const Level& level) {
    Contents board{};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const LevelCell& cell = level.cells[y][x];
            board[y][x] = cell.exists ? cell.piece : -1;
        }
    return board;
}

Contents TapEffect(const Contents& board, std::int32_t x, std::int32_t y) {
    Contents effect{};
    if (!IsColour(board[y][x])) return effect;
    effect[y][x] = 1;
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : kSteps) {
        int cx = x, cy = y;
        for (int i = 0; i < 64; ++i) {
            cx = (cx + step[0] + kColumns) % kColumns;
            cy = (cy + step[1] + kRows) % kRows;
            if (IsColour(board[cy][cx])) {
                ++effect[cy][cx];
                break;
            }
        }
    }
    return effect;
}

LogicSolution SolveLogic(const Contents& board, std::int32_t low, std::int32_t high) {
    LogicSolution best;
    const std::int32_t p = high - low + 1;
    if (p != 2 && p != 3) return best;
    std::vector<LogicTap> cells;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            if (IsColour(board[y][x])) {
                if (board[y][x] < low || board[y][x] > high) return best;
                cells.push_back({x, y});
            }
    const int n = int(cells.size());
    if (n == 0) return best;

    // effects[j][i]: steps that a tap on cell j moves cell i.
    std::vector<std::vector<std::int32_t>> effects(std::size_t(n), std::vector<std::int32_t>(std::size_t(n), 0));
    for (int j = 0; j < n; ++j) {
        const Contents e = TapEffect(board, cells[j].x, cells[j].y);
        for (int i = 0; i < n; ++i) effects[j][i] = e[cells[i].y][cells[i].x] % p;
    }

    std::size_t bestCount = SIZE_MAX;
    for (std::int32_t target = 0; target < p; ++target) {
        Elimination m{p, {}, {}};
        for (int i = 0; i < n; ++i) {
            std::vector<std::int32_t> row(std::size_t(n) + 1);
            for (int j = 0; j < n; ++j) row[j] = effects[j][i];
            row[n] = ((target - (board[cells[i].y][cells[i].x] - low)) % p + p) % p;
            m.rows.push_back(std::move(row));
        }
        m.Reduce(n);
        const int rank = int(m.pivotColumn.size());
        bool consistent = true;
        for (int i = rank; i < n; ++i)
            if (m.rows[i][n] != 0) consistent = false;
        if (!consistent) continue;

        std::vector<int> free;
        for (int c = 0, r = 0; c < n; ++c) {
            if (r < rank && m.pivotColumn[r] == c)
                ++r;
            else
                free.push_back(c);
        }
        // Every choice of the free taps gives one solution: search them, cheapest first,
        // cutting a branch once its free taps alone cost as much as the best found.
        Search search(m, free, rank, n);
        search.Run(bestCount);
        if (search.found) {
            best.solvable = true;
            best.colour = low + target;
            best.taps.clear();
            for (int j = 0; j < n; ++j)
                for (std::int32_t k = 0; k < search.best[std::size_t(j)]; ++k) best.taps.push_back(cells[j]);
        }
    }
    return best;
}

}  // namespace qz
