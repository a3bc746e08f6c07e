#include <algorithm>
#include <array>
#include <bit>

#include "game/core/numbers.h"
#include "game/core/pcg32.h"
#include "game/core/world.h"

namespace qz {

using vesk::json::Value;

namespace {

// Ends a glorbit's rest delay when it runs out at the end of rest clock time `now`; whether
// some of it is still left.
bool DelayLeftAfter(Piece& g, std::int64_t now) {
    if (g.restEnd == now) g.restEnd = 0;
    return g.restEnd > 0;
}

// Moves a position towards its target by at most step, landing exactly on it.
std::int32_t MoveTowards(std::int32_t from, std::int64_t to, std::int64_t step) {
    if (from < to) return Clamp32(std::min<std::int64_t>(std::int64_t(from) + step, to));
    if (from > to) return Clamp32(std::max<std::int64_t>(std::int64_t(from) - step, to));
    return from;
}

// Whether the contents alone allow a run of three through (x, y) across or down. Glorbits
// in the line can only shorten a run, so when this is false there is none.
template <bool across>
inline bool MayRun(const std::array<std::array<Cell, kColumns>, kRows>& cells, std::int32_t x, std::int32_t y,
                   std::int32_t colour) {
    // (x, y) is on the board, so a cell before it needs only the first edge looked at, and
    // one after it only the last.
    auto same = [&](std::int32_t i) {
        if constexpr (across) return cells[y][i].content == colour;
        return cells[i][x].content == colour;
    };
    const std::int32_t a = across ? x : y, last = (across ? kColumns : kRows) - 1;
    const bool before = a >= 1 && same(a - 1), after = a < last && same(a + 1);
    if (!before && !after) return false;
    return (before && after) || (before && a >= 2 && same(a - 2)) || (after && a + 1 < last && same(a + 2));
}

// Whether every glorbit that is not dying, bombs aside, shows one colour (and there is one):
// a logic level is then won.
bool OneColourLeft(const std::vector<Piece>& pieces) {
    const Piece* first = nullptr;
    for (const Piece& p : pieces) {
        if (p.exploding || p.colour == kBomb) continue;
        if (!first)
            first = &p;
        else if (p.colour != first->colour)
            return false;
    }
    return first != nullptr;
}

// Where a glorbit's glass stands after a tick of it.
enum class GlassStep {
    kDone,     // where it is going (or there is none)
    kHeld,     // to grow back once the rest delay is over; nothing changed
    kWaiting,  // to grow back once its wait, counted down and not yet over, is over
    kChanging  // melting or growing, or its wait just over
};

// One tick of a glorbit's glass: it grows back over a glorbit that rests where it belongs,
// once its rest delay and its wait are over, and melts fast when it does not.
[[gnu::always_inline]] inline GlassStep StepGlass(Piece& g, std::int64_t now) {
    if (!g.glass) return GlassStep::kDone;
    const std::int64_t target = std::clamp<std::int64_t>(std::int64_t(g.rested) * 256, INT32_MIN, INT32_MAX);
    if (g.glassLevel == target) return GlassStep::kDone;
    if (g.glassLevel > target) {
        g.glassLevel = MoveTowards(g.glassLevel, target, 51);
    } else if (g.restEnd != 0) {
        return GlassStep::kHeld;
    } else if (g.glassCounting) {
        if (g.GlassWaitLeft(now) > 0) return GlassStep::kWaiting;
        g.glassCounting = false;
        g.glassWait = 0;
        return GlassStep::kChanging;
    } else if (g.glassWait > 0) {
        // This tick counts the first of the wait; the rest count down by the tick's clock.
        if (--g.glassWait == 0) return GlassStep::kChanging;
        g.glassWait = std::int32_t(std::uint32_t(std::uint64_t(now)) + std::uint32_t(g.glassWait));
        g.glassCounting = true;
        return GlassStep::kWaiting;
    } else {
        g.glassLevel = MoveTowards(g.glassLevel, target, 5);
    }
    return g.glassLevel == target ? GlassStep::kDone : GlassStep::kChanging;
}

// Steps the glass of the glorbits in the marked cells (see Restless::glassy), a mapped
// board's, on the tick `now`: first the waits that end on it, then the others, keeping the
// cells of those whose glass is still changing. A wait over on this tick grows the glass from
// the next one on. A cleared glorbit's glass is never stepped.
void StepMarkedGlass(std::vector<Piece>& pieces, Restless& restless, std::int64_t now) {
    std::uint64_t over = 0, later = 0;
    std::uint64_t& ending = restless.waitEndings[std::uint64_t(now) & 63];
    for (std::uint64_t c = ending & restless.waiting & restless.occupied; c != 0; c &= c - 1) {
        const int cell = std::countr_zero(c);
        Piece& g = pieces[std::size_t(restless.at[std::size_t(cell)])];
        const std::int32_t left = g.GlassWaitLeft(now);
        if (left == 0) {
            g.glassCounting = false;
            g.glassWait = 0;
            over |= std::uint64_t(1) << cell;
        } else if ((std::uint32_t(left) & 63) == 0) {
            later |= std::uint64_t(1) << cell;
        }
    }
    ending = later;
    std::uint64_t keep = 0, waiting = restless.waiting & ~over;
    const std::uint64_t marked = restless.glassy & restless.occupied;
    bool seen = false;
    for (std::uint64_t c = marked; c != 0; c &= c - 1) {
        const int cell = std::countr_zero(c);
        Piece& g = pieces[std::size_t(restless.at[std::size_t(cell)])];
        if (g.Cleared() || !g.glass) continue;
        seen = true;
        const GlassStep step = StepGlass(g, now);
        if (step == GlassStep::kWaiting) {
            waiting |= std::uint64_t(1) << cell;
            restless.waitEndings[std::uint32_t(g.glassWait) & 63] |= std::uint64_t(1) << cell;
        } else if (step == GlassStep::kChanging)
            keep |= std::uint64_t(1) << cell;
    }
    restless.glassy = keep | over;
    restless.waiting = waiting;
    // Having looked at every glorbit, it knows whether any is behind glass (see Restless::glass).
    if (marked == restless.occupied) restless.glass = seen;
}

// Steps first the awake glorbits, a mapped board's, whose tick changes only themselves: a
// cleared one whose explosion goes on past this tick (`now`), and one falling or sliding that
// does not arrive. They touch no cell and no other glorbit, and no other glorbit's step looks
// at them, so they may come before the walk. A cleared one, drawn where it stands from here
// on, is left out until its explosion ends (see Restless::dormant). Gives the indexes of the
// other awake glorbits, one bit an index: those the walk looks at.
std::uint64_t StepLoneGlorbits(std::vector<Piece>& pieces, Restless& restless, std::int64_t now,
                               std::array<bool, kColumns>& moving) {
    std::uint64_t walk = 0;
    for (std::uint64_t c = restless.awake & restless.occupied; c != 0; c &= c - 1) {
        const int cell = std::countr_zero(c);
        const std::int8_t at = restless.at[std::size_t(cell)];
        Piece& g = pieces[std::size_t(at)];
        if (g.exploding && g.ExplosionLeft(now) > 0) {
            g.lastPx = g.px;
            g.lastPy = g.py;
            const std::uint64_t bit = std::uint64_t(1) << cell;
            restless.awake &= ~bit;
            restless.dormant |= bit;
            restless.vanishing[std::uint32_t(g.dyingEnd) & 31] |= bit;
            continue;
        }
        if (!g.exploding && g.dyingEnd <= 0 && (g.falling || g.sliding)) {
            // A fall goes down its column, a slide across its row; one that doesn't arrive
            // on this tick only moves.
            const bool down = g.falling;
            std::int32_t& drawn = down ? g.py : g.px;
            const std::int64_t to = std::int64_t(down ? g.y : g.x) * 256;
            const std::int32_t next = MoveTowards(drawn, to, down ? 154 : 128);
            if (next != to) {
                g.lastPx = g.px;
                g.lastPy = g.py;
                drawn = next;
                moving[std::size_t(g.x)] = true;
                continue;
            }
        }
        walk |= std::uint64_t(1) << at;
    }
    return walk;
}

// The indexes of the glorbits in the cells asked for, one bit an index.
std::uint64_t IndexesIn(const Restless& restless, std::uint64_t cells) {
    std::uint64_t bits = 0;
    for (; cells != 0; cells &= cells - 1)
        bits |= std::uint64_t(1) << restless.at[std::size_t(std::countr_zero(cells))];
    return bits;
}

// The highest index asked for.
std::size_t Highest(std::uint64_t bits) { return std::size_t(63 - std::countl_zero(bits)); }

// The cells of the first column.
constexpr std::uint64_t kFirstColumn = [] {
    std::uint64_t cells = 0;
    for (int y = 0; y < kRows; ++y) cells |= std::uint64_t(1) << (y * kColumns);
    return cells;
}();

// Of the rows asked for, those below the top one with an empty cell, one bit a row, and
// their empty cells: a glorbit may slide only into one of these. A slide leaves its row as
// many empty cells as it found, so the rows stay so all through the sideways step.
std::uint32_t RowsWithRoom(const std::array<std::array<Cell, kColumns>, kRows>& cells, Restless& restless,
                           std::uint32_t asked, std::uint64_t& empty) {
    if (!restless.contentsKnown) {
        restless.empty = 0;
        restless.contents.fill(0);
        for (std::int32_t y = 0; y < kRows; ++y)
            for (std::int32_t x = 0; x < kColumns; ++x) {
                const std::int32_t content = cells[y][x].content;
                const std::uint64_t bit = std::uint64_t(1) << (y * kColumns + x);
                if (content == 0) restless.empty |= bit;
                if (std::uint32_t(content - 1) < std::uint32_t(kBomb)) restless.contents[std::size_t(content - 1)] |= bit;
            }
        restless.contentsKnown = true;
    }
    constexpr std::uint64_t kRow = (std::uint64_t(1) << kColumns) - 1;
    std::uint32_t rows = 0;
    empty = 0;
    for (std::uint32_t rest = asked & ((std::uint32_t(1) << kRows) - 2); rest != 0; rest &= rest - 1) {
        const int y = std::countr_zero(rest);
        const std::uint64_t row = restless.empty & kRow << (y * kColumns);
        rows |= std::uint32_t(row != 0) << y;
        empty |= row;
    }
    return rows;
}

// The empty cells, one bit a cell: those the world keeps when it knows them, found from the
// cells otherwise.
std::uint64_t EmptyCells(const std::array<std::array<Cell, kColumns>, kRows>& cells, const Restless& restless) {
    if (restless.contentsKnown) return restless.empty;
    std::uint64_t empty = 0;
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x)
            empty |= std::uint64_t(cells[y][x].content == 0) << (y * kColumns + x);
    return empty;
}

}  // namespace

