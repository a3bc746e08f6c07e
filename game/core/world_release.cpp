#include <algorithm>
#include <bit>

#include "game/core/numbers.h"
#include "game/core/world.h"

namespace qz {

using vesk::json::Value;

void World::EmitBeep() { Emit("beep"); }

std::string World::Release(std::int32_t x, std::int32_t y) {
    if (tutorialWait > 0) return "The level is still showing how it's played: wait a moment";
    pressed = false;
    combo = -1;
    const std::int32_t n = std::int32_t(line.size());
    bool played = false;
    std::string why;
    if (logic) {
        if (n == 1) why = PlayLogicTap(x, y);
    } else if (n >= 3) {
        PlayLine(n);
        played = true;
    } else if (n == 2) {
        why = PlayPair();
    } else if (n == 1 || (n == 0 && SwapsOnly() && ending == 0)) {
        // On the level that takes swaps only, a line that picked nothing (its glorbits wait
        // for the tutorial's swap) beeps as well, so that the player hears and sees an answer;
        // a press that decided the level (a bomb) was an answer of its own.
        EmitBeep();
        why = n == 1 ? "One glorbit is no move: draw through three or more of a colour, or swap two neighbours"
                     : "This level takes swaps: drag a glorbit onto a neighbour";
    }

    bool cleared = false;
    const auto letGo = [&](Piece& p) {
        p.rested = 1;
        if (played && !p.Cleared()) {
            // Clearing it stirs its cell and marks it for the glass as letting go does.
            ClearPiece(p);
            cleared = true;
            return;
        }
        p.marked = false;
        Stir(p.x, p.y);
        MarkGlass(p.x, p.y);
    };
    const bool unhint = movesUsed > 0 && restless.hints;
    if (unhint) restless.hints = false;
    if (!unhint && restless.marksKnown && MapPieces()) {
        // Straight to the marked glorbits, in the order the walk through all of them below
        // meets them: by index, the highest first.
        std::uint64_t indexes = 0;
        for (std::uint64_t c = restless.marks & restless.occupied; c != 0; c &= c - 1)
            indexes |= std::uint64_t(1) << restless.at[std::size_t(std::countr_zero(c))];
        while (indexes != 0) {
            const int at = 63 - std::countl_zero(indexes);
            indexes &= ~(std::uint64_t(1) << at);
            Piece& p = pieces[std::size_t(at)];
            if (p.marked) letGo(p);
        }
    } else {
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            Piece& p = *it;
            if (unhint) {
                p.hint = false;
                p.locked = false;
            }
            if (p.marked) letGo(p);
        }
    }
    // No glorbit is marked now.
    restless.marks = 0;
    restless.marksKnown = true;
    if (cleared) {
        combo = 0;
        Emit("explode");
    }
    line.clear();
    return why;
}

void World::Cycle(std::int32_t x, std::int32_t y) {
    Cell& cell = cells[y][x];
    if (cell.content < 1 || cell.content > kColours) return;
    std::int32_t colour = cell.content + 1;
    if (colour > logicHigh) colour = logicLow;
    SetContent(x, y, colour);
    Stir(x, y);
    if (Piece* p = PieceAt(x, y)) p->colour = colour;
}

std::string World::PlayLogicTap(std::int32_t x, std::int32_t y) {
    const Piece* tapped = FindPiece(line.front());
    if (!tapped || tapped->x != x || tapped->y != y) {
        EmitBeep();
        return "A tap lets go over the glorbit it touched";
    }
    Emit("logic", x, y);
    Cycle(x, y);
    // Left, right, up, down: the nearest glorbit in each direction, wrapping around the edges.
    static constexpr std::int32_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : kSteps) {
        std::int32_t cx = x, cy = y;
        for (int i = 0; i < 64; ++i) {
            cx = (cx + step[0] + kColumns) % kColumns;
            cy = (cy + step[1] + kRows) % kRows;
            const std::int32_t content = cells[cy][cx].content;
            if (content >= 1 && content <= kColours) {
                Cycle(cx, cy);
                break;
            }
        }
    }
    UseMove();
    return {};
}

void World::PlayLine(std::int32_t n) {
    const std::int32_t colour = markColour;
    const std::int64_t p = PointsOf(colour);
    if (n >= 7) {
        // The blast is skipped when the line's last glorbit is missing (a damaged saved world).
        if (const Piece* last = FindPiece(line.back())) {
            const std::int32_t lx = last->x, ly = last->y;
            std::int64_t blown = BlowRow(lx, ly);
            std::int32_t rows = 1;
            if (n >= 8) {
                blown += BlowRow(lx, ly - 1);
                blown += BlowRow(lx, ly + 1);
                rows = 3;
            }
            AddTo(score, p * blown);
            Emit("blast", rows, Clamp32(blown), lx, ly);
        }
    }
    const std::int32_t linePoints = Clamp32(std::int64_t(n) * p * 2);
    AddTo(score, linePoints);
    UseMove();
    Collect(colour, n);
    Emit("line", n, colour, linePoints);
}

std::string World::PlayPair() {
    Piece* a = FindPiece(line[0]);
    Piece* b = FindPiece(line[1]);
    if (!a || !b) return {};
    if (a->colour == b->colour) {
        EmitBeep();
        return "Two glorbits of one colour don't swap: a line takes three or more";
    }
    Emit("swap", a->x, a->y, b->x, b->y);
    Cell& ca = cells[a->y][a->x];
    Cell& cb = cells[b->y][b->x];
    const std::int32_t contentA = ca.content;
    SetContent(a->x, a->y, cb.content);
    SetContent(b->x, b->y, contentA);
    ca.piece = 0;
    cb.piece = 0;
    Stir(a->x, a->y);
    Stir(b->x, b->y);
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    MapMove(std::size_t(a - pieces.data()), b->x, b->y);
    MapMove(std::size_t(b - pieces.data()), a->x, a->y);
    for (Piece* p : {a, b}) {
        SetMarked(*p, p->marked);  // its mark goes with it
        GiveRestDelay(*p);
        MarkGlass(p->x, p->y);  // its glass, melting or waiting, goes with it
        p->sliding = std::int64_t(p->x) * 256 != p->px;
        p->falling = std::int64_t(p->y) * 256 != p->py;
    }
    UseMove();
    return {};
}

std::int32_t World::BlowRow(std::int32_t x, std::int32_t y) {
    if (y < 0 || y >= kRows) return 0;
    std::int32_t count = 0;
    auto blow = [&](std::int64_t cx) {
        const Cell& cell = cells[y][cx];
        if (cell.piece == 0) return false;
        Piece* g = FindPiece(cell.piece);
        if (g && g->colour != kBomb && !g->marked) {
            SetMarked(*g, true);
            Collect(g->colour, 1);
            ++count;
        }
        return true;
    };
    // A column off the board has no glorbit resting in it, so a walk that starts there stops
    // at once. The walks count in 64 bits so that no column overflows.
    for (std::int64_t cx = std::int64_t(x) - 1; cx >= 0 && cx < kColumns; --cx)
        if (!blow(cx)) break;
    for (std::int64_t cx = std::int64_t(x) + 1; cx >= 0 && cx < kColumns; ++cx)
        if (!blow(cx)) break;
    return count;
}

}  // namespace qz
