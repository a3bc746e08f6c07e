/*
 * Builds levels from small text drawings, spoils a member or two and looks for the fault text the
 * level checks should give. GoodLevel is the faultless base, and LogicLevel strips it down to a
 * puzzle board. Cases pairs such levels with a part of the expected fault, and one test runs
 * CheckLevel over the whole table. The other tests cover CheckLevels on several levels at once,
 * FillableCells by itself, and the pack in the source tree, which must read, have no faults and
 * match the engine's own JSON text byte for byte.
 */
#include "game/core/level_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/foundation/json.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using fixture::MakeShape;

// Nine rows of seven characters. A '.' is a cell that starts empty, '#' a hole, a digit a glorbit
// of that colour, 'B' a bomb and 'r' a rock with no glorbit on it.
const std::vector<std::string> kOpen = {".......", ".......", ".......", ".......", ".......",
                                        ".......", ".......", ".......", "......."};

// A normal level that passes every check: five colours refill it and it asks for a score.
Level GoodLevel(const std::vector<std::string>& rows = kOpen) {
    Level level;
    level.number = 7;
    level.id = "level007";
    level.score = 1000;
    level.moves = 20;
    // An entry of -1 keeps its colour out of the refill; 0 lets it refill without asking for any
    // to be collected.
    level.rudarera = {0, 0, 0, 0, 0, -1};
    // The scores rise and the last lies above the target of 1000, so a bare win doesn't earn three
    // stars. Cases that change score or stars have to keep both in mind.
    level.stars = {1000, 1100, 1300};
    level.cells = MakeShape(rows);
    return level;
}

// A logic board is neither refilled nor played for points, so what GoodLevel sets for that is
// cleared again; leaving it in would add faults of its own to each logic case.
Level LogicLevel(const std::vector<std::string>& rows, std::uint8_t type = kLogic) {
    Level level = GoodLevel(rows);
    level.type = type;
    level.score = 0;
    level.rudarera.fill(-1);
    level.stars = {0, 0, 0};
    // Zero means no limit here: the same board that needs two taps passes with 0 and fails with 1.
    level.moves = 0;
    return level;
}

// A part of one fault is enough, so a level may have further faults and the expected text may
// leave out a prefix such as the level's number.
bool Mentions(const std::vector<std::string>& faults, const std::string& text) {
    for (const std::string& f : faults)
        if (f.find(text) != std::string::npos) return true;
    return false;
}

// No faults give an empty string, which the pack test compares against.
std::string Joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += f + "; ";
    return out;
}

struct Case {
    const char* name;
    Level level;
    const char* fault;  // a part of the expected fault; empty: no fault at all
};

