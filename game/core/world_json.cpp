/*
 * Turns a world into a JSON value and back, so that a game can be saved in the middle of a level
 * and go on later. Saving writes plain fields, then the cells row by row, the pieces as arrays of
 * numbers, the line and the input log. Loading starts a fresh world from the saved level, lays the
 * saved fields over it and replaces the caller's world last. The two directions must change
 * together, since pieces and cells are read by position and the rest by key.
 */
#include "game/core/decimal.h"
#include "game/core/json_fields.h"
#include "game/core/world.h"

namespace qz {

using vesk::json::Value;

namespace {

// Written by ToJson and required by FromJson: a changed text makes every save with the old one
// fail to load.
constexpr const char* kWorldSchema = "rudarera-world-1";

// A double holds whole numbers exactly up to 2^53, which bounds the ticks that survive a save
// unchanged.
Value Number64(std::uint64_t n) { return Value(double(n)); }

}  // namespace

Value WriteInputLog(const ChunkedLog<Input, 64>& log) {
    Value out = Value::Array();
    for (const Input& input : log) {
        Value entry = Value::Object();
        entry.Set("tick", Number64(input.tick));
        entry.Set("kind", input.kind == kRelease ? "release" : "touch");
        entry.Set("x", input.x);
        entry.Set("y", input.y);
        out.Append(std::move(entry));
    }
    return out;
}

namespace {

// dying, restDelay, glassWait: the ticks of its explosion, its rest delay and its glass's wait left.
Value PieceToJson(const Piece& p, std::int32_t dying, std::int32_t restDelay, std::int32_t glassWait) {
    // One bit for each flag, so a piece that is marked and has glass gives 4 + 32 = 36.
    // PieceFromJson tests the same bits.
    const std::int32_t flags = (p.sliding ? 1 : 0) | (p.falling ? 2 : 0) | (p.marked ? 4 : 0) | (p.hint ? 8 : 0) |
                               (p.locked ? 16 : 0) | (p.glass ? 32 : 0);
    Value out = Value::Array();
    // The order is the format: PieceFromJson reads these by index, with flags at 8, dying at 9 and
    // glassWait at 13.
    for (std::int32_t n : {p.id, p.colour, p.x, p.y, p.px, p.py, p.lastPx, p.lastPy, flags, dying, restDelay,
                           p.glassLevel, p.rested, glassWait})
        out.Append(n);
    return out;
}

// tick: the world's, read already.
Piece PieceFromJson(const Value& v, std::uint64_t tick) {
    Piece p;
    p.id = Int32Of(v[0]);
    p.colour = ClampedOf(v[1], 1, 1, kBomb);
    // Tidy uses y * kColumns + x as an index without checking it, so both must be on the board
    // here: the highest, 8 * 7 + 6, is 62 of 63 cells.
    p.x = ClampedOf(v[2], 0, 0, kColumns - 1);
    p.y = ClampedOf(v[3], 0, 0, kRows - 1);
    p.px = Int32Of(v[4]);
    p.py = Int32Of(v[5]);
    p.lastPx = Int32Of(v[6]);
    p.lastPy = Int32Of(v[7]);
    const std::int32_t flags = Int32Of(v[8]);
    p.sliding = flags & 1;
    p.falling = flags & 2;
    p.marked = flags & 4;
    p.hint = flags & 8;
    p.locked = flags & 16;
    p.glass = flags & 32;
    p.glassLevel = Int32Of(v[11]);
    p.rested = Int32Of(v[12]);
    p.glassWait = Int32Of(v[13]);
    // The explosion and the delay left as the times they end at (either below 1 as it is): a
    // loaded world's rest clock starts at its tick.
    const std::int32_t dying = Int32Of(v[9]), restDelay = Int32Of(v[10]);
    p.exploding = dying > 0;
    // Only the low 32 bits of the end are kept: tick 1000 with 30 left ends at 1030, and tick
    // 4294967290 with 10 left wraps to 4. The rest delay's end below stays in 64 bits.
    p.dyingEnd = dying > 0 ? std::int32_t(std::uint32_t(tick + std::uint64_t(dying))) : dying;
    p.restEnd = restDelay > 0 ? std::int64_t(tick) + restDelay : restDelay;
    return p;
}

}  // namespace

Value World::ToJson() const {
    Value out = Value::Object();
    out.Set("schema", kWorldSchema);
    out.Set("level", WriteLevel(level));
    out.Set("tick", Number64(tick));
    // Saved as decimal text, because a JSON number held as a double would round large values.
    out.Set("rng", std::to_string(rng));
    out.Set("outcome", std::int32_t(outcome));
    out.Set("ending", std::int32_t(ending));
    out.Set("why", why);
    out.Set("endIn", endIn);
    out.Set("nextId", nextId);
    out.Set("score", score);
    out.Set("combo", combo);
    out.Set("moves", moves);
    out.Set("movesUsed", movesUsed);
    out.Set("outOfMoves", outOfMoves);
    out.Set("clock", clock);
    out.Set("collect", NumbersToJson(collect));
    out.Set("points", NumbersToJson(points));
    out.Set("balance", balance);
    out.Set("tutorialWait", tutorialWait);
    out.Set("pressed", pressed);
    out.Set("markColour", markColour);
    Value board = Value::Array();
    for (const auto& row : cells) {
        for (const Cell& cell : row) {
            Value entry = Value::Array();
            entry.Append(cell.content);
            entry.Append(Value(double(cell.piece)));
            entry.Append(cell.rock ? 1 : 0);
            board.Append(std::move(entry));
        }
    }
    out.Set("cells", std::move(board));
    Value all = Value::Array();
    // The order of the pieces is part of the state: Release lets marked ones go by index, the
    // highest first.
    for (const Piece& p : pieces) all.Append(PieceToJson(p, Dying(p), RestDelay(p), GlassWait(p)));
    out.Set("pieces", std::move(all));
    Value ids = Value::Array();
    // Kept in the order picked, as the last id is the one the next touch must be next to.
    for (std::int32_t id : line) ids.Append(id);
    out.Set("line", std::move(ids));
    out.Set("log", WriteInputLog(log));
    return out;
}

// Everything is read into a local world first, so a load that fails leaves the caller's world as
// it was and changes only why.
bool World::FromJson(World& world, const Value& json, std::string& why) {
    if (json["schema"].AsString() != kWorldSchema) {
        why = "not a saved game";
        return false;
    }
    Level level;
    std::string levelWhy;
    if (!ReadLevelWithShape(json["level"], level, levelWhy)) {
        why = "its level: " + levelWhy;
        return false;
    }
    World w;
    w.StartLevel(level, 1);
    w.events.clear();
    w.eventSeq = 0;

    // Must be read before the pieces, whose end times are counted from it.
    w.tick = Uint64Of(json["tick"]);
    const std::string& rngText = json["rng"].AsString();
    w.rng = 0;
    // An empty text leaves rng at 0, while one that ParseDecimal refuses fails the whole load.
    if (!rngText.empty() && !ParseDecimal(rngText, w.rng, why)) return false;
    w.outcome = std::uint8_t(ClampedOf(json["outcome"], 0, 0, 2));
    w.ending = std::uint8_t(ClampedOf(json["ending"], 0, 0, 2));
    w.why = json["why"].AsString();
    w.endIn = Int32Of(json["endIn"]);
    w.nextId = Int32Of(json["nextId"], 1);
    w.score = Int32Of(json["score"]);
    w.combo = Int32Of(json["combo"], -1);
    w.moves = Int32Of(json["moves"]);
    w.movesUsed = Int32Of(json["movesUsed"]);
    w.outOfMoves = Int32Of(json["outOfMoves"], -1);
    w.clock = Int32Of(json["clock"]);
    ReadNumbers(json["collect"], w.collect);
    ReadNumbers(json["points"], w.points);
    w.balance = FlagOf(json["balance"]);
    w.tutorialWait = Int32Of(json["tutorialWait"]);
    w.pressed = FlagOf(json["pressed"]);
    w.markColour = Int32Of(json["markColour"]);

    const Value& board = json["cells"];
    if (!(board.IsArray() || board.IsObject()) || board.Size() != std::size_t(kRows * kColumns)) {
        why = "its board isn't 7 by 9";
        return false;
    }
    for (int i = 0; i < kRows * kColumns; ++i) {
        const Value& entry = board[i];
        // Row by row, as ToJson writes them: entry 9 is row 1, column 2.
        Cell& cell = w.cells[i / kColumns][i % kColumns];
        cell.content = Int32Of(entry[0], -1);
        cell.piece = Uint32Of(entry[1]);
        cell.rock = entry[2].AsNumber() != 0;  // any number but 0, fractions included
    }
    w.pieces.clear();
    for (const Value& entry : json["pieces"].Elements()) w.pieces.push_back(PieceFromJson(entry, w.tick));
    w.line.clear();
    for (const Value& id : json["line"].Elements()) w.line.push_back(Int32Of(id));
    w.log.clear();
    for (const Value& entry : json["log"].Elements()) {
        Input input;
        input.tick = Uint64Of(entry["tick"]);
        // Any kind other than "release" is read as a touch.
        input.kind = entry["kind"].AsString() == "release" ? kRelease : kTouch;
        input.x = Int32Of(entry["x"]);
        input.y = Int32Of(entry["y"]);
        w.log.push_back(input);
    }
    // Needs nextId, the cells and the pieces all in place, since Tidy compares them. A save with a
    // repeated id or two pieces in one cell still loads, but always then keeps BuildMap from
    // making its map.
    w.restless.always = !w.Tidy();
    world = std::move(w);
    return true;
}

}  // namespace qz