void World::Refill() {
    // Only a change of the top row can leave it an empty cell (see Restless::refill).
    if (!restless.refill) return;
    // An empty stretch at the top of a column takes new glorbits from the generator, the
    // lowest first, each one cell higher above the board than the one before it. A draw of a
    // colour the level never gives, or of the colour just below, is thrown away.
    const std::int32_t top = std::clamp(topRow, 0, kRows - 1);
    const std::uint64_t empty = EmptyCells(cells, restless);
    constexpr std::uint64_t kRow = (std::uint64_t(1) << kColumns) - 1;
    const std::uint64_t columns = empty >> (top * kColumns) & kRow;
    // The cells below the top row, the first column's (a column's are these shifted by x).
    const std::uint64_t below = kFirstColumn & ~std::uint64_t(0) << ((top + 1) * kColumns);
    bool unfilled = false;
    for (std::uint64_t rest = columns; rest != 0; rest &= rest - 1) {
        const std::int32_t x = std::countr_zero(rest);
        // Rows top..firstFull-1 are the empty stretch.
        const std::uint64_t full = ~(empty >> x) & below;
        const std::int32_t firstFull = full != 0 ? std::countr_zero(full) / kColumns : kRows;
        std::int32_t k = 0;
        for (std::int32_t y = firstFull - 1; y >= top; --y) {
            // No colour is 0, so a cell below the board's last row stops none.
            const std::int32_t under = y + 1 < kRows ? cells[y + 1][x].content : 0;
            for (int draw = 0; draw < 6; ++draw) {
                const std::int32_t colour = std::int32_t(PcgNext(rng) % 6) + 1;
                if (level.rudarera[std::size_t(colour - 1)] < 0 || colour == under) continue;
                AddPiece(colour, x, y, -256 * (k + 1));
                ++k;
                break;
            }
        }
        unfilled |= cells[top][x].content == 0;
    }
    restless.refill = unfilled;
}

