// The settle leaves resting glorbits alone until a change near them wakes their cells. These
// tests hold it to the settle that looks at every glorbit on every tick: two worlds fed the
// same inputs, one of them told to take no shortcut, must stay equal in everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/pcg32.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;

// What a settle decides, without the event log (a loaded world starts a new one).
bool SameBoard(const World& a, const World& b) {
    return a.cells == b.cells && AsReadBack(a).pieces == AsReadBack(b).pieces && a.rng == b.rng && a.score == b.score &&
           a.combo == b.combo && a.balance == b.balance && a.bombsDown == b.bombsDown && a.line == b.line &&
           a.ending == b.ending && a.outcome == b.outcome && a.collect == b.collect && a.tick == b.tick;
}

using Cells = std::vector<std::pair<int, int>>;

// A player who draws at random: lines that follow one colour through neighbours, swaps, taps,
// stray touches, and lines held for a while before they are let go.
class RandomPlayer {
public:
    explicit RandomPlayer(std::uint64_t seed) : rng_(PcgSeed(seed)) {}

    // The touches to queue before this tick, and where to let go (if at all).
    std::pair<Cells, std::optional<std::pair<int, int>>> Next(const World& world) {
        if (heldUntil_ > 0) {
            if (world.tick + 1 < heldUntil_) return {};
            heldUntil_ = 0;
            return {{}, held_};
        }
        if (Below(6) != 0) return {};
        const int kind = Below(20);
        if (kind == 0) return {{{Below(kColumns), Below(kRows)}}, std::nullopt};  // a stray touch
        if (kind == 1) return {{}, std::pair{Below(kColumns), Below(kRows)}};    // a stray release
        const std::optional<std::pair<int, int>> start = RestingCell(world);
        if (!start) return {};
        Cells line{*start};
        if (kind == 2) {  // a swap with any neighbour
            line.push_back({start->first + Below(3) - 1, start->second + Below(3) - 1});
        } else {
            const int length = 1 + Below(8);
            const std::int32_t colour = world.CellAt(start->first, start->second).content;
            while (int(line.size()) < length) {
                const std::optional<std::pair<int, int>> next = Neighbour(world, line, colour);
                if (!next) break;
                line.push_back(*next);
            }
        }
        if (kind == 3) {  // held for up to a second and a half
            heldUntil_ = world.tick + 2 + std::uint64_t(Below(45));
            held_ = line.back();
            return {line, std::nullopt};
        }
        return {line, line.back()};
    }

private:
    int Below(int n) { return int(PcgNext(rng_) % std::uint32_t(n)); }

    static bool Resting(const World& world, int x, int y) {
        if (x < 0 || x >= kColumns || y < 0 || y >= kRows) return false;
        const Cell& cell = world.CellAt(x, y);
        return cell.piece != 0 && cell.content >= 1;
    }

    std::optional<std::pair<int, int>> RestingCell(const World& world) {
        const int from = Below(kColumns * kRows);
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int c = (from + i) % (kColumns * kRows);
            if (Resting(world, c % kColumns, c / kColumns)) return std::pair{c % kColumns, c / kColumns};
        }
        return std::nullopt;
    }

    std::optional<std::pair<int, int>> Neighbour(const World& world, const Cells& line, std::int32_t colour) {
        const int from = Below(8);
        for (int i = 0; i < 8; ++i) {
            const int d = (from + i) % 8, step = d < 4 ? d : d + 1;  // the 3 by 3 around, less the middle
            const int x = line.back().first + step % 3 - 1, y = line.back().second + step / 3 - 1;
            if (!Resting(world, x, y) || world.CellAt(x, y).content != colour) continue;
            if (std::find(line.begin(), line.end(), std::pair{x, y}) != line.end()) continue;
            return std::pair{x, y};
        }
        return std::nullopt;
    }

    std::uint64_t rng_;
    std::uint64_t heldUntil_ = 0;
    std::pair<int, int> held_;
};

// Worlds played side by side with the same inputs; the first settles without the shortcut.
struct SideBySide {
    std::vector<World> worlds;

