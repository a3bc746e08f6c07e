// The console's script files and the checks as one types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/files.h"
#include "engine/script/plugins/plugin_folders.h"
#include "engine/script/tools/tests/console_fixture.h"

namespace vesk::app::testing {
namespace {

// Doesn't look at how the read went, so a failed read can only show in the text the caller
// compares.
std::string ReadAll(const std::filesystem::path& path) {
    std::string bytes;
    ReadFile(path, bytes);
    return bytes;
}

using ScriptFiles = ConsoleTest;

TEST_F(ScriptFiles, ANewScriptStartsUntitledAndIsCheckedSoonAfter) {
    EXPECT_EQ(tools.editor->GetText(), "-- new\nprint(1)\n");
    EXPECT_EQ(tools.scriptName, "untitled");
    EXPECT_TRUE(tools.scriptPath.empty());
    tools.TrackEdits();  // the editor shows the starter text: not a change
    EXPECT_FALSE(tools.modified);
    EXPECT_FALSE(tools.apiUse.parsed);
    // The clock is a plain number the test moves, so no test sleeps: 0.3 s passes the
    // quarter-second delay, the next TrackEdits starts the check, and WaitForCheck makes its
    // outcome visible.
    now += 0.3;
    tools.TrackEdits();
    tools.WaitForCheck();
    EXPECT_TRUE(tools.apiUse.parsed);
    EXPECT_TRUE(tools.UsesEngineApiOnly());
}

TEST_F(ScriptFiles, ChecksRunAQuarterSecondAfterTheLastEdit) {
    // The starter text gets its own check out of the way first, so a later finding can only come
    // from the typing.
    tools.TrackEdits();
    now += 1;
    tools.TrackEdits();
    // Typing "local unused = 1": each key pushes the check back.
    tools.editor->SetCursor({2, 0});
    // The clock moves before TrackEdits sees each key, so the delay counts from that call. The 16
    // keys take 1.6 s, far more than a quarter second in all, yet no gap between two keys is
    // longer than 0.1 s and no check may start.
    for (const char c : std::string("local unused = 1")) {
        tools.editor->Type(static_cast<unsigned char>(c));
        now += 0.1;
        tools.TrackEdits();
        tools.WaitForCheck();
    }
    EXPECT_TRUE(tools.modified);
    EXPECT_TRUE(tools.problems.empty());
    now += 0.2;
    tools.TrackEdits();
    tools.WaitForCheck();
    EXPECT_TRUE(tools.problems.empty());  // 0.2 s after the last key: not yet
    // 0.2 + 0.06 = 0.26 s since the last key was seen, just past the 0.25 s delay.
    now += 0.06;
    tools.TrackEdits();
    tools.WaitForCheck();
    ASSERT_EQ(tools.problems.size(), 1u);
    EXPECT_EQ(tools.problems[0].line, 3);
    EXPECT_EQ(tools.problems[0].severity, 1);
}

TEST_F(ScriptFiles, TheFindingsOfATextEditedSinceItsCheckBeganAreNotShown) {
    SetScript("print(1)\n");
    ASSERT_TRUE(tools.problems.empty());
    tools.editor->SetText("local unused = 1\n");
    tools.TrackEdits();
    now += 1;
    tools.TrackEdits();  // handed to the worker
    // Waiting on the checker itself, before WaitForCheck is called, makes the order certain: the
    // finding about "unused" is ready when the next edit makes it stale.
    tools.checker->WaitIdle();  // and checked by it
    tools.editor->SetText("local other = 2\n");
    tools.TrackEdits();  // edited while the worker checks
    tools.WaitForCheck();
    EXPECT_TRUE(tools.problems.empty());
    // The newer text waits out its own delay and gets its own check, so the one finding must name
    // "other".
    now += 1;
    tools.TrackEdits();
    tools.WaitForCheck();
    ASSERT_EQ(tools.problems.size(), 1u);
    EXPECT_NE(tools.problems[0].message.find("other"), std::string::npos) << tools.problems[0].message;
}

TEST_F(ScriptFiles, ASyntaxErrorIsSquiggledAndMarkedAtItsLineAndColumn) {
    SetScript("local a = 1\nif then print(a) end\n");
    ASSERT_FALSE(tools.problems.empty());
    EXPECT_EQ(tools.problems[0].line, 2);
    EXPECT_EQ(tools.problems[0].column, 3);
    EXPECT_EQ(tools.problems[0].severity, 0);
    ASSERT_FALSE(tools.editor->Squiggles().empty());
    const TextEditor::Squiggle& squiggle = tools.editor->Squiggles()[0];
    EXPECT_EQ(squiggle.line, 1);
    EXPECT_EQ(squiggle.start, 3);
    EXPECT_EQ(squiggle.style, TextEditor::SquiggleStyle::Error);
    ASSERT_EQ(tools.editor->LineMarkers().count(1), 1u);
    EXPECT_EQ(tools.editor->LineMarkers().at(1).numberTooltip, tools.problems[0].message);
    // One broken line may give more than one finding, so this compares two answers instead of
    // expecting a count: "1 error" shows exactly when there is a single problem.
    EXPECT_EQ(tools.StatusLine().find("1 error") != std::string::npos, tools.problems.size() == 1);
    // A text that doesn't parse says nothing about the API it uses, and UsesEngineApiOnly answers
    // false for it.
    EXPECT_FALSE(tools.apiUse.parsed);
}

TEST_F(ScriptFiles, AWarningIsSquiggledButNotMarked) {
    SetScript("local unused = 1\n");
    ASSERT_EQ(tools.problems.size(), 1u);
    ASSERT_EQ(tools.editor->Squiggles().size(), 1u);
    EXPECT_EQ(tools.editor->Squiggles()[0].style, TextEditor::SquiggleStyle::Warning);
    // Line markers are kept for errors; a warning shows through its squiggle and in the status
    // line.
    EXPECT_TRUE(tools.editor->LineMarkers().empty());
    EXPECT_EQ(tools.StatusLine(), "Ln 1, Col 1   1 warning");
}

TEST(Squiggles, SpanTheFindingWithinItsLine) {
    struct Case {
        const char* line;
        int column;
        int endColumn;
        int start;
        int end;
    };
    // Columns are byte offsets from 0, with the end left out, while start and end count
    // characters. In the last case each accented letter takes two bytes, so bytes 3 to 5 are the
    // third character: start 2, end 3.
    const Case cases[] = {
        {"", 0, 0, 0, 1},              // an empty line: one character at its start
        {"abc", 7, 9, 0, 3},           // past the end: the whole line
        {"abcdef", 2, 4, 2, 4},        // inside
        {"abcdef", 2, 2, 2, 3},        // at least one character
        {"abcdef", -3, 1, 0, 1},       // a column below 0 counts as 0
        {"abcdef", 4, 20, 4, 6},       // no further than the line's end
        {"\xC3\xA9t\xC3\xA9", 3, 5, 2, 3},  // bytes become characters
    };
    for (const Case& c : cases) {
        script::Diagnostic finding;
        finding.line = 4;
        finding.column = c.column;
        finding.endColumn = c.endColumn;
        const TextEditor::Squiggle squiggle = SquiggleFor(finding, c.line);
        EXPECT_EQ(squiggle.line, 3);
        EXPECT_EQ(squiggle.start, c.start) << c.line << " " << c.column;
        EXPECT_EQ(squiggle.end, c.end) << c.line << " " << c.column;
    }
}

TEST_F(ScriptFiles, SavingAnUntitledScriptProposesItsNameInTheScriptsFolder) {
    struct Case {
        const char* name;
        const char* proposed;
    };
    // The extension is added only to a name without one, so "tool.luau" doesn't become
    // "tool.luau.luau".
    const Case cases[] = {{"untitled", "untitled.luau"}, {"tool.luau", "tool.luau"}};
    for (const Case& c : cases) {
        dialogs.clear();
        // With a path SaveScript would write without asking, so the path is cleared to bring up
        // the dialog in each round.
        tools.scriptPath.clear();
        tools.scriptName = c.name;
        EXPECT_FALSE(tools.SaveScript(false));  // cancelled
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].fileName, c.proposed);
        EXPECT_EQ(dialogs[0].defaultExtension, "luau");
        EXPECT_EQ(dialogs[0].startFolder, ScriptsFolder().string());
        EXPECT_EQ(dialogs[0].filters.at(0), (std::pair<std::string, std::string>("Luau script", "*.luau")));
    }
}