template <bool kMapped>
void World::Walk(bool live, Walked& walked) {
    std::uint64_t seen = 0, next = 0;
    // Glass, a clearing glorbit's count down and a move that does not arrive change a glorbit
    // alone, asleep or awake, from what it was before the walk: with the cells mapped, they
    // come first, the glass of the marked cells only; without, the walk steps them on the way.
    const std::int64_t now = std::int64_t(tick);
    bool glassSeen = false;
    const bool glassy = !kMapped && restless.glass;
    const auto stepGlass = [&](Piece& g) {
        if (!g.glass) return;
        glassSeen = true;
        walked.glassGrowing |= StepGlass(g, now) != GlassStep::kDone;
    };
    if constexpr (kMapped) {
        walked.occupied = restless.occupied;
        if (restless.glass) StepMarkedGlass(pieces, restless, now);
        restless.WakeVanishing(now);
        for (std::uint64_t c = restless.settling & ~restless.awake & restless.occupied; c != 0; c &= c - 1) {
            Piece& g = pieces[std::size_t(restless.at[std::size_t(std::countr_zero(c))])];
            g.lastPx = g.px;
            g.lastPy = g.py;
        }
        restless.settling = 0;
        seen = restless.awake;
        next = StepLoneGlorbits(pieces, restless, now, walked.moving);
    } else {
        restless.WakeDormant();
        seen = restless.awake;
    }
    // Whether the glorbit last looked at may have woken cells: one that vanished, fell or
    // cleared (nothing else a glorbit does on the walk wakes a cell).
    bool stirred = false;
    // The indexes of the glorbits that vanished, one bit an index (with the cells mapped).
    std::uint64_t gone = 0;
    // Counts down: a board without glorbits may hold no storage to point before.
    for (std::size_t at = pieces.size();;) {
        if constexpr (kMapped) {
            // Only a cell woken anew adds a glorbit (one that fell asleep is not looked at again).
            if (stirred && (restless.awake & ~seen) != 0) {
                const std::uint64_t woken = restless.awake & ~seen & restless.occupied;
                seen |= restless.awake;
                next |= IndexesIn(restless, woken) & ((std::uint64_t(1) << at) - 1);
            }
            stirred = false;
            if (next == 0) break;
            at = Highest(next);
            next &= ~(std::uint64_t(1) << at);
        } else if (at-- == 0) {
            break;
        }
        Piece& g = pieces[at];
        const std::uint64_t bit = std::uint64_t(1) << (g.y * kColumns + g.x);
        if constexpr (!kMapped) {
            walked.occupied |= bit;
            if (!(restless.awake & bit)) {
                if (glassy) stepGlass(g);
                continue;
            }
        }
        // Where it was drawn at the start of this tick. The refill above moved nothing that
        // was already there, and its new glorbits start with these set.
        g.lastPx = g.px;
        g.lastPy = g.py;
        if (g.exploding) {
            if (g.ExplosionLeft(now) <= 0) {
                const std::int32_t x = g.x, y = g.y;
                SetContent(x, y, 0);
                StirEmptied(x, y);
                if constexpr (kMapped) {
                    // Out of the map now, and out of the list with the others once the walk is
                    // over: the walk goes on only to lower indexes, which an erasing moves not.
                    restless.at[std::size_t(y * kColumns + x)] = -1;
                    restless.occupied &= ~bit;
                    gone |= std::uint64_t(1) << at;
                } else {
                    pieces.erase(pieces.begin() + std::ptrdiff_t(at));
                    MapErase(at, x, y);
                    if (restless.idsCount == pieces.size() + 1) restless.idsCount = pieces.size();
                }
                walked.vanished = true;
                stirred = true;
            }
            continue;
        }
        if (glassy) stepGlass(g);
        if (g.falling) {
            g.py = MoveTowards(g.py, std::int64_t(g.y) * 256, 154);
            if (g.py == std::int64_t(g.y) * 256) {
                g.falling = false;
                if (!g.sliding) {
                    cells[g.y][g.x].piece = std::uint32_t(g.id);
                    g.rested = 1;
                    restless.MarkGlass(bit);
                }
            }
        } else if (g.sliding) {
            g.px = MoveTowards(g.px, std::int64_t(g.x) * 256, 128);
            if (g.px == std::int64_t(g.x) * 256) {
                g.sliding = false;
                cells[g.y][g.x].piece = std::uint32_t(g.id);
                g.rested = 1;
                restless.MarkGlass(bit);
            }
        }
        if (g.falling || g.sliding) {
            walked.moving[std::size_t(g.x)] = true;
            continue;
        }
        if (g.marked) continue;
        // At rest where it belongs and out of the line: it falls into an empty cell below, or
        // clears with a run through it.
        const std::int32_t x = g.x, y = g.y, colour = g.colour;
        Cell& cell = cells[y][x];
        // Looked at now: it sleeps until a change near it wakes its cell again (one that has
        // just landed once it is drawn where it stands, which a mapped board's next walk sees
        // to; see Restless::settling).
        if (cell.content == colour && colour != kBomb && (kMapped || !restless.always)) {
            if (g.lastPx == g.px && g.lastPy == g.py) {
                restless.awake &= ~bit;
            } else if constexpr (kMapped) {
                restless.awake &= ~bit;
                restless.settling |= bit;
            }
        }
        std::int32_t v = y;
        while (v + 1 < kRows && cells[v + 1][x].content == 0) ++v;
        if (v != y) {
            SetContent(x, v, cell.content);
            SetContent(x, y, 0);
            cell.piece = 0;
            StirEmptied(x, y);
            Stir(x, v);
            g.y = v;
            MapMove(at, x, y);
            g.falling = true;
            GiveRestDelay(g);
            g.rested = 0;
            g.glassWait = 180;
            restless.MarkGlass(bit | std::uint64_t(1) << (v * kColumns + x));
            walked.fell = true;
            walked.moving[std::size_t(x)] = true;
            stirred = true;
        } else if (colour == kBomb) {
            if (y == kRows - 1) AddTo(bombsDown, 1);
        } else if (!logic) {
            if (MayRun<true>(cells, x, y, colour) && ClearRuns(g, true, live)) walked.clearedAny = stirred = true;
            if (MayRun<false>(cells, x, y, colour) && ClearRuns(g, false, live)) walked.clearedAny = stirred = true;
        }
    }
    if constexpr (kMapped) {
        if (gone != 0) EraseVanished(gone);
    } else {
        if (glassy) restless.glass = glassSeen;
        // A walk without the map marks no cells: the next one with it looks at every
        // glorbit's glass again.
        restless.LookAtAllGlass();
    }
}