    SideBySide(const Level& level, std::uint64_t seed) : worlds(2) {
        for (World& world : worlds) world.StartLevel(level, seed);
        worlds[0].restless.always = true;
    }
    void Touch(int x, int y) {
        std::string why;
        for (World& world : worlds) world.QueueTouch(x, y, why);
    }
    void Release(int x, int y) {
        std::string why;
        for (World& world : worlds) world.QueueRelease(x, y, why);
    }
    void Play(RandomPlayer& player) {
        auto [touches, release] = player.Next(worlds[0]);
        for (auto [x, y] : touches) Touch(x, y);
        if (release) Release(release->first, release->second);
    }
    // Ticks every world; the index of the first that differs from the full settle, or 0.
    std::size_t Tick(bool wholeWorld) {
        for (World& world : worlds) world.Tick();
        for (std::size_t i = 1; i < worlds.size(); ++i)
            if (!SameBoard(worlds[0], worlds[i]) || (wholeWorld && !(worlds[0] == worlds[i]))) return i;
        return 0;
    }
    bool Over() const { return worlds[0].outcome != 0; }
};

TEST(SettleShortcut, MatchesTheFullSettleOverRandomGamesOnEveryPackLevel) {
    const std::vector<Level>& levels = PackLevels();
    ASSERT_EQ(levels.size(), 234u);
    for (const Level& level : levels) {
        for (std::uint64_t seed : {1u, 77u}) {
            SideBySide play(level, seed);
            RandomPlayer player(seed * 1000 + std::uint64_t(level.number));
            for (int t = 0; t < 700 && !play.Over(); ++t) {
                play.Play(player);
                ASSERT_EQ(play.Tick(t % 50 == 49), 0u)
                    << "level " << level.number << " seed " << seed << " tick " << play.worlds[0].tick;
            }
        }
    }
}

// A hand-made board with a few moves at given ticks, and the event that shows the board did
// what the case is about.
struct Board {
    const char* name;
    std::vector<std::string> rows;
    std::uint8_t type;
    std::vector<std::pair<std::uint64_t, Cells>> lines;  // at tick T, draw and let go
    std::vector<std::pair<std::uint64_t, Cells>> holds;  // at tick T, touch and keep holding
    std::vector<std::pair<std::uint64_t, std::pair<int, int>>> releases;
    std::function<bool(const World&)> shows;
    std::int32_t seconds = 0;  // the level's time limit
};

// Whether the world's events hold the name (after the first event named after, if given).
std::function<bool(const World&)> Saw(std::string name, std::string after = "") {
    return [name, after](const World& world) {
        bool looking = after.empty();
        for (const WorldEvent& e : world.events) {
            if (looking && e.name == name) return true;
            looking |= e.name == after;
        }
        return false;
    };
}