TEST_F(ScriptFiles, SaveWritesOpenReadsAndBothResetTheScriptsState) {
    const std::filesystem::path file = ScriptsFolder() / "saved.luau";
    dialogAnswer = file.string();
    tools.editor->SetText("print('saved')\n");
    tools.TrackEdits();
    // Set by hand, so that the save's reset shows whatever TrackEdits made of the new text.
    tools.modified = true;
    ASSERT_TRUE(tools.SaveScript(false));
    EXPECT_EQ(ReadAll(file), "print('saved')\n");
    EXPECT_EQ(tools.scriptName, "saved.luau");
    EXPECT_FALSE(tools.modified);
    EXPECT_EQ(notices.back(), "Saved saved.luau");

    // Saving again goes to the same file without asking.
    dialogs.clear();
    tools.editor->InsertText("-- more");
    ASSERT_TRUE(tools.SaveScript(false));
    EXPECT_TRUE(dialogs.empty());

    tools.NewScript();
    // NewScript has let go of the file; a breakpoint and an error line are then planted, so the
    // checks below show that opening clears what belonged to the previous script.
    tools.breakpoints = {2};
    tools.errorLine = 3;
    tools.OpenScript(file);
    // Compared with the file instead of a fixed text, because the second save added to it.
    EXPECT_EQ(tools.editor->GetText(), ReadAll(file));
    EXPECT_EQ(tools.scriptPath, file);
    EXPECT_EQ(tools.scriptName, "saved.luau");
    EXPECT_TRUE(tools.breakpoints.empty());
    EXPECT_EQ(tools.errorLine, 0);
    EXPECT_TRUE(tools.focusEditor);
    tools.TrackEdits();  // checked at once, and opening is not a change
    tools.WaitForCheck();
    EXPECT_FALSE(tools.modified);
    EXPECT_TRUE(tools.apiUse.parsed);
}

