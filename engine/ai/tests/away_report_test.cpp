#include "engine/ai/away_report.h"

#include <gtest/gtest.h>

namespace vesk::app {
namespace {

// The defaults suit tests that don't care who called; an empty client stands for a call that names
// nobody.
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
        // Score is read through the fixture at the moment it is asked for, so a test can change it
        // between Begin and End. Level has no function and must give an empty text instead of
        // being called.
        away.sources = {{"Score", [this] { return std::to_string(score); }}, {"Level", nullptr}};
    }
};

TEST_F(Away, AJournalBeginsOnlyAfterAMinuteIdleAndOnlyOnce) {
    away.Begin(160, 100, "level 3, score 100");  // exactly 60 s: not yet
    EXPECT_FALSE(away.journal.active);
    // 160.5 - 100 is 60.5 s, just past the minute; exactly 60 s above was not enough.
    away.Begin(160.5, 100, "level 3, score 100");
    ASSERT_TRUE(away.journal.active);
    EXPECT_EQ(away.journal.from, "level 3, score 100");
    EXPECT_EQ(away.journal.before, (std::vector<std::string>{"100", ""}));
    score = 200;
    away.Begin(500, 100, "later");  // already active: nothing changes
    EXPECT_EQ(away.journal.from, "level 3, score 100");
    // The values from the first Begin stay, although the score is 200 by now. Otherwise the report
    // would compare with the wrong start.
    EXPECT_EQ(away.journal.before[0], "100");
}

TEST_F(Away, AReportOfChanges) {
    away.Begin(200, 0, "level 3, score 100");
    away.Count(Call(true, true, "info.game"));
    away.Count(Call(true, false, "game.start level=4", ""));
    // A refused call counts among the calls and the refusals, but not as a change, and its line is
    // left out of the report.
    away.Count(Call(false, false, "game.rewind seconds=99"));
    away.Count(Call(true, false, "game.line cells=\"0,8 1,8 2,8\"", "Claude Code"));
    score = 350;
    away.End(210, 209.5, "level 4, score 350");  // the AI was busy half a second ago
    // 210 - 209.5 is 0.5 s since the AI's last call, too short to end; the next End, at 1.5 s,
    // closes the journal.
    EXPECT_TRUE(away.journal.active);
    EXPECT_FALSE(away.shown);
    away.End(211, 209.5, "level 4, score 350");
    EXPECT_FALSE(away.journal.active);
    ASSERT_TRUE(away.shown);
    // The values after are taken when the journal closes, so the 350 set just before is in them.
    EXPECT_EQ(away.report.after, (std::vector<std::string>{"350", ""}));
    EXPECT_EQ(away.report.lines, (std::vector<std::string>{"game.start level=4", "game.line cells=\"0,8 1,8 2,8\""}));
    // Four calls: one only read, one was refused, two changed something. The client named is that
    // of the latest call, not the first.
    EXPECT_EQ(away.Summary("the game"),
              "Claude Code looked after the game from level 3, score 100 to level 4, score 350 and made 2 changes (4 calls, 1 refused).");
}

TEST_F(Away, NoChangesNoReport) {
    struct Case {
        std::vector<mcp::CallInfo> calls;
    };
    // No calls at all, calls that only read, and calls that were refused: none of these is a
    // change worth a report.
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
        // The journal is closed even when there is nothing to show, so the next absence can begin
        // a new one.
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
    // 75 changes with room for 60 lines drop the oldest 15, x=0 to x=14. The totals still include
    // them, and the read-only call makes 76 calls.
    EXPECT_EQ(away.report.lines.front(), "game.touch x=15");
    EXPECT_EQ(away.report.lines.back(), "game.touch x=74");
    // Counting outside a journal does nothing.
    away.Count(Call(true, false, "game.start"));
    // End leaves the journal empty, so a late call neither counts nor alters the finished report.
    EXPECT_EQ(away.journal.calls, 0);
}

}  // namespace
}  // namespace vesk::app

#include <imgui.h>
#include <imgui_internal.h>

namespace vesk::app {
namespace {

// Writes down what the window draws, and presses the button it is told to.
class RecordingUi : public ReportUi {
public:
    std::vector<std::string> drawn;
    std::string press;
    bool closeBox = false;  // the player closes the window