void World::Settle() {
    const bool live = ending == 0;
    const std::int32_t comboAtStart = combo;
    Refill();

    bombsDown = 0;
    if (restless.always) Unsettle();
    restless.stepDue = false;
    // On a still board the walk would change nothing, and a logic level's colours are those
    // the last walk saw (a win found then has decided the level already).
    const bool walk = !restless.still;
    const bool logicWin = walk && logic && live && OneColourLeft(pieces);
    // A sleeping cell holds a glorbit at rest that neither falls nor clears: its cell and
    // neighbours are as they were when it was last looked at. (Whatever sets it moving, or
    // brings another glorbit into its cell, wakes the cell.) It is drawn where it stands and
    // has no explosion running, so only its glass may have something to do. The walk goes
    // down by index; erasing a glorbit moves only those after it, which the walk has passed.
    Walked walked;
    const bool mapped = walk && MapPieces();
    if (mapped)
        Walk<true>(live, walked);
    else if (walk)
        Walk<false>(live, walked);
    const auto movingColumns = std::count(walked.moving.begin(), walked.moving.end(), true);

    if (logicWin) Decide(1, "");

    bool slid = false;
    // Glorbits slide only into empty cells below row 0; on a board without one, the sideways
    // step only counts the rest delays down (and clears the board after a logic win), and
    // with no delay to count and no win it has nothing to do.
    const bool sideways = movingColumns < kColumns && !walked.vanished && !pieces.empty();
    if (sideways) {
        std::uint64_t empty = 0;
        const std::uint32_t rowsWithRoom = RowsWithRoom(cells, restless, restless.roomRows, empty);
        restless.roomRows = rowsWithRoom;
        if (logicWin || rowsWithRoom != 0) {
            slid = SlideStep(logicWin, rowsWithRoom, empty, walked.moving, walked.clearedAny);
        } else if (restless.delays) {
            std::uint64_t wasDelayed = 0;
            restless.delays = CountDelays(wasDelayed);
        }
    }
    // A tick without the sideways step (a glorbit vanished, or every column moves) counts no
    // rest delays: it holds every one, the rest clock standing still. (A tick with the step
    // that counted none had none to count.)
    restless.countDue = false;
    if (!sideways) ++restHeld;

    // A bomb, a glorbit in the line and one whose cell holds another colour keep their cells
    // awake; so does any change of this settle near a glorbit. (Without a walk, the board
    // stays still unless the sideways step stirred it.) With the map, the glass still to
    // change is in the marked cells (one whose rest delay ran out in the sideways step is
    // marked there).
    const bool glassGrowing =
        mapped ? !restless.mapped ||
                     (restless.glass && ((restless.glassy | restless.waiting) & restless.occupied) != 0)
               : walked.glassGrowing;
    if (walk)
        restless.still =
            !restless.delays && !glassGrowing && (restless.awake & walked.occupied) == 0 && (restless.dormant | restless.settling) == 0 &&
            !restless.always;

    if (combo != comboAtStart && combo > 0) {
        if (live) AddTo(score, std::int64_t(combo) * 10);
        Emit("combo", combo);
    }
    if (slid || movingColumns == 0) balance = !balance;
    if (walked.clearedAny) Emit("explode");
    if (walked.fell) Emit("fall");
    if (!live) return;

    if (clock >= 1) {
        if (--clock == 0) {
            Decide(2, "time");
            return;
        }
        if (clock % 30 == 0) Emit("second", clock / 30);
    }
    if (level.moves > 0 && moves < 1) {
        if (outOfMoves < 0) {
            outOfMoves = 60;
        } else if (outOfMoves == 0) {
            Decide(2, "moves");
            return;
        } else {
            --outOfMoves;
        }
    }
    if (logic) return;

    std::int32_t left = 0, rocks = 0;
    for (std::int32_t c : collect)
        if (c > 0) ++left;
    if (hasRocks)  // rocks count only for a level that started with some
        for (const auto& row : cells)
            for (const Cell& c : row)
                if (c.rock) ++rocks;
    const bool rocksLeft = hasRocks && rocks > 0;
    if (targets >= 1 && left == 0 && (score < level.score || rocksLeft)) {
        Decide(2, "collect");
        return;
    }
    const bool unmet = (level.score != 0 && score < level.score) || (bombs > 0 && bombsDown != bombs) ||
                        (targets >= 1 && left > 0) || (hasRocks && rocks > 0);
    if (!unmet) Decide(1, "");
}

