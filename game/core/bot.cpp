#include "game/core/bot.h"

#include <algorithm>
#include <array>

namespace qz {
namespace {

// Candidates played out for each move, and how many of the best are looked at further.
constexpr std::size_t kLinesPlayedOut = 10;
constexpr std::size_t kSwapsPlayedOut = 8;
constexpr std::size_t kLookedFurther = 5;
// What a won game is worth against any progress.
constexpr double kWon = 1e9;

// The colour resting in each cell: -1 no cell, 0 nothing resting, 1 to 6, 7 a bomb.
using Grid = Contents;

Grid RestingGrid(const World& world) {
    Grid grid{};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const Cell& cell = world.cells[y][x];
            grid[y][x] = cell.content < 0 ? -1 : cell.piece != 0 ? cell.content : 0;
        }
    return grid;
}

bool IsColour(std::int32_t c) { return c >= 1 && c <= kColours; }

struct Candidate {
    BotMove move;
    double guess = 0;  // a quick estimate, to choose which candidates to play out
};

// What the level asks for, so that moves can be weighed by the progress they make.
struct Weights {
    explicit Weights(const World& world)
        : score(world.level.score > 0), collect(world.targets > 0), rocks(world.hasRocks), bombs(world.bombs > 0) {}
    bool score, collect, rocks, bombs;
};

// Cells below a bomb in its column: clearing them brings it down.
std::array<std::array<bool, kColumns>, kRows> UnderBombs(const Grid& grid) {
    std::array<std::array<bool, kColumns>, kRows> under{};
    for (int x = 0; x < kColumns; ++x) {
        bool bomb = false;
        for (int y = 0; y < kRows; ++y) {
            if (grid[y][x] == kBomb) bomb = true;
            else if (bomb) under[y][x] = true;
        }
    }
    return under;
}

double GuessCells(const World& world, const Weights& w, const std::vector<LogicTap>& cells) {
    const auto under = UnderBombs(RestingGrid(world));
    double guess = double(cells.size()) * (cells.size() >= 7 ? 3 : 1);
    for (const LogicTap& c : cells) {
        if (w.rocks && world.cells[c.y][c.x].rock) guess += 4;
        if (w.bombs && under[c.y][c.x]) guess += 4;
        const std::int32_t colour = world.cells[c.y][c.x].content;
        if (w.collect && IsColour(colour) && world.collect[colour - 1] > 0) guess += 1;
    }
    return guess;
}

// Lines: long paths through each group of touching glorbits of one colour. For every
// cell of a group, the longest path found that ends there (a blast's rows follow the
// line's last glorbit).
class PathFinder {
public:
    explicit PathFinder(const Grid& grid) : grid_(grid) {}

    void Find(std::vector<std::vector<LogicTap>>& out) {
        std::array<std::array<bool, kColumns>, kRows> seen{};
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                if (seen[y][x] || !IsColour(grid_[y][x])) continue;
                std::vector<LogicTap> group;
                Flood(x, y, grid_[y][x], seen, group);
                if (group.size() < 3) continue;
                best_ = {};
                budget_ = 6000;
                for (const LogicTap& start : group) {
                    if (budget_ <= 0) break;
                    std::vector<LogicTap> path{start};
                    std::array<std::array<bool, kColumns>, kRows> used{};
                    used[start.y][start.x] = true;
                    Walk(path, used);
                }
                for (const LogicTap& end : group)
                    if (best_[end.y][end.x].size() >= 3) out.push_back(best_[end.y][end.x]);
            }
    }

private:
    void Flood(int x, int y, std::int32_t colour, std::array<std::array<bool, kColumns>, kRows>& seen,
               std::vector<LogicTap>& group) {
        if (!OnBoard(x, y) || seen[y][x] || grid_[y][x] != colour) return;
        seen[y][x] = true;
        group.push_back({x, y});
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) Flood(x + dx, y + dy, colour, seen, group);
    }

    std::vector<LogicTap> Next(const LogicTap& at, const std::array<std::array<bool, kColumns>, kRows>& used) const {
        std::vector<LogicTap> next;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = at.x + dx, y = at.y + dy;
                if ((dx || dy) && OnBoard(x, y) && !used[y][x] &&
                    grid_[y][x] == grid_[at.y][at.x])
                    next.push_back({x, y});
            }
        return next;
    }

    void Walk(std::vector<LogicTap>& path, std::array<std::array<bool, kColumns>, kRows>& used) {
        --budget_;
        auto& best = best_[path.back().y][path.back().x];
        if (path.size() > best.size()) best = path;
        if (budget_ <= 0) return;
        // Cells with the fewest ways on first: long paths turn up early.
        std::vector<LogicTap> next = Next(path.back(), used);
        std::stable_sort(next.begin(), next.end(), [&](const LogicTap& a, const LogicTap& b) {
            return Next(a, used).size() < Next(b, used).size();
        });
        for (const LogicTap& n : next) {
            used[n.y][n.x] = true;
            path.push_back(n);
            Walk(path, used);
            path.pop_back();
            used[n.y][n.x] = false;
            if (budget_ <= 0) return;
        }
    }

    const Grid& grid_;
    std::array<std::array<std::vector<LogicTap>, kColumns>, kRows> best_{};
    int budget_ = 0;
};