TEST(SettleShortcut, MatchesTheFullSettleOnTrickyBoards) {
    const std::vector<std::string> fallIntoRun = {"#######", "#######", "#######", "#######", "#######",
                                                  "#######", "##1####", "##4####", "1144###"};
    // A 1 falls into (2,8), next to a line of 1s that may be held.
    const std::vector<std::string> cutBack = {"#######", "#######", "#######", "#######", "#######",
                                              "#######", "##1####", "##44###", "1141###"};
    const std::vector<Board> boards = {
        {"a board with no glorbits",
         {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "#######", "#######"},
         kNormal,
         {{5, {{0, 8}}}},
         {},
         {},
         [](const World& world) { return world.pieces.empty() && world.tick > 0; }},
        {"a glorbit falls into a run", fallIntoRun, kNormal, {{60, {{2, 7}, {2, 8}, {3, 8}}}}, {}, {}, Saw("run")},
        {"a run clears under glass", fallIntoRun, kShield, {{400, {{2, 7}, {2, 8}, {3, 8}}}}, {}, {}, Saw("run")},
        {"a run clears rocks",
         {"#######", "#######", "#######", "#######", "#######", "#######", "##1####", "##4####", "aa44###"},
         kNormal,
         {{60, {{2, 7}, {2, 8}, {3, 8}}}},
         {},
         {},
         Saw("rock")},
        {"a bomb falls to the bottom",
         {"#######", "#######", "#######", "#######", "#######", "#######", "##B####", "##4####", "1144###"},
         kNormal,
         {{60, {{2, 7}, {2, 8}, {3, 8}}}},
         {},
         {},
         Saw("fall")},
        {"a touched bomb clears the board",
         {"#######", "#######", "#######", "#######", "#######", "#######", "##B####", "##4####", "1144###"},
         kNormal,
         {{60, {{2, 6}}}},
         {},
         {},
         Saw("bomb")},
        {"a held line keeps a run from clearing until it is let go",
         fallIntoRun,
         kNormal,
         {{60, {{2, 7}, {2, 8}, {3, 8}}}},
         {{70, {{0, 8}, {1, 8}}}},
         {{140, {1, 8}}},
         Saw("run", "beep")},
        {"a swap forms a run beside glorbits at rest",
         {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "#######", "1121###"},
         kNormal,
         {{40, {{2, 8}, {3, 8}}}},
         {},
         {},
         Saw("run", "swap")},
        {"a line cut back lets a run clear",
         cutBack,
         kNormal,
         {{60, {{3, 7}, {2, 7}, {2, 8}}}},
         {{70, {{0, 8}, {1, 8}}}, {100, {{0, 8}}}},
         {{130, {0, 8}}},
         Saw("run", "unpick")},
        {"a level decided while a line is held lets its run clear",
         fallIntoRun,
         kNormal,
         {{60, {{2, 7}, {2, 8}, {3, 8}}}},
         {{70, {{0, 8}, {1, 8}}}},
         {},
         Saw("run", "decided"),
         4},
        {"a blast marks the rest of its row",
         {"#######", "#######", "#######", "#######", "#######", "5656565", "3434343", "1212121", "2121212"},
         kNormal,
         {{80, {{0, 7}, {1, 8}, {2, 7}, {3, 8}, {4, 7}, {5, 8}, {6, 7}}}},
         {},
         {},
         Saw("blast")},
        {"glorbits slide sideways into a hole",
         {"#######", "#######", "#######", "#######", "#######", "#######", "2131415", "1516121", "3452616"},
         kNormal,
         {{60, {{0, 7}, {1, 6}, {2, 7}}}},
         {},
         {},
         // Nothing falls into (0,6) or (1,6): only a slide fills them.
         [](const World& world) { return world.CellAt(0, 6).content > 0 || world.CellAt(1, 6).content > 0; }},
        // Glass: it waits some 180 ticks after a glorbit comes to rest, then grows back over it
        // in some 50 more, and melts at once when the glorbit moves or is drawn through.
        {"glass grows back over glorbits at rest", fallIntoRun, kShield, {}, {}, {}, [](const World& world) {
             return std::all_of(world.pieces.begin(), world.pieces.end(),
                                [](const Piece& p) { return p.glassLevel == 256; });
         }},
        {"a run clears under glass still waiting to grow",
         fallIntoRun,
         kShield,
         {{100, {{2, 7}, {2, 8}, {3, 8}}}},
         {},
         {},
         Saw("run")},
        {"glorbits slide under grown glass, which melts as they go",
         {"#######", "#######", "#######", "#######", "#######", "#######", "2131415", "1516121", "3452616"},
         kShield,
         {{280, {{0, 7}, {1, 6}, {2, 7}}}},
         {},
         {},
         [](const World& world) { return world.CellAt(0, 6).content > 0 || world.CellAt(1, 6).content > 0; }},
        {"a swap under glass waiting to grow forms a run",
         {"#######", "#######", "#######", "#######", "#######", "#######", "#######", "#######", "1121###"},
         kShield,
         {{100, {{2, 8}, {3, 8}}}},
         {},
         {},
         Saw("run", "swap")},
        {"a line held under grown glass melts it, and letting go grows it back",
         fallIntoRun,
         kShield,
         {},
         {{260, {{0, 8}, {1, 8}}}},
         {{280, {1, 8}}},
         [](const World& world) {
             const Piece* held = world.FindPiece(world.CellAt(0, 8).piece);
             return held && held->glassLevel > 0 && held->glassLevel < 256;
         }},
        {"a tower falls into the cell an explosion leaves",
         {"#######", "#######", "#######", "#######", "#######", "##5####", "##4####", "##2####", "2232###"},
         kNormal,
         {{60, {{0, 8}, {1, 8}, {2, 7}}}},
         {},
         {},
         [](const World& world) { return Saw("fall", "line")(world) && world.CellAt(2, 5).content == 0; }},
        {"logic taps turn glorbits",
         {"#######", "#######", "#######", "#######", "#######", "#######", "2323###", "3232###", "2323###"},
         kLogic,
         {{40, {{1, 7}}}, {50, {{0, 8}}}, {60, {{3, 6}}}},
         {},
         {},
         Saw("logic")},
    };
    for (const Board& board : boards) {
        Level level = MakeLevel(board.rows);
        level.type = board.type;
        level.seconds = board.seconds;
        SideBySide play(level, 5);
        for (int t = 0; t < 500 && !play.Over(); ++t) {
            const std::uint64_t next = play.worlds[0].tick + 1;
            for (const auto& [at, line] : board.lines)
                if (at == next) {
                    for (auto [x, y] : line) play.Touch(x, y);
                    play.Release(line.back().first, line.back().second);
                }
            for (const auto& [at, line] : board.holds)
                if (at == next)
                    for (auto [x, y] : line) play.Touch(x, y);
            for (const auto& [at, cell] : board.releases)
                if (at == next) play.Release(cell.first, cell.second);
            ASSERT_EQ(play.Tick(true), 0u) << board.name << " tick " << next;
        }
        EXPECT_TRUE(board.shows(play.worlds[1])) << board.name;
    }
}

