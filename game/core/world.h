#pragma once
// The whole state of one level being played, and the rules that change it.
//
// A world is a plain value: copying it makes an independent snapshot (the session keeps
// these for rewinding). Nothing in it depends on the clock; the same level, seed and
// inputs always give the same world, tick for tick.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/foundation/json.h"
#include "game/core/chunked_log.h"
#include "game/core/event_fields.h"
#include "game/core/event_name.h"
#include "game/core/level.h"

namespace qz {

// One cell of the board.
struct Cell {
    std::int32_t content = -1;  // -1 no cell, 0 empty, 1 to 6 a colour, 7 a bomb
    std::uint32_t piece = 0;    // id of the glorbit resting here; 0 none
    bool rock = false;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// One glorbit or bomb.
struct Piece {
    std::int32_t id = 0;
    std::int32_t colour = 0;
    std::int32_t x = 0, y = 0;            // the cell it belongs to (its target while it moves)
    std::int32_t px = 0, py = 0;          // drawn position in 1/256 of a cell
    std::int32_t lastPx = 0, lastPy = 0;  // drawn position at the start of the tick
    bool sliding = false;
    bool falling = false;
    bool marked = false;
    bool hint = false;
    bool locked = false;
    bool glass = false;
    // A cleared glorbit's explosion (World::Dying counts the ticks of it left). While it runs
    // (exploding), dyingEnd is the tick whose settle takes the glorbit away, kept modulo 2^32
    // (none lasts longer than INT32_MAX ticks), so that no tick need count every explosion down;
    // otherwise 0 alive, or below 0 (read so) an explosion that never runs out, kept as it is.
    bool exploding = false;
    // The wait before melted glass grows back (World::GlassWait counts its ticks left): the
    // ticks left, or while it counts down (glassCounting) the tick whose settle ends it, kept
    // modulo 2^32 like dyingEnd, so that no tick need count every wait down.
    bool glassCounting = false;
    std::int32_t dyingEnd = 0;
    std::int32_t glassLevel = 0;  // 0 to 256; the colour is hidden above 169
    std::int32_t rested = 0;      // 1 while resting where it belongs
    std::int32_t glassWait = 0;
    // The rest delay, the ticks before it may slide or grow glass (World::RestDelay counts
    // them): above 0, the time of the world's rest clock (World::RestClock) at whose end it
    // runs out, so that a tick need not count every delay down, nor hold every one; 0 none. A
    // delay below 0 (read so) never counts down and is kept as it is.
    std::int64_t restEnd = 0;
    // Whether it has been cleared (its explosion running, or one read so that never runs out).
    bool Cleared() const { return exploding || dyingEnd != 0; }
    // The ticks from the tick `now` to the end of its running explosion.
    std::int32_t ExplosionLeft(std::int64_t now) const { return TicksTo(dyingEnd, now); }
    // The ticks from the tick `now` to the end of its counting glass wait.
    std::int32_t GlassWaitLeft(std::int64_t now) const { return TicksTo(glassWait, now); }
    // The ticks from the tick `now` to the tick `end`, kept modulo 2^32.
    static std::int32_t TicksTo(std::int32_t end, std::int64_t now) {
        return std::int32_t(std::uint32_t(end) - std::uint32_t(std::uint64_t(now)));
    }
    friend bool operator==(const Piece&, const Piece&) = default;
};

enum InputKind : std::uint8_t { kTouch = 0, kRelease = 1 };

// One queued or applied touch or release.
struct Input {
    std::uint8_t kind = kTouch;
    std::int32_t x = 0, y = 0;
    std::uint64_t tick = 0;  // the tick it was applied at; 0 while it waits
    friend bool operator==(const Input&, const Input&) = default;
};

// One entry of the event log.
struct WorldEvent {
    WorldEvent() = default;
    WorldEvent(std::uint64_t id, std::string_view name, EventFields values)
        : id(id), name(name), values(std::move(values)) {}
    // The values made in place from the arguments.
    template <class... Values>
    WorldEvent(std::uint64_t id, std::string_view name, std::in_place_t, Values&&... values)
        : id(id), name(name), values(std::in_place, std::forward<Values>(values)...) {}

