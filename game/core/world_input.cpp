#include <cstdlib>

#include "game/core/world.h"

namespace qz {

using vesk::json::Value;

namespace {

bool CanQueue(const World& world, std::string& why) {
    if (!world.running) {
        why = "no game is being played";
        return false;
    }
    if (world.outcome != 0 || world.ending != 0) {
        why = "the level is over";
        return false;
    }
    return true;
}

// A sentence about the cell (x, y), named "x,y" between the words before and after. Out of
// line, so that a touch that is taken needs none of its code.
[[gnu::noinline]] std::string AboutCell(const char* before, std::int32_t x, std::int32_t y, const char* after) {
    return before + std::to_string(x) + "," + std::to_string(y) + after;
}

}  // namespace

bool World::QueueTouch(std::int32_t x, std::int32_t y, std::string& reason) {
    if (!CanQueue(*this, reason)) return false;
    if (!OnBoard(x, y)) {
        reason = "the cell is x 0 to 6 and y 0 to 8";
        return false;
    }
    queue.push_back(Input{kTouch, x, y, 0});
    return true;
}

bool World::QueueRelease(std::int32_t x, std::int32_t y, std::string& reason) {
    if (!CanQueue(*this, reason)) return false;
    if (!OnBoard(x, y)) x = y = -1;
    queue.push_back(Input{kRelease, x, y, 0});
    return true;
}

namespace {

// The steps of a tick that only some ticks take, kept out of the tick's own code so that a
// tick without them costs no more than the settle.

// Applies the queued inputs, logging each; those queued meanwhile wait for the next tick.
[[gnu::noinline]] void ApplyQueued(World& world) {
    // The queue keeps its storage for the next ones.
    std::vector<Input> taken;
    taken.swap(world.queue);
    if (world.ending == 0) {
        for (Input& input : taken) {
            input.tick = world.tick;
            world.log.push_back(input);
            if (input.kind == kRelease)
                world.Release(input.x, input.y);
            else
                world.Touch(input.x, input.y);
        }
    }
    if (world.queue.empty()) {
        taken.clear();
        world.queue.swap(taken);
    }
}

[[gnu::noinline]] void EndTutorial(World& world) { world.Emit("tutorial"); }

// Counts the decided level's last ticks down, and ends it when they run out.
[[gnu::noinline]] void CountDownDecision(World& world) {
    if (world.endIn > INT32_MIN) --world.endIn;
    if (world.endIn > 0) return;
    world.outcome = world.ending;
    std::int32_t stars = 0;
    if (world.outcome == 1) {
        const Level& level = world.level;
        if (level.stars[2] > 0 && world.score >= level.stars[2])
            stars = 3;
        else if (level.stars[1] > 0 && world.score >= level.stars[1])
            stars = 2;
        else
            stars = 1;
    }
    world.Emit("result", OutcomeWord(world.outcome), world.score, stars);
}

}  // namespace

void World::Tick() {
    if (!running || outcome != 0) return;
    ++tick;
    restless.countDue = true;
    restless.stepDue = true;
    if (!queue.empty()) ApplyQueued(*this);
    if (tutorialWait > 0 && --tutorialWait == 0) EndTutorial(*this);
    Settle();
    if (ending != 0) CountDownDecision(*this);
}

std::string World::Touch(std::int32_t x, std::int32_t y) {
    if (tutorialWait > 0) return "The level is still showing how it's played: wait a moment";
    if (level.moves > 0 && moves <= 0) return "No moves are left";
    Piece* g = PieceAt(x, y);
    if (!g) return AboutCell("There's no glorbit at ", x, y, "");
    if (hasHints && movesUsed == 0 && g->locked) return "The first move is the one the hint shows";
    if (!pressed) {
        pressed = true;
        markColour = g->colour;
        UnmarkLine();
    }
    if (g->sliding || g->falling) return AboutCell("The glorbit at ", x, y, " is still moving");

    if (g->colour == kBomb) {
        Emit("bomb", x, y);
        for (Piece& p : pieces)
            if (!p.Cleared() && p.colour != kBomb) ClearPiece(p);
        Decide(2, "bomb");
        return {};
    }

    std::size_t at = 0;
    while (at < line.size() && line[at] != g->id) ++at;
    if (at == line.size()) {
        if (!line.empty()) {
            const Piece* last = FindPieceIn(line.back(), restless.lineEnd);
            if (!last || std::abs(std::int64_t(last->x) - g->x) > 1 || std::abs(std::int64_t(last->y) - g->y) > 1)
                return AboutCell("", x, y, " isn't next to the line's last glorbit");
        }
        if (line.size() >= 2) {
            const Piece* second = FindPieceIn(line[1], restless.lineSecond);
            if (g->colour != markColour || !second || second->colour != markColour) {
                return AboutCell("A line is of one colour, and ", x, y, " is another");
            }
        }
        if (logic && !line.empty()) return "This level takes taps: tap one glorbit to turn it and its neighbours";
        if (SwapsOnly() && line.size() >= 2) {
            return "This level takes swaps: drag a glorbit onto a neighbour";
        }
        const bool smashed = g->glass && g->glassLevel > 0;
        SetMarked(*g, true);
        g->rested = 0;
        g->glassWait = 180;
        g->glassCounting = false;
        MarkGlass(g->x, g->y);
        restless.still = false;  // its glass, if any, melts from the next settle on
        line.push_back(g->id);
        restless.lineEnd = std::int8_t(y * kColumns + x);
        if (line.size() == 2) restless.lineSecond = restless.lineEnd;
        Emit("pick", g->x, g->y, g->colour, std::int32_t(line.size()), smashed);
        return {};
    }

    if (at + 1 == line.size()) return {};
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        if (Piece* p = FindPiece(line[i])) {
            SetMarked(*p, false);
            Stir(p->x, p->y);
            p->rested = 1;
            MarkGlass(p->x, p->y);
        }
    }
    line.resize(at + 1);
    restless.lineEnd = std::int8_t(y * kColumns + x);
    Emit("unpick", std::int32_t(line.size()));
    return {};
}

}  // namespace qz