// Two glorbits side by side beside a hole: the one nearer the hole slides first, and the one
// behind it slides into the cell it left on the same tick, as the full settle has it.
TEST(SettleShortcut, AGlorbitSlidesIntoTheCellItsNeighbourLeftOnTheSameTick) {
    const Level level = MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#######",
                                   "##.####", "12.####"});
    SideBySide play(level, 5);
    const auto sliding = [](const World& world) {
        int n = 0;
        for (const Piece& p : world.pieces) n += p.sliding ? 1 : 0;
        return n;
    };
    for (int t = 0; t < 100 && sliding(play.worlds[1]) == 0; ++t) ASSERT_EQ(play.Tick(true), 0u) << "tick " << t + 1;
    EXPECT_EQ(sliding(play.worlds[0]), 2);
    EXPECT_EQ(sliding(play.worlds[1]), 2);
    EXPECT_EQ(play.worlds[1].CellAt(0, 8).content, 0);
}

// Three colours, so that the refill forms runs of its own: plain, and under glass, left alone
// (the glass of the glorbits that come to rest grows back) and played at random (grown glass
// melts as lines clear and glorbits fall and slide, and glorbits clear under it).
TEST(SettleShortcut, RefillThatFormsRunsMatchesTheFullSettle) {
    const std::vector<std::tuple<const char*, std::uint8_t, bool>> cases = {
        {"plain", kNormal, false},
        {"under glass", kShield, false},
        {"under glass, played", kShield, true},
    };
    for (const auto& [name, type, played] : cases) {
        Level level = MakeLevel({".......", ".......", ".......", ".......", ".......", ".......", ".......",
                                 ".......", "......."});
        level.type = type;
        level.rudarera = {0, 0, 0, -1, -1, -1};
        SideBySide play(level, 9);
        RandomPlayer player(9);
        bool grown = false;
        for (int t = 0; t < 600; ++t) {
            if (played) play.Play(player);
            ASSERT_EQ(play.Tick(true), 0u) << name << " tick " << t + 1;
            for (const Piece& p : play.worlds[1].pieces) grown |= p.glassLevel == 256;
        }
        EXPECT_TRUE(Saw("run")(play.worlds[1])) << name;
        EXPECT_EQ(grown, type == kShield) << name;
    }
}

// A world copied mid-game (a rewind snapshot) and one read back from its saved form go on
// exactly as the full settle does; so does a saved world whose ids or cells don't add up.
// A saved explosion may be of any length: the settle that leaves explosions alone until their
// last tick ends each on the same tick as the full settle, the glorbit above then falling.
TEST(SettleShortcut, ExplosionsOfAnyLengthFromASaveEndOnTheirTick) {
    const Level level = MakeLevel(kZigzag);
    const World start = Started(level);
    for (const std::int32_t ticks : {1, 2, 19, 20, 31, 32, 33, 100}) {
        vesk::json::Value saved = start.ToJson();
        std::int32_t id = 0;
        for (vesk::json::Member& member : saved.Members())
            if (member.key == "pieces")
                for (vesk::json::Value& piece : member.value.Elements())
                    if (piece[2].AsNumber() == 0 && piece[3].AsNumber() == 8) {  // under (0,7) and (0,6)
                        piece.Elements()[9] = vesk::json::Value(ticks);
                        id = std::int32_t(piece[0].AsNumber());
                    }
        ASSERT_NE(id, 0);
        World loaded;
        std::string why;
        ASSERT_TRUE(World::FromJson(loaded, saved, why)) << why;
        SideBySide play(level, 1);
        play.worlds = {loaded, loaded};
        play.worlds[0].restless.always = true;
        for (std::int32_t t = 1; t <= ticks + 40; ++t) {
            ASSERT_EQ(play.Tick(true), 0u) << ticks << " tick " << t;
            EXPECT_EQ(play.worlds[1].FindPiece(id) != nullptr, t < ticks) << ticks << " tick " << t;
        }
        EXPECT_EQ(play.worlds[1].CellAt(0, 8).content, 1) << ticks;  // the 1 from (0,7) fell into it
    }
}