bool World::SlideStep(bool logicWin, std::uint32_t rowsWithRoom, std::uint64_t empty,
                      std::array<bool, kColumns>& moving, bool& clearedAny) {
    // A logic level's glorbits never slide.
    if (logicWin) {
        for (std::size_t i = pieces.size(); i-- > 0;) {
            Piece& g = pieces[i];
            if (!g.Cleared() && g.colour != kBomb) {
                ClearPiece(g);
                clearedAny = true;
            }
        }
    }
    // A glorbit still counting its rest delay down does not slide on this tick. Each glorbit's
    // delay and slide touch only itself, so the delays may be counted before the slides; the
    // slides go by index, the highest first, each seeing the cells the ones before it left.
    bool slid = false;
    if (restless.mapped && MapPieces()) {
        std::uint64_t wasDelayed = 0;
        restless.delays = CountDelays(wasDelayed);
        if (logic) return false;
        // Only a glorbit beside an empty cell, on the side it slides to, may slide (its row then
        // has room); one that slides empties its cell for the glorbit behind it, met later
        // when its index is lower.
        const int step = balance ? 1 : -1;
        const std::uint64_t lastColumn = balance ? kFirstColumn << (kColumns - 1) : kFirstColumn;
        const std::uint64_t able = restless.occupied & ~wasDelayed & ~lastColumn;
        std::uint64_t candidates = IndexesIn(restless, able & (balance ? empty >> 1 : empty << 1));
        while (candidates != 0) {
            const std::size_t at = Highest(candidates);
            candidates &= ~(std::uint64_t(1) << at);
            const int from = pieces[at].y * kColumns + pieces[at].x, behind = from - step;
            if (!Slide(at, moving)) continue;
            slid = true;
            if (behind >= 0 && (able >> behind & 1) && std::size_t(restless.at[std::size_t(behind)]) < at)
                candidates |= std::uint64_t(1) << restless.at[std::size_t(behind)];
        }
        return slid;
    }
    bool delaysLeft = false;
    restless.countDue = false;
    restless.endingsKnown = false;
    restless.LookAtAllGlass();  // a delay may run out unmarked
    const std::int64_t now = RestClock();
    for (std::size_t i = pieces.size(); i-- > 0;) {
        Piece& g = pieces[i];
        if (g.restEnd > 0) {
            delaysLeft |= DelayLeftAfter(g, now);
            continue;
        }
        if (!(rowsWithRoom >> g.y & 1) || logic) continue;
        if (Slide(i, moving)) {
            slid = true;
            delaysLeft = true;
        }
    }
    restless.delays = delaysLeft;
    return slid;
}