// Each push_back copies the level, so a block can go on changing its own for a second case without
// touching the first.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"a good level", GoodLevel(), ""});
    {
        Level l = GoodLevel();
        l.score = 0;
        l.stars = {100, 200, 300};
        cases.push_back({"no target at all", l, "it has no target, so it is won at its first settle"});
    }
    {
        Level l = GoodLevel();
        l.rudarera.fill(-1);
        cases.push_back({"no colour refills", l, "it refills nothing"});
    }
    {
        Level l = GoodLevel();
        l.rudarera = {0, 0, -1, -1, -1, -1};
        cases.push_back({"two colours refill", l, "only 2 colours refill it"});
    }
    {
        // Fault texts name the column, then the row, both from 0: the fourth character of the last
        // row is 3,8.
        Level l = GoodLevel({".......", ".......", ".......", ".......", ".......", ".......", ".......",
                             ".......", "...B..."});
        cases.push_back({"a bomb already at the bottom", l, "the bomb at 3,8 doesn't stand on glorbits"});
    }
    {
        // Under the bomb in row 5 come a 1, an empty cell and a 2. The gap in row 7 is enough for
        // the fault, though the bottom cell is filled.
        Level l = GoodLevel({".......", ".......", ".......", ".......", ".......", "...B...", "...1...",
                             ".......", "...2..."});
        cases.push_back({"a bomb over an empty cell", l, "the bomb at 3,5 doesn't stand on glorbits"});
    }
    {
        Level l = GoodLevel({".......", ".......", ".......", ".......", ".......", "...B...", "...1...",
                             "...2...", "...1..."});
        // Without a score or a colour to collect the bomb is the only target left, so this would
        // get the "no target" fault if bombs didn't count.
        l.score = 0;
        cases.push_back({"a bomb on glorbits down to the bottom is a target", l, ""});
    }
    {
        // The cell at 3,3 has holes above it, on both sides and on both upper diagonals. The open
        // cells below don't help, since glorbits don't rise.
        Level l = GoodLevel({".......", ".......", "..###..", "..#.#..", ".......", ".......", ".......",
                             ".......", "......."});
        cases.push_back({"a cell walled in under a hole", l, "the cell at 3,3 can never hold a glorbit"});
    }
    {
        // The same walls around a rock; the fault then speaks of the rock instead of the cell.
        Level l = GoodLevel({".......", ".......", "..###..", "..#r#..", ".......", ".......", ".......",
                             ".......", "......."});
        cases.push_back({"a rock walled in", l, "the rock at 3,3 can never hold a glorbit"});
    }
    {
        // Columns 0 and 6 start below the top row and never refill: glorbits slide in.
        Level l = GoodLevel({"#.....#", "#.....#", ".......", ".......", ".......", ".......", ".......",
                             ".......", "......."});
        cases.push_back({"cells filled by sliding", l, ""});
    }
    {
        // Nothing slides out of the top row, so a cell beside it under a hole stays empty.
        Level l = GoodLevel({"......#", "......#", "......#", "......#", "......#", "......#", "......#",
                             "......#", "......."});
        cases.push_back({"a cell reached from the side", l, ""});
    }
    {
        Level l = GoodLevel();
        // Cells are indexed row first, so [4][2] is the place the fault calls 2,4.
        l.cells[4][2].hint = true;
        cases.push_back({"a hint on an empty cell", l, "the hint at 2,4 is on an empty cell"});
    }
    {
        Level l = GoodLevel();
        l.cells[8][1].piece = 3;
        l.cells[8][1].locked = true;
        cases.push_back({"a lock without a hint", l, "its locks do nothing without a hinted glorbit"});
        // The locked glorbit from the case before is still in place; adding a hinted one is all
        // that makes its lock useful.
        l.cells[8][2].piece = 4;
        l.cells[8][2].hint = true;
        cases.push_back({"a lock beside a hint", l, ""});
    }
    {
        Level l = GoodLevel();
        // Asking for ten of the first colour is reckoned to pay about 400, so a target of 400
        // passes and 1000 is out of reach.
        l.rudarera = {10, 0, 0, 0, 0, -1};
        l.score = 400;
        cases.push_back({"a score that collecting pays", l, ""});
        l.score = 1000;
        cases.push_back({"a score beyond what collecting pays", l,
                         "its target score is more than collecting its glorbits pays (about 400)"});
    }
    {
        Level l = GoodLevel();
        l.stars = {1000, 1300, 1200};
        cases.push_back({"stars that fall", l, "its star scores don't rise"});
    }
    {
        Level l = GoodLevel();
        // The third star needs 1000, which is also the target score, so no win can fall short of
        // it.
        l.stars = {500, 800, 1000};
        cases.push_back({"three stars for any win", l, "every win earns three stars"});
    }
    // Solved by tapping (2,3) and (4,5): each tap moves its whole row and column.
    const std::vector<std::string> square = {"#######", "#######", "#######", "##223##", "##232##",
                                             "##322##", "#######", "#######", "#######"};
    // The tap on (2,3) turns 223/232/322 into 332/332/222, and the tap on (4,5) turns that into
    // 333 on all three rows. Each tap swaps 2 and 3 along its row and column.
    cases.push_back({"a logic board", LogicLevel(square), ""});
    cases.push_back({"a solved logic board",
                     LogicLevel({"#######", "#######", "#######", "##333##", "##333##", "##333##", "#######",
                                 "#######", "#######"}),
                     "the logic board starts solved"});
    cases.push_back({"an empty cell on a logic board",
                     LogicLevel({"#######", "#######", "#######", "##2.2##", "##333##", "##323##", "#######",
                                 "#######", "#######"}),
                     "the cell at 3,3 of a logic board starts empty"});
    // A plain logic board cycles through 2 and 3, so the 4 could never be brought in line; the
    // next case gives the same rows to a kLogic4 board, where 4 belongs to the cycle.
    cases.push_back({"a colour outside the cycle",
                     LogicLevel({"#######", "#######", "#######", "##242##", "##333##", "##323##", "#######",
                                 "#######", "#######"}),
                     "the glorbit at 3,3 has a colour outside the board's cycle"});
    {
        Level l = LogicLevel({"#######", "#######", "#######", "##242##", "##333##", "##323##", "#######",
                              "#######", "#######"},
                             kLogic4);
        cases.push_back({"four colours on a logic4 board", l, ""});
    }
    {
        Level l = LogicLevel(square);
        l.moves = 1;
        cases.push_back({"too few moves for a logic board", l, "the logic board needs 2 taps but allows 1"});
    }
    {
        Level l = LogicLevel(square);
        l.score = 500;
        cases.push_back({"a target score on a logic board", l, "no use for a target score"});
    }
    {
        Level l = LogicLevel(square);
        // A solved board without a target scores 0, so only the first star can be had.
        l.stars = {0, 100, 200};
        cases.push_back({"logic stars out of reach", l, "its stars ask for more than a solved board scores (0)"});
    }
    return cases;
}