// The longest row or column run of one colour through (x, y).
int RunThrough(const Grid& grid, int x, int y) {
    const std::int32_t c = grid[y][x];
    if (!IsColour(c)) return 0;
    int across = 1, down = 1;
    for (int i = x - 1; i >= 0 && grid[y][i] == c; --i) ++across;
    for (int i = x + 1; i < kColumns && grid[y][i] == c; ++i) ++across;
    for (int i = y - 1; i >= 0 && grid[i][x] == c; --i) ++down;
    for (int i = y + 1; i < kRows && grid[i][x] == c; ++i) ++down;
    return std::max(across, down);
}

// Swaps of two touching glorbits of different colours; those that line up three or more
// get a guess by the runs they make, the others a guess of 0.
void FindSwaps(const Grid& grid, std::vector<Candidate>& out) {
    static constexpr int kAhead[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            if (!IsColour(grid[y][x])) continue;
            for (const auto& d : kAhead) {
                const int x2 = x + d[0], y2 = y + d[1];
                if (x2 < 0 || x2 >= kColumns || y2 >= kRows || !IsColour(grid[y2][x2]) || grid[y2][x2] == grid[y][x])
                    continue;
                Grid swapped = grid;
                std::swap(swapped[y][x], swapped[y2][x2]);
                int runs = 0;
                for (int r : {RunThrough(swapped, x, y), RunThrough(swapped, x2, y2)})
                    if (r >= 3) runs += r;
                out.push_back({BotMove{{{x, y}, {x2, y2}}}, double(runs)});
            }
        }
}

// How ready the cells that must be cleared (under bombs, on rocks) are to join a line:
// for each, its neighbours of its own colour, up to two (enough for a line of three).
int Readiness(const World& world, const Weights& w) {
    const Grid grid = RestingGrid(world);
    const auto under = UnderBombs(grid);
    int ready = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const bool wanted = (w.bombs && under[y][x]) || (w.rocks && world.cells[y][x].rock);
            if (!wanted || !IsColour(grid[y][x])) continue;
            int same = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && OnBoard(nx, ny) && grid[ny][nx] == grid[y][x])
                        ++same;
                }
            ready += std::min(same, 2);
        }
    return ready;
}

// How many glorbits next to the cells that must be cleared were replaced: new
// neighbours bring new chances of a line through those cells.
int Stirred(const World& before, const World& after, const Weights& w) {
    const auto under = UnderBombs(RestingGrid(before));
    int stirred = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            if (!((w.bombs && under[y][x]) || (w.rocks && before.cells[y][x].rock))) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && OnBoard(nx, ny) &&
                        before.cells[ny][nx].piece != 0 && before.cells[ny][nx].piece != after.cells[ny][nx].piece)
                        ++stirred;
                }
        }
    return stirred;
}

// How much nearer the level's targets a settled copy of the world stands.
double Progress(const World& before, const World& after, const Weights& w) {
    if (after.ending == 1 || after.outcome == 1) return kWon + after.score;
    if (after.ending == 2 || after.outcome == 2) return -kWon;
    const double scored = after.score - before.score;
    double value = w.score ? scored : 0.1 * scored;
    for (int c = 0; c < kColours; ++c) value += 40.0 * (before.collect[c] - after.collect[c]);
    if (w.rocks) {
        int broken = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) broken += int(before.cells[y][x].rock) - int(after.cells[y][x].rock);
        value += 250.0 * broken;
    }
    if (w.bombs || w.rocks)
        value += 60.0 * (Readiness(after, w) - Readiness(before, w)) + 10.0 * Stirred(before, after, w);
    if (w.bombs)
        for (const Piece& p : after.pieces) {
            if (p.colour != kBomb) continue;
            for (const Piece& q : before.pieces)
                if (q.id == p.id) value += 300.0 * (p.y - q.y);
        }
    return value;
}

// Plays the move on a copy of the world and lets the board settle.
World PlayOut(const World& world, const BotMove& move) {
    World copy = world;
    std::string why;
    if (!QueueMove(copy, move, why)) return copy;
    // Glorbits start to fall only at the tick after the ones under them vanish, so the
    // board has settled once it has stayed so for two ticks in a row.
    int quiet = 0;
    for (int i = 0; i < 240 && copy.outcome == 0 && copy.ending == 0 && quiet < 2; ++i) {
        copy.Tick();
        quiet = PiecesAtRest(copy) ? quiet + 1 : 0;
    }
    return copy;
}


void KeepBest(std::vector<Candidate>& candidates, std::size_t count) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.guess > b.guess; });
    if (candidates.size() > count) candidates.resize(count);
}