    std::uint64_t id = 0;
    EventName name;
    EventFields values;
    // Whether destroying the event would do nothing (a long name is kept for the program).
    bool OwnsNothing() const { return values.OwnsNothing(); }
    friend bool operator==(const WorldEvent&, const WorldEvent&) = default;
};

// What the settle may leave alone. A glorbit at rest that neither falls nor clears stays so
// until a cell within two of it, across or down, changes its content, loses its glorbit or
// sees it leave the line; each such change wakes the cells around it that it may set moving
// (the one above a cell left empty; those of the colour now in a cell), and a sleeping cell's
// glorbit is not looked at. (A glorbit that lands is looked at as it lands, and one taken into
// the line can only stop a run, so neither wakes anything.) A glorbit sleeps only once it is
// drawn where it stands: a sleeping one has nothing left to do on a tick but grow its glass
// and count its rest delay down. The world keeps this for itself:
// it is copied with the world, never saved (a loaded world starts with every cell awake), and
// every two of them compare equal, so it never tells two worlds apart.
struct Restless {
    static_assert(kColumns * kRows <= 64);
    std::uint64_t awake = ~std::uint64_t(0);  // bit y * kColumns + x
    // The rows that may have an empty cell, one bit a row: those a glorbit may slide in. A
    // change wakes its row; the sideways step keeps the rows it finds with room.
    std::uint32_t roomRows = ~std::uint32_t(0);
    // Every glorbit is looked at on every tick: a loaded world that isn't tidy (see Tidy()).
    bool always = false;
    // Some glorbit may have a rest delay to count down: set with every delay given, and
    // found again by each count.
    bool delays = true;
    // The last settle left every glorbit asleep with no rest delay and its glass grown: until
    // something wakes a cell (or a touch melts a glorbit's glass), a settle has no glorbit to
    // walk through.
    bool still = false;
    // The top row may have an empty cell for the refill to fill: set by each change of the
    // top row, found again by each refill.
    bool refill = true;
    // The cells whose glorbits may have a rest delay to count down: each delay given marks
    // its glorbit's cell, and each count clears the cells whose delays are over.
    std::uint64_t delayed = ~std::uint64_t(0);
    // The same cells by the time of the rest clock their delays run out at, one mask for each
    // time modulo 16 (a delay lasts 15 ticks): a count looks only at the delays that may
    // run out on its tick. While known, every occupied cell marked in delayed holds a glorbit
    // whose delay is still to run out, and sits in its mask; the next count with the cells
    // mapped finds them anew otherwise.
    std::array<std::uint64_t, 16> endings{};
    bool endingsKnown = false;
    // The cells of cleared glorbits left out of the walk (their cells not awake) until the
    // tick their explosions end on, each one in the mask of that tick modulo 32 (an
    // explosion lasts 20 ticks): a tick wakes only the cells of its own mask. A glorbit is
    // left out once it is drawn where it stands, so that a tick has nothing else to do for it.
    std::uint64_t dormant = 0;
    std::array<std::uint64_t, 32> vanishing{};
    // Wakes the cells left out whose explosions may end on the tick `now`.
    void WakeVanishing(std::int64_t now) {
        std::uint64_t& due = vanishing[std::uint64_t(now) & 31];
        awake |= due & dormant;
        dormant &= ~due;
        due = 0;
    }
    // The cells whose glorbits came to rest on the last walk, were looked at there as they
    // landed, and sleep though they are not yet drawn where they stand: the next walk draws
    // them so without looking at them again, unless something woke them meanwhile.
    std::uint64_t settling = 0;
    // Wakes every cell left out or settling (a walk that does not leave any out).
    void WakeDormant() {
        awake |= dormant | settling;
        dormant = 0;
        settling = 0;
    }
    // The mask of the cells whose delays may run out at the end of rest clock time `end`.
    std::uint64_t& EndingsAt(std::int64_t end) { return endings[std::uint64_t(end) & 15]; }
    // From the start of a tick to its count of the rest delays: a delay given meanwhile is
    // counted by that count (or waits with the others when the tick counts none).
    bool countDue = false;
    // From the start of a tick to its settle's walk: a glorbit cleared meanwhile has its
    // explosion counted by that walk.
    bool stepDue = false;
    // Some glorbit may show a hint or a lock: the first release after a move takes them all
    // away, and nothing the world does gives them back.
    bool hints = true;
    // Some glorbit may be behind glass: set by each one added with glass, found again by each
    // step of the glass that looks at every glorbit. While it is false no glass is stepped
    // and the marks below mean nothing.
    bool glass = true;
    // The cells whose glorbits' glass may have to grow, wait or melt on the next settle: each
    // change of a glorbit's rest, or its move into another cell, marks its cell, as does the
    // end of its rest delay; each step of the glass keeps only the cells whose glass is not
    // yet where it is going. A glorbit whose glass waits on its rest delay is left out until
    // the delay runs out, so that a busy board steps only the glass that moves or counts.
    std::uint64_t glassy = ~std::uint64_t(0);
    // Of those, the cells whose glorbits do nothing but count down the wait before their glass
    // grows back (the wait counting, the rest delay over): a tick looks only at those whose
    // waits may end on it (see waitEndings). Kept exact, and never sharing a cell with glassy:
    // marking a cell takes it out, so that any change of such a glorbit, its move or its
    // clearing brings it back to the full step.
    std::uint64_t waiting = 0;
    // The same cells by the tick their waits end on, one mask for each tick modulo 64; a mask
    // may hold cells that have left or end 64 ticks or more later, which its tick passes over.
    std::array<std::uint64_t, 64> waitEndings{};
    // Marks the cells for the next step of the glass.
    void MarkGlass(std::uint64_t cells) {
        glassy |= cells;
        waiting &= ~cells;
    }
    // The next step of the glass looks at every glorbit's (a change the marks may have missed).
    void LookAtAllGlass() {
        glassy = ~std::uint64_t(0);
        waiting = 0;
    }
    // Per cell, the index in pieces of the glorbit that belongs there (-1 none), and the cells
    // that hold one (the last entry is spare), so that the settle goes straight to the awake
    // glorbits and a touch to its glorbit. Valid while mapped and the count of glorbits is the
    // one mapped: every change the world makes to where its glorbits are keeps it so; the
    // next use after anything else builds it anew.
    std::array<std::int8_t, 64> at{};
    std::uint64_t occupied = 0;
    std::size_t count = 0;
    bool mapped = false;
    // The empty cells (content 0), and those of each content 1 to 7 (a colour or a bomb), one
    // bit a cell. While known, every change the world makes to a cell's content keeps them so:
    // the sideways step reads its rows from here rather than from the cells, and a change
    // wakes only the cells near it of its own content; otherwise that step finds them anew.
    std::uint64_t empty = 0;
    std::array<std::uint64_t, kBomb> contents{};
    bool contentsKnown = false;
    // The cells of the marked glorbits (those in the line, and those its blast takes), while
    // marksKnown: each release unmarks every glorbit, and from then on every mark the world
    // gives or takes away keeps them so (a marked glorbit keeps its cell), so that the next
    // release goes straight to them.
    std::uint64_t marks = 0;
    bool marksKnown = false;
    // The cells of the line's last glorbit and of its second, as the touches that took them
    // found them: where a lookup by id looks first (a glorbit in the line keeps its cell).
    std::int8_t lineEnd = -1, lineSecond = -1;
    // Whether the ids in pieces strictly grow, as last found when there were idsCount
    // glorbits: a glorbit added takes the next id and one erased keeps the order, so the
    // answer holds until the count changes some other way.
    bool idsAscend = false;
    std::size_t idsCount = SIZE_MAX;
    friend bool operator==(const Restless&, const Restless&) { return true; }
};

// Per cell, the bits of the cells within two of it across and down, itself included: the
// cells whose glorbits may fall or clear because this one changed.
inline constexpr std::array<std::uint64_t, kColumns * kRows> kNearCells = [] {
    std::array<std::uint64_t, kColumns * kRows> near{};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            std::uint64_t bits = 0;
            for (int d = -2; d <= 2; ++d) {
                if (x + d >= 0 && x + d < kColumns) bits |= std::uint64_t(1) << (y * kColumns + x + d);
                if (y + d >= 0 && y + d < kRows) bits |= std::uint64_t(1) << ((y + d) * kColumns + x);
            }
            near[std::size_t(y * kColumns + x)] = bits;
        }
    return near;
}();

inline constexpr std::size_t kMaxEvents = 400;
inline constexpr std::size_t kEventsDropped = 100;
inline constexpr std::int32_t kDecisionTicks = 40;

class World {
public:
    World();