bool World::Slide(std::size_t at, std::array<bool, kColumns>& moving) {
    Piece& g = pieces[at];
    if (g.sliding || g.falling || g.Cleared() || g.marked || g.colour == kBomb) return false;
    const std::int32_t nx = balance ? g.x + 1 : g.x - 1;
    if (nx < 0 || nx >= kColumns || moving[nx] || cells[g.y][nx].content != 0) return false;
    if (g.y == 1 && cells[0][nx].content >= 1) return false;
    Cell& from = cells[g.y][g.x];
    SetContent(nx, g.y, from.content);
    SetContent(g.x, g.y, 0);
    from.piece = 0;
    StirEmptied(g.x, g.y);
    Stir(nx, g.y);
    const std::int32_t x = g.x;
    g.x = nx;
    MapMove(at, x, g.y);
    g.sliding = true;
    moving[nx] = true;
    GiveRestDelay(g);
    g.rested = 0;
    g.glassWait = 180;
    restless.MarkGlass(std::uint64_t(1) << (g.y * kColumns + x) | std::uint64_t(1) << (g.y * kColumns + nx));
    return true;
}

void World::GiveRestDelay(Piece& g) {
    StopGlassCount(g);  // the glass waits on the delay first
    // Counted down by this tick's count when that is still to come.
    g.restEnd = RestClock() + (restless.countDue ? 14 : 15);
    restless.delays = true;
    const std::uint64_t cell = std::uint64_t(1) << (g.y * kColumns + g.x);
    restless.delayed |= cell;
    restless.EndingsAt(g.restEnd) |= cell;
}