TEST(SettleShortcut, CopiedAndLoadedWorldsMatchTheFullSettle) {
    const Level& level = PackLevels().at(40);
    SideBySide play(level, 3);
    RandomPlayer player(3);
    for (int t = 0; t < 150; ++t) {
        play.Play(player);
        ASSERT_EQ(play.Tick(false), 0u);
    }
    const World snapshot = play.worlds[1];
    const vesk::json::Value saved = play.worlds[1].ToJson();
    World loaded;
    std::string why;
    ASSERT_TRUE(World::FromJson(loaded, saved, why)) << why;
    play.worlds.push_back(snapshot);
    play.worlds.push_back(loaded);
    for (int t = 0; t < 400 && !play.Over(); ++t) {
        play.Play(player);
        ASSERT_EQ(play.Tick(false), 0u) << "tick " << play.worlds[0].tick;
    }
}

vesk::json::Value& MemberOf(vesk::json::Value& object, const char* key) {
    for (vesk::json::Member& m : object.Members())
        if (m.key == key) return m.value;
    return object.Set(key, vesk::json::Value());
}

// The saved glorbit that sits at (x, y), as its list of numbers (the id first).
vesk::json::List<vesk::json::Value>& SavedPieceAt(vesk::json::Value& json, int x, int y) {
    vesk::json::List<vesk::json::Value>& pieces = MemberOf(json, "pieces").Elements();
    for (vesk::json::Value& p : pieces)
        if (p[2].AsNumber() == x && p[3].AsNumber() == y) return p.Elements();
    ADD_FAILURE() << "no glorbit at " << x << "," << y;
    return pieces.front().Elements();
}

TEST(SettleShortcut, LoadedWorldsWhoseIdsDoNotAddUpMatchTheFullSettle) {
    // At rest: (0,8) holds a 2, (3,8) and (4,8) hold 1s, (5,8) a 5, and (0,7) a 4.
    const Level level =
        MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#######", "4######", "2631154"});
    const vesk::json::Value saved = Started(level).ToJson();
    // Damaged alike: (5,8) turns 1, its glorbit and the one at (0,8) are in the line, and the
    // line names the one at (0,8). While the cell of (5,8) names that one, the run of 1s from
    // (3,8) is held back; letting the line go frees it, though the glorbit let go sits far away.
    const auto damaged = [&](bool sharedId) {
        vesk::json::Value json = saved;
        vesk::json::List<vesk::json::Value>& held = SavedPieceAt(json, 0, 8);
        vesk::json::List<vesk::json::Value>& far = SavedPieceAt(json, 5, 8);
        far[1] = 1;
        for (auto* p : {&held, &far}) (*p)[8] = (*p)[8].AsNumber() + 4;
        if (sharedId) far[0] = held[0];
        vesk::json::List<vesk::json::Value>& cell = MemberOf(json, "cells").Elements()[8 * kColumns + 5].Elements();
        cell[0] = 1;
        cell[1] = held[0];
        vesk::json::Value line = vesk::json::Value::Array();
        line.Append(held[0]);
        json.Set("line", line);
        return json;
    };
    // A second glorbit, still falling, shares the cell of the one at rest at (4,8).
    vesk::json::Value crowded = saved;
    {
        vesk::json::List<vesk::json::Value>& pieces = MemberOf(crowded, "pieces").Elements();
        vesk::json::List<vesk::json::Value> second = SavedPieceAt(crowded, 4, 8);
        second[0] = crowded["nextId"];
        second[5] = -256;  // drawn a cell above the board
        second[8] = 2;     // falling
        pieces.insert(pieces.begin(), vesk::json::Value::Array());
        for (const vesk::json::Value& n : second) pieces.front().Append(n);
        crowded.Set("nextId", crowded["nextId"].AsNumber() + 1);
    }
    const auto landed = [](const World& world) { return world.pieces.front().py == 8 * 256; };
    const std::vector<std::tuple<const char*, vesk::json::Value, std::function<bool(const World&)>>> cases = {
        {"two glorbits share an id", damaged(true), Saw("run")},
        {"a cell names a glorbit that sits elsewhere", damaged(false), Saw("run")},
        {"two glorbits share a cell", crowded, landed},
    };
    for (const auto& [name, json, shows] : cases) {
        SideBySide play(level, 1);
        std::string why;
        for (World& world : play.worlds) ASSERT_TRUE(World::FromJson(world, json, why)) << name << ": " << why;
        play.worlds[0].restless.always = true;
        for (int t = 0; t < 100; ++t) {
            // A touch lets go of the held line: the glorbit at (0,8) leaves it.
            if (t == 3) play.Touch(0, 7);
            if (t == 4) play.Release(0, 7);
            ASSERT_EQ(play.Tick(true), 0u) << name << " tick " << play.worlds[0].tick;
        }
        EXPECT_TRUE(shows(play.worlds[0])) << name;
    }
}

}  // namespace
}  // namespace qz