    bool Begin(const char* title, float width, bool* open) override {
        drawn.push_back(std::string("window ") + title + " " + std::to_string(int(width)));
        // Clears the caller's flag as ImGui does when a window's close box is clicked, yet the
        // window is still drawn this time.
        if (closeBox) *open = false;
        return true;
    }
    void End() override { drawn.push_back("end"); }
    void WrappedText(const std::string& text) override { drawn.push_back("wrapped " + text); }
    void Table(const char* id, const std::vector<std::vector<std::string>>& rows) override {
        std::string t = std::string("table ") + id;
        for (const auto& row : rows) {
            // The whole table becomes one entry, with a bar before each row and after each cell,
            // so one string comparison covers headings and values.
            t += " |";
            for (const auto& cell : row) t += " " + cell + " |";
        }
        drawn.push_back(t);
    }
    bool TreeNode(const char* label) override {
        drawn.push_back(std::string("tree ") + label);
        // Acts as an opened node, so the lines inside are drawn and a matching pop is expected.
        return true;
    }
    void Text(const std::string& text) override { drawn.push_back("text " + text); }
    void TreePop() override { drawn.push_back("pop"); }
    void Spacing() override { drawn.push_back("spacing"); }
    bool Button(const char* label, bool enabled, const std::string& tooltip, bool sameLine) override {
        drawn.push_back(std::string("button ") + label + (enabled ? "" : " (disabled)") + (tooltip.empty() ? "" : " [" + tooltip + "]") +
                        (sameLine ? " same line" : ""));
        // Reports a press even for a disabled button, which ImGui would not do. The window
        // therefore has to check for itself that undoing is allowed.
        return press == label;
    }
};

class AwayWindow : public Away {
protected:
    RecordingUi ui;
    int undos = 0, opened = 0;
    bool undoable = true;
    // In order: whether undoing is possible, the undo itself, its tooltip, and opening the AI
    // access window. They read the fixture when called, so a test can change undoable between
    // draws.
    AwayReport::Hooks hooks{[this] { return undoable; }, [this] { ++undos; }, "Takes back what it changed.", [this] { ++opened; }};

    void SetUp() override {
        // The sources have to be set before Begin, which takes the values from before. The
        // finished journal then leaves a report on show for every test of this fixture.
        Away::SetUp();
        away.Begin(100, 0, "level 3, score 100");
        away.Count(Call(true, false, "game.start level=4"));
        score = 350;
        away.End(200, 100, "level 4, score 350");
    }
};

TEST_F(AwayWindow, WhatItShows) {
    away.DrawWith(ui, "the game", hooks, 1.5f);
    // The width is 560 times the scale, so 840 at 1.5. Level's row is drawn with both values
    // empty.
    EXPECT_EQ(ui.drawn, (std::vector<std::string>{
                            "window While you were away 840",
                            "wrapped Claude looked after the game from level 3, score 100 to level 4, score 350 and made 1 changes (1 calls, 0 refused).",
                            "table away |  | Before | Now | | Score | 100 | 350 | | Level |  |  |",
                            "tree What it did",
                            "text game.start level=4",
                            "pop",
                            "spacing",
                            "button Keep it",
                            "button Undo its building and hiring [Takes back what it changed.] same line",
                            "button AI access... same line",
                            "end",
                        }));
    // Without sources the table is left out; with nothing to undo the button is disabled, tooltip and all.
    away.sources.clear();
    undoable = false;
    ui.drawn.clear();
    away.DrawWith(ui, "the game", hooks, 1);
    EXPECT_EQ(ui.drawn[2], "tree What it did");
    // With the table gone each later entry moves up by one, so the undo button is at index 7
    // instead of 8.
    EXPECT_EQ(ui.drawn[7], "button Undo its building and hiring (disabled) [Takes back what it changed.] same line");
}

TEST_F(AwayWindow, ButtonsAndClosing) {
    struct Case {
        const char* press;
        bool undoable;
        int undos, opened;
        bool shownAfter;
    };
    const Case cases[] = {
        {"", true, 0, 0, true},
        {"Keep it", true, 0, 0, false},
        {"Undo its building and hiring", true, 1, 0, false},
        {"Undo its building and hiring", false, 0, 0, true},  // a disabled button does nothing
        {"AI access...", true, 0, 1, false},
    };
    for (const Case& c : cases) {
        // Most presses hide the window, so it is shown again and the counters are cleared for each
        // case.
        away.shown = true;
        undos = opened = 0;
        undoable = c.undoable;
        ui.press = c.press;
        away.DrawWith(ui, "the game", hooks, 1);
        EXPECT_EQ(undos, c.undos) << c.press;
        EXPECT_EQ(opened, c.opened) << c.press;
        EXPECT_EQ(away.shown, c.shownAfter) << c.press;
    }
    // The close box hides it too, and nothing is drawn while hidden.
    away.shown = true;
    ui.press.clear();
    ui.closeBox = true;
    away.DrawWith(ui, "the game", hooks, 1);
    EXPECT_FALSE(away.shown);
    ui.drawn.clear();
    away.DrawWith(ui, "the game", hooks, 1);
    EXPECT_TRUE(ui.drawn.empty());
}

// The interface library's window, in frames built without a screen.
TEST_F(AwayWindow, DrawnWithTheInterfaceLibrary) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No settings file is read or written, so a stored position can't move the window.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 800);
    unsigned char* pixels;
    int width, height;
    // Without a renderer nothing else builds the font texture, and ImGui needs the fonts ready
    // before a frame starts.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // ImGui measures a window's contents in one frame and uses the size in the next, so the window
    // is looked at after a few.
    for (int frame = 0; frame < 3; ++frame) {
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        away.Draw("the game", hooks, 1);
        ImGui::Render();
    }
    const ImGuiWindow* window = ImGui::FindWindowByName("While you were away");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Size.x, 560);
    // Centred across the 1280 wide screen at 640, and 40% of the way down its 800 height at 320.
    // The tolerance of 1 leaves room for rounding to whole pixels.
    EXPECT_NEAR(window->Pos.x + window->Size.x / 2, 640, 1);
    EXPECT_NEAR(window->Pos.y + window->Size.y / 2, 320, 1);
    EXPECT_TRUE(away.shown);
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vesk::app