void World::FindEndings() {
    restless.delayed = 0;
    restless.endings.fill(0);
    for (std::uint64_t c = restless.occupied; c != 0; c &= c - 1) {
        const int cell = std::countr_zero(c);
        const Piece& g = pieces[std::size_t(restless.at[std::size_t(cell)])];
        if (g.restEnd <= 0) continue;
        restless.delayed |= std::uint64_t(1) << cell;
        restless.EndingsAt(g.restEnd) |= std::uint64_t(1) << cell;
    }
    restless.endingsKnown = true;
}

bool World::CountDelays(std::uint64_t& wasDelayed) {
    restless.countDue = false;
    const std::int64_t now = RestClock();
    if (!restless.mapped || !MapPieces()) {
        restless.LookAtAllGlass();  // a delay may run out unmarked
        restless.endingsKnown = false;
        bool left = false;
        for (Piece& g : pieces) left |= DelayLeftAfter(g, now);
        return left;
    }
    if (!restless.endingsKnown) FindEndings();
    // Every marked cell's glorbit has a delay still to run out; of them, only those in this
    // tick's mask may run out now (the others there end 16 ticks or more later, or have left).
    const std::uint64_t marked = restless.delayed & restless.occupied;
    std::uint64_t& ending = restless.EndingsAt(now);
    std::uint64_t ended = 0, later = 0;
    for (std::uint64_t c = ending & marked; c != 0; c &= c - 1) {
        const int cell = std::countr_zero(c);
        Piece& g = pieces[std::size_t(restless.at[std::size_t(cell)])];
        if (g.restEnd == now) {
            g.restEnd = 0;
            ended |= std::uint64_t(1) << cell;
        } else if ((std::uint64_t(g.restEnd - now) & 15) == 0) {
            later |= std::uint64_t(1) << cell;
        }
    }
    ending = later;
    wasDelayed = marked;
    restless.delayed = marked & ~ended;
    // A glorbit whose delay ran out may grow its glass back from the next settle on.
    restless.MarkGlass(ended);
    return restless.delayed != 0;
}