    // Level start and pieces.
    void StartLevel(const Level& level, std::uint64_t seed);
    void AddPiece(std::int32_t colour, std::int32_t x, std::int32_t y, std::int32_t py);
    std::uint32_t NextRandom();

    // Input and ticks.
    bool QueueTouch(std::int32_t x, std::int32_t y, std::string& why);
    bool QueueRelease(std::int32_t x, std::int32_t y, std::string& why);
    void Tick();
    // Touch and Release act on an input as the next tick takes it. Each gives back why the
    // input was no part of a move the level takes (a sentence without its full stop), or an
    // empty text when it was; the ticks ignore it, and game.line tries a line on a copy of
    // the world first to refuse one that would do nothing.
    std::string Touch(std::int32_t x, std::int32_t y);

    // Lines, swaps and blasts.
    std::string Release(std::int32_t x, std::int32_t y);
    // The first level teaches the swap: its lines stop at two glorbits.
    bool SwapsOnly() const { return level.number == 1 && !logic; }
    std::int32_t BlowRow(std::int32_t x, std::int32_t y);

    // Settling.
    void Settle();
    // Code that changes cells or glorbits by hand calls this before the next tick: the settle
    // then looks at every glorbit again.
    void Unsettle() {
        restless = Restless{.always = restless.always, .countDue = restless.countDue, .stepDue = restless.stepDue};
    }
    // Looks for a run through g across its row (across) or down its column; true when g
    // was cleared. live: no decision was pending when the settle began.
    bool ClearRuns(Piece& g, bool across, bool live);