TEST_F(ScriptFiles, FilesThatCantBeReadOrWrittenAreToldAndChangeNothing) {
    tools.OpenScript(ScriptsFolder() / "missing.luau");
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read " + (ScriptsFolder() / "missing.luau").string()});
    // A failed read must leave the current script in place, name included.
    EXPECT_EQ(tools.scriptName, "untitled");

    // The path needs a folder where an ordinary file stands, so the write fails without any change
    // to permissions.
    const std::filesystem::path blocked = ScriptsFolder() / "not-a-folder" / "x.luau";
    {
        // The inner block closes the stream, so the file exists before the save is tried.
        std::ofstream(ScriptsFolder() / "not-a-folder") << "a file";
    }
    dialogAnswer = blocked.string();
    tools.modified = true;
    EXPECT_FALSE(tools.SaveScript(true));
    EXPECT_EQ(messages.back(), "Can't save " + blocked.string());
    // The text still counts as unsaved and gets no path, so a failed save can't pass for a
    // finished one.
    EXPECT_TRUE(tools.modified);
    EXPECT_TRUE(tools.scriptPath.empty());
}

TEST_F(ScriptFiles, OnlyAnEngineOnlyScriptMovesToTheSharedFolder) {
    const std::filesystem::path file = ScriptsFolder() / "game-only.luau";
    dialogAnswer = file.string();
    SetScript("qz.game.start({level = 1})\n");
    ASSERT_TRUE(tools.SaveScript(false));
    EXPECT_FALSE(tools.UsesEngineApiOnly());
    // The script calls the game's own API and would not work elsewhere, so the move is refused and
    // both the path and the file stay.
    tools.MoveToShared();
    EXPECT_EQ(tools.scriptPath, file);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ScriptFiles, ChoosingAFileToOpenAsksForLuauScriptsInTheScriptsFolder) {
    const std::filesystem::path file = ScriptsFolder() / "chosen.lua";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened.
    std::ofstream(file) << "return 1\n";
    dialogAnswer = file.string();
    tools.ChooseScriptToOpen();
    ASSERT_EQ(dialogs.size(), 1u);
    // Opening takes both extensions, while saving offers only *.luau.
    EXPECT_EQ(dialogs[0].filters.at(0), (std::pair<std::string, std::string>("Luau script", "*.luau;*.lua")));
    EXPECT_EQ(tools.scriptName, "chosen.lua");
}

TEST_F(ScriptFiles, UnsavedChangesWaitForAnAnswer) {
    bool ran = false;
    tools.KeepChangesThen([&] { ran = true; });
    EXPECT_TRUE(ran);  // nothing to lose
    ran = false;
    tools.modified = true;
    // With changes, the action is stored in pendingAction instead of run, and askToSave brings up
    // the question. The stored action refers to the local ran, so it must not run after this
    // test's body ends.
    tools.KeepChangesThen([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(tools.askToSave);
    ASSERT_TRUE(tools.pendingAction);
}

}  // namespace
}  // namespace vesk::app::testing