bool World::ClearRuns(Piece& g, bool across, bool live) {
    const std::int32_t a = across ? g.x : g.y;
    const std::int32_t limit = across ? kColumns : kRows;
    auto cellAt = [&](std::int32_t i) -> const Cell& { return across ? cells[g.y][i] : cells[i][g.x]; };
    auto extends = [&](std::int32_t i) {
        const Cell& cell = cellAt(i);
        if (cell.content != g.colour) return false;
        if (cell.piece != 0) {
            const Piece* p = FindPiece(cell.piece);
            if (p && p->marked) return false;
        }
        return true;
    };
    std::int32_t lo = a, hi = a;
    while (lo - 1 >= 0 && extends(lo - 1)) --lo;
    while (hi + 1 < limit && extends(hi + 1)) ++hi;
    const std::int32_t n = hi - lo + 1;
    if (n < 3) return false;
    if (lo == a) {
        const std::int32_t runPoints = Clamp32(std::int64_t(n) * PointsOf(g.colour));
        if (runPoints > 0) {
            AddTo(combo, 1);
            if (live) {
                AddTo(score, runPoints);
                Collect(g.colour, n);
            }
            Emit("run", n, g.colour, runPoints);
        }
    }
    ClearPiece(g);
    return true;
}

}  // namespace qz