    // Clearing, collecting, deciding and events.
    void ClearPiece(Piece& g);
    void Collect(std::int32_t colour, std::int32_t count);
    void Decide(std::uint8_t decision, std::string reason);
    void Emit(std::string_view name, std::vector<vesk::json::Value> values);
    // The same with the values given one by one, each made in its place in the event (a list
    // written in braces would be copied, and a list asks the heap for room).
    template <class... Values>
    void Emit(std::string_view name, Values&&... values) {
        events.emplace_back(++eventSeq, name, std::in_place, std::forward<Values>(values)...);
        DropOldEvents();
    }

    // The events appended since the cursor, as (name, values) pairs; moves the cursor on.
    static std::vector<std::pair<std::string, std::vector<vesk::json::Value>>> EventsSince(std::uint64_t& cursor,
                                                                                           const World& world);

    // The world as a "rudarera-world-1" object, and back.
    vesk::json::Value ToJson() const;
    static bool FromJson(World& world, const vesk::json::Value& json, std::string& why);

    // Lookups. By id: the first glorbit with that id. By cell: the newest glorbit there
    // that is not dying. Both null when there is none.
    Piece* FindPiece(std::int64_t id);
    const Piece* FindPiece(std::int64_t id) const;
    Piece* PieceAt(std::int32_t x, std::int32_t y);
    Cell& CellAt(std::int32_t x, std::int32_t y) { return cells[y][x]; }
    const Cell& CellAt(std::int32_t x, std::int32_t y) const { return cells[y][x]; }
    // Points of a colour; 0 for anything outside 1 to 6.
    std::int32_t PointsOf(std::int32_t colour) const;
    // The ticks of a glorbit's rest delay left between ticks (what a save holds).
    std::int32_t RestDelay(const Piece& g) const {
        return g.restEnd > 0 ? std::int32_t(g.restEnd - RestClock()) : std::int32_t(g.restEnd);
    }
    // The clock the rest delays count down by: the ticks less those that held them (see
    // restHeld).
    std::int64_t RestClock() const { return std::int64_t(tick - restHeld); }
    // The ticks left of a cleared glorbit's explosion (what a save holds, and what drawing and
    // the bot see); 0 for one that is not cleared.
    std::int32_t Dying(const Piece& g) const {
        return g.exploding ? g.ExplosionLeft(std::int64_t(tick)) + (restless.stepDue ? 1 : 0) : g.dyingEnd;
    }
    // The ticks left of a glorbit's wait before its glass grows back (what a save holds).
    std::int32_t GlassWait(const Piece& g) const {
        return g.glassCounting ? g.GlassWaitLeft(std::int64_t(tick)) + (restless.stepDue ? 1 : 0) : g.glassWait;
    }
    // Stops a glass wait counting down, keeping the ticks it has left: for a change that holds
    // it (a rest delay) or ends the glass.
    void StopGlassCount(Piece& g) {
        g.glassWait = GlassWait(g);
        g.glassCounting = false;
    }
    // Gives a glorbit an explosion with `left` ticks of it left, counted as Dying counts them.
    void SetDying(Piece& g, std::int32_t left) {
        g.exploding = left > 0;
        g.dyingEnd = left > 0 ? std::int32_t(std::uint32_t(tick + std::uint64_t(left) - (restless.stepDue ? 1 : 0))) : left;
    }