std::vector<Candidate> Candidates(const World& world, std::size_t lineCount, std::size_t swapCount) {
    const Grid grid = RestingGrid(world);
    const Weights weights(world);
    std::vector<Candidate> lines;
    // The first level lets no line grow past two glorbits: only swaps play there.
    if (world.level.number != 1) {
        std::vector<std::vector<LogicTap>> paths;
        PathFinder(grid).Find(paths);
        for (auto& path : paths) {
            const double guess = GuessCells(world, weights, path);
            lines.push_back({BotMove{std::move(path)}, guess});
        }
    }
    std::vector<Candidate> swaps;
    FindSwaps(grid, swaps);
    for (Candidate& swap : swaps)
        if (swap.guess > 0) swap.guess += GuessCells(world, weights, swap.move.cells);
    KeepBest(lines, lineCount);
    KeepBest(swaps, swapCount);
    lines.insert(lines.end(), swaps.begin(), swaps.end());
    return lines;
}

}  // namespace

bool PiecesAtRest(const World& world) {
    for (const Piece& p : world.pieces)
        if (p.falling || p.sliding || world.Dying(p) > 0 || p.marked || world.RestDelay(p) > 0) return false;
    return true;
}

bool BoardIsStill(const World& world) {
    return world.running && world.outcome == 0 && world.ending == 0 && world.tutorialWait == 0 && !world.pressed &&
           PiecesAtRest(world);
}

bool QueueMove(World& world, const BotMove& move, std::string& why) {
    for (const LogicTap& cell : move.cells)
        if (!world.QueueTouch(cell.x, cell.y, why)) return false;
    if (move.cells.empty()) return true;
    return world.QueueRelease(move.cells.back().x, move.cells.back().y, why);
}

BotMove ChooseMove(const World& world) {
    if (world.logic) {
        const LogicSolution solution = SolveLogic(RestingGrid(world), world.logicLow, world.logicHigh);
        if (!solution.solvable || solution.taps.empty()) return {};
        return BotMove{{solution.taps.front()}};
    }
    // Every candidate is played out; the most promising few are looked at one move
    // further, so that a move that sets up the next (a glorbit swapped under a bomb, a
    // group joined up for a long line) can win over a small gain now.
    const Weights weights(world);
    struct Tried {
        BotMove move;
        World after;
        double value;
    };
    std::vector<Tried> tried;
    for (Candidate& c : Candidates(world, kLinesPlayedOut, kSwapsPlayedOut)) {
        World after = PlayOut(world, c.move);
        const double value = Progress(world, after, weights);
        tried.push_back({std::move(c.move), std::move(after), value});
    }
    if (tried.empty()) return {};
    std::stable_sort(tried.begin(), tried.end(), [](const Tried& a, const Tried& b) { return a.value > b.value; });
    std::size_t best = 0;
    double bestValue = tried[0].value;
    if (bestValue < kWon) {
        for (std::size_t i = 0; i < tried.size() && i < kLookedFurther; ++i) {
            const Tried& t = tried[i];
            if (t.after.ending != 0 || t.after.outcome != 0) continue;
            double next = 0;
            for (Candidate& c : Candidates(t.after, kLinesPlayedOut / 2, kSwapsPlayedOut / 2))
                next = std::max(next, Progress(t.after, PlayOut(t.after, c.move), weights));
            const double value = t.value + (next >= kWon ? kWon / 2 : 0.7 * next);
            if (value > bestValue) {
                bestValue = value;
                best = i;
            }
        }
    }
    return tried[best].move;
}

void BotPlayer::BeforeTick(World& world) {
    still_ = BoardIsStill(world) ? still_ + 1 : 0;
    if (still_ < kBotThinkTicks) return;
    still_ = 0;
    BotMove move;
    if (world.logic) {
        // A logic board is solved once; its taps then play one by one.
        if (!planned_) {
            plan_ = SolveLogic(RestingGrid(world), world.logicLow, world.logicHigh).taps;
            std::reverse(plan_.begin(), plan_.end());
            planned_ = true;
        }
        if (!plan_.empty()) {
            move.cells.push_back(plan_.back());
            plan_.pop_back();
        }
    } else {
        move = ChooseMove(world);
    }
    std::string why;
    QueueMove(world, move, why);
}

BotPlay PlayLevel(const Level& level, std::uint64_t seed) {
    BotPlay play;
    World& world = play.world;
    world.StartLevel(level, seed);
    BotPlayer player;
    bool decided = false;
    while (world.outcome == 0 && world.tick < kBotMaxTicks) {
        player.BeforeTick(world);
        world.Tick();
        if (world.ending != 0 && !decided) {
            decided = true;
            play.movesLeft = world.moves;
            play.secondsLeft = world.clock / 30;
        }
    }
    play.outcome = world.outcome;
    play.why = world.why;
    play.score = world.score;
    play.ticks = world.tick;
    play.movesUsed = world.movesUsed;
    for (const WorldEvent& event : world.events)
        if (event.name == "result" && event.values.size() >= 3) play.stars = std::int32_t(event.values[2].AsNumber());
    return play;
}

}  // namespace qz