TEST(LevelChecks, FindTheFaultsOfEachCase) {
    for (const Case& c : Cases()) {
        const std::vector<std::string> faults = CheckLevel(c.level);
        // An empty text is the strict case, allowing no fault whatever; the others only ask that
        // theirs is among those found. The name in the message tells which case failed, as they
        // share these lines.
        if (std::string(c.fault).empty())
            EXPECT_TRUE(faults.empty()) << c.name << ": " << Joined(faults);
        else
            EXPECT_TRUE(Mentions(faults, c.fault)) << c.name << ": " << Joined(faults);
    }
}

TEST(LevelChecks, PackFaultsNameTheLevelAndRepeatedIds) {
    Level a = GoodLevel();
    Level b = GoodLevel();
    // Both levels keep the id level007 from GoodLevel; only the number differs. The repeat is
    // reported at the later level and names the earlier one.
    b.number = 8;
    b.rudarera.fill(-1);
    const std::vector<std::string> faults = CheckLevels({a, b});
    EXPECT_TRUE(Mentions(faults, "level 8: it refills nothing")) << Joined(faults);
    EXPECT_TRUE(Mentions(faults, "level 8: its id level007 is also level 7's")) << Joined(faults);
}

TEST(LevelChecks, FillableCellsFollowRefillFallsAndSlides) {
    // Column 3 starts below a hole, so the refill never reaches (3,1): glorbits slide in
    // from the columns beside it. Below a whole row of holes nothing ever arrives.
    Level level = GoodLevel({"...#...", ".......", "#######", ".......", ".......", ".......", ".......",
                             ".......", "......."});
    // The result is indexed row first, so (3,1) is fill[1][3].
    const auto fill = FillableCells(level);
    EXPECT_TRUE(fill[1][3]) << "slides in from column 2 in row 1";
    EXPECT_FALSE(fill[3][0]) << "nothing reaches below a full row of holes";
    EXPECT_FALSE(fill[2][0]) << "no cell";
    // Row 8 is cut off by the holes in row 2, so only the glorbit placed here can make its cell
    // count. The result above was taken before this change, hence the second call.
    level.cells[8][0].piece = 2;
    EXPECT_TRUE(FillableCells(level)[8][0]) << "a starting glorbit holds its cell";
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line endings as they are, which the exact comparison with the engine's
    // text needs. A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LevelPack, TheShippedPackReadsWithoutFaultsInTheEnginesLayout) {
    const std::string text = ReadFile(std::string(VESK_SOURCE_DIR) + "/data/levels/original.json");
    vesk::json::Value pack;
    ASSERT_TRUE(vesk::json::Parse(text, pack).ok);
    // The generator writes the layout the engine's writer gives, so the engine can
    // rewrite the pack without a change.
    EXPECT_EQ(vesk::json::ToText(pack, 2), text);
    std::vector<Level> levels;
    std::string why;
    ASSERT_TRUE(ReadLevelPack(levels, pack, why)) << why;
    ASSERT_EQ(levels.size(), 234u);
    EXPECT_EQ(Joined(CheckLevels(levels)), "");
    // Indexed by level type, 0 to 3; each type must occur in the pack at least once.
    int types[4] = {};
    for (const Level& level : levels) ++types[level.type];
    for (int type = 0; type < 4; ++type) EXPECT_GT(types[type], 0) << LevelTypeName(std::uint8_t(type));
    EXPECT_EQ(levels[0].type, kNormal) << "the first level plays by swaps";
}

}  // namespace
}  // namespace qz