    bool running = false;
    std::uint64_t tick = 0;
    // The ticks that counted no rest delays and so held every one (a glorbit vanished, or every
    // column moved): the rest clock stands still on them. Never saved: a loaded world's clock
    // starts at its tick, and its delays are read against it.
    std::uint64_t restHeld = 0;
    std::uint64_t eventSeq = 0;
    std::uint64_t rng = 0x07FACA0FF7A08F71ULL;
    Level level;
    std::uint8_t outcome = 0;  // 0 playing, 1 won, 2 lost
    std::uint8_t ending = 0;   // the pending decision
    std::string why;
    std::int32_t endIn = 0;
    std::array<std::array<Cell, kColumns>, kRows> cells{};
    std::vector<Piece> pieces;
    std::int32_t nextId = 1;
    std::int32_t topRow = 0;
    bool logic = false;
    bool shield = false;
    std::int32_t logicLow = 2;
    std::int32_t logicHigh = 3;
    std::int32_t score = 0;
    std::int32_t combo = -1;
    std::int32_t moves = 0;
    std::int32_t movesUsed = 0;
    std::int32_t outOfMoves = -1;
    std::int32_t clock = 0;
    std::array<std::int32_t, kColours> collect{};
    std::array<std::int32_t, kColours> points{};
    std::int32_t targets = 0;
    std::int32_t bombs = 0;
    std::int32_t bombsDown = 0;
    bool hasRocks = false;
    bool balance = false;
    bool hasHints = false;
    std::int32_t tutorialWait = 0;
    bool pressed = false;
    std::int32_t markColour = 0;
    std::vector<std::int32_t> line;
    std::vector<Input> queue;
    ChunkedLog<Input, 64> log;
    ChunkedLog<WorldEvent, kEventsDropped> events;
    Restless restless;

