#include "engine/ai/away_report.h"

#include <gtest/gtest.h>

namespace vesk::app {
namespace {

mcp::CallInfo Call(bool ok, bool readOnly, std::string line, std::string client = "Claude") {
    mcp::CallInfo info;
    info.ok = ok;
    info.readOnly = readOnly;
    info.line = std::move(line);
    info.client = std::move(client);
    return info;
}

class Away : public ::testing::Test {
protected:
    AwayReport away;
    int score = 100;

    void SetUp() override {
        away.sources = {{"Score", [this] { return std::to_string(score); }}, {"Level", nullptr}};
    }
};

TEST_F(Away, AJournalBeginsOnlyAfterAMinuteIdleAndOnlyOnce) {
    away.Begin(160, 100, "level 3, score 100");  // exactly 60 s: not yet
    EXPECT_FALSE(away.journal.active);
    away.Begin(160.5, 100, "level 3, score 100");
    ASSERT_TRUE(away.journal.active);
    EXPECT_EQ(away.journal.from, "level 3, score 100");
    EXPECT_EQ(away.journal.before, (std::vector<std::string>{"100", ""}));
    score = 200;
    away.Begin(500, 100, "later");  // already active: nothing changes
    EXPECT_EQ(away.journal.from, "level 3, score 100");
    EXPECT_EQ(away.journal.before[0], "100");
}

TEST_F(Away, AReportOfChanges) {
    away.Begin(200, 0, "level 3, score 100");
    away.Count(Call(true, true, "info.game"));
    away.Count(Call(true, false, "game.start level=4", ""));
    away.Count(Call(false, false, "game.rewind seconds=99"));
    away.Count(Call(true, false, "game.line cells=\"0,8 1,8 2,8\"", "Claude Code"));
    score = 350;
    away.End(210, 209.5, "level 4, score 350");  // the AI was busy half a second ago
    EXPECT_TRUE(away.journal.active);
    EXPECT_FALSE(away.shown);
    away.End(211, 209.5, "level 4, score 350");
    EXPECT_FALSE(away.journal.active);
    ASSERT_TRUE(away.shown);
    EXPECT_EQ(away.report.after, (std::vector<std::string>{"350", ""}));
    EXPECT_EQ(away.report.lines, (std::vector<std::string>{"game.start level=4", "game.line cells=\"0,8 1,8 2,8\""}));
    EXPECT_EQ(away.Summary("the game"),
              "Claude Code looked after the game from level 3, score 100 to level 4, score 350 and made 2 changes (4 calls, 1 refused).");
}

TEST_F(Away, NoChangesNoReport) {
    struct Case {
        std::vector<mcp::CallInfo> calls;
    };
    const Case cases[] = {
        {{}},
        {{Call(true, true, "info.game"), Call(true, true, "view.picture")}},
        {{Call(false, false, "game.start level=999"), Call(false, true, "info.nothing")}},
    };
    for (const Case& c : cases) {
        AwayReport fresh;
        fresh.Begin(100, 0, "no game");
        for (const mcp::CallInfo& call : c.calls) fresh.Count(call);
        fresh.End(200, 100, "no game");
        EXPECT_FALSE(fresh.shown);
        EXPECT_FALSE(fresh.journal.active);
        EXPECT_EQ(fresh.report.changes, 0);
    }
}

TEST_F(Away, OnlyTheLast60LinesAreKeptButEveryCallCounts) {
    away.Begin(100, 0, "no game");
    for (int i = 0; i < 75; ++i) away.Count(Call(true, false, "game.touch x=" + std::to_string(i)));
    away.Count(Call(true, true, "info.game"));
    away.End(200, 100, "no game");
    EXPECT_EQ(away.report.calls, 76);
    EXPECT_EQ(away.report.changes, 75);
    ASSERT_EQ(away.report.lines.size(), 60u);
    EXPECT_EQ(away.report.lines.front(), "game.touch x=15");
    EXPECT_EQ(away.report.lines.back(), "game.touch x=74");
    // Counting outside a journal does nothing.
    away.Count(Call(true, false, "game.start"));
    EXPECT_EQ(away.journal.calls, 0);
}

}  // namespace
}  // namespace vesk::app