    friend bool operator==(const World&, const World&) = default;

private:
    // Wakes (x, y) and the glorbits within two cells of it, across and down, of the colour now
    // in it (all of them while the cells' contents are not known), for the next settle; called
    // by everything that changes a cell's content, takes its glorbit away or lets it out of the
    // line.
    void Stir(std::int32_t x, std::int32_t y) {
        if (!OnBoard(x, y)) return;
        const int cell = y * kColumns + x;
        const std::int32_t content = cells[y][x].content;
        // Besides the cell itself, a change can only bring on a run of the colour now there, and
        // only a glorbit of that colour, in a cell of that colour, can be part of one.
        if (restless.contentsKnown && std::uint32_t(content - 1) < std::uint32_t(kBomb))
            restless.awake |= (kNearCells[std::size_t(cell)] & restless.contents[std::size_t(content - 1)]) |
                              std::uint64_t(1) << cell;
        else
            restless.awake |= kNearCells[std::size_t(cell)];
        Stirred(y);
    }
    // The same for a cell whose glorbit has just left it or vanished, leaving it empty: of the
    // cells near it only the one above is woken, whose glorbit may fall (an empty cell is of no
    // colour, so it makes no run longer).
    void StirEmptied(std::int32_t x, std::int32_t y) {
        if (!OnBoard(x, y)) return;
        const std::uint64_t bit = std::uint64_t(1) << (y * kColumns + x);
        restless.awake |= bit | bit >> kColumns;
        Stirred(y);
    }
    // What every change to a cell of row y tells the settle besides the cells it wakes.
    void Stirred(std::int32_t y) {
        restless.roomRows |= std::uint32_t(1) << y;
        restless.refill |= y <= topRow;  // no row above the top one holds a cell
        restless.still = false;
    }
    // Marks the cell for the next step of the glass (see Restless::glassy): called by
    // everything that changes a glorbit's rest or moves it into another cell.
    void MarkGlass(std::int32_t x, std::int32_t y) {
        if (!OnBoard(x, y)) return;
        restless.MarkGlass(std::uint64_t(1) << (y * kColumns + x));
    }
    // Changes a cell's content, keeping the empty cells known (see Restless::empty).
    void SetContent(std::int32_t x, std::int32_t y, std::int32_t content) {
        std::int32_t& was = cells[y][x].content;
        const std::uint64_t bit = std::uint64_t(1) << (y * kColumns + x);
        if (std::uint32_t(was - 1) < std::uint32_t(kBomb)) restless.contents[std::size_t(was - 1)] &= ~bit;
        if (std::uint32_t(content - 1) < std::uint32_t(kBomb)) restless.contents[std::size_t(content - 1)] |= bit;
        was = content;
        restless.empty = content == 0 ? restless.empty | bit : restless.empty & ~bit;
    }
    // Whether the ids are unique and below nextId, each glorbit sits alone in its cell, and
    // each cell's named glorbit sits there: what the world's own changes keep, and what lets
    // a settle leave sleeping cells alone.
    bool Tidy() const;
    void Refill();
    // The sideways step after the falls: counts rest delays down, clears the board after a
    // logic win and lets resting glorbits slide into the empty cells (one bit a cell) of the
    // rows with room (one bit a row); true when one slid.
    bool SlideStep(bool logicWin, std::uint32_t rowsWithRoom, std::uint64_t empty, std::array<bool, kColumns>& moving,
                   bool& clearedAny);
    // Moves a glorbit that rests where it belongs one cell sideways when the cell it heads
    // for is empty and its column still; true when it slid.
    bool Slide(std::size_t at, std::array<bool, kColumns>& moving);
    // Counts the rest delays down, of the marked cells' glorbits only when the cells are
    // mapped; true when some delay is left. wasDelayed: the cells whose glorbits had one.
    bool CountDelays(std::uint64_t& wasDelayed);
    // Gives a glorbit, in the cell it belongs to, a rest delay of 15 ticks.
    void GiveRestDelay(Piece& g);
    // Finds the marked cells and their endings (see Restless::endings) from the mapped glorbits.
    void FindEndings();
    // What a settle's walk through the awake glorbits did.
    struct Walked {
        bool vanished = false, fell = false, clearedAny = false;
        bool glassGrowing = false;  // some glass stepped on the way is not where it is going
        std::array<bool, kColumns> moving{};
        std::uint64_t occupied = 0;  // the cells it found a glorbit in
    };
    // The walk of a settle, with the cells mapped (straight from one awake glorbit to the
    // next) or without (past every glorbit). live: no decision was pending when it began.
    template <bool kMapped>
    void Walk(bool live, Walked& walked);
    // Whether the ids in pieces strictly grow, so that lookups by id may halve the search;
    // found again only when the count of glorbits changed some other way than by adding or
    // erasing one.
    bool IdsAscend();
    // Builds the map from cells to glorbits when it is out of date; false when it can't be
    // used (a world that isn't tidy). Asked several times a tick, it answers at once while
    // the map is up to date.
    bool MapPieces() {
        if (restless.mapped && restless.count == pieces.size() && !restless.always) return true;
        return BuildMap();
    }
    bool BuildMap();
    // The glorbit with the id (as FindPiece finds it), looked for first in the cell given.
    Piece* FindPieceIn(std::int64_t id, std::int32_t cell);
    // Marks a glorbit or takes its mark away, keeping the marked cells known (see Restless::marks).
    void SetMarked(Piece& p, bool marked) {
        p.marked = marked;
        if (!OnBoard(p.x, p.y)) return;
        const std::uint64_t bit = std::uint64_t(1) << (p.y * kColumns + p.x);
        restless.marks = marked ? restless.marks | bit : restless.marks & ~bit;
    }
    // Keeps the map up to date as the glorbit at index `at` moves from (x, y) to where it is
    // now, or as the one at `at` is erased from (x, y) and those after it move down one place.
    void MapMove(std::size_t at, std::int32_t x, std::int32_t y);
    void MapErase(std::size_t at, std::int32_t x, std::int32_t y);
    // Erases the glorbits at the indexes asked for (one bit an index) at once, as erasing them
    // one by one from the highest would, each stretch between them moving down only once; with
    // the cells mapped, each was taken out of the map already and the others keep their cells.
    void EraseVanished(std::uint64_t gone);
    void UseMove();
    void UnmarkLine();
    void Cycle(std::int32_t x, std::int32_t y);
    std::string PlayLogicTap(std::int32_t x, std::int32_t y);
    void PlayLine(std::int32_t n);
    std::string PlayPair();
    void EmitBeep();
    // Keeps the event log within kMaxEvents, dropping the oldest kEventsDropped at a time.
    void DropOldEvents() {
        if (events.size() > kMaxEvents) events.drop_front(kEventsDropped);
    }
};

// An input log as JSON: one object per input with "tick", "kind", "x" and "y".
vesk::json::Value WriteInputLog(const ChunkedLog<Input, 64>& log);

// "won" for 1, "lost" otherwise.
const char* OutcomeWord(std::uint8_t decision);

}  // namespace qz
