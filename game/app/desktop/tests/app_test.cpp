// The application object without a window: its answers to the commands and the shell, the
// saved game carried from one run to the next, the level's end, a new game and the
// shutdown's saving.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/app/run_game.h"
#include "engine/foundation/set_aside.h"
#include "engine/foundation/user_documents.h"
#include "engine/foundation/user_saves.h"
#include "engine/commands/access_levels.h"
#include "engine/script/api_items.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/desktop/tests/pad_harness.h"
#include "game/app/product_info.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Exercises the application object directly: tests call its methods or run command lines through
// its registry, then check its fields and the files in a private user folder. A restart is
// imitated by preparing a second App in the same process, which reads what the first left in that
// folder. game.json and settings.ini carry the state between them, so the fixture deletes both
// before each test. The refusal of saves and the reports of failed ones live outside the App, so
// the tests that use them reset them by hand. The last two tests need no App and check what
// registering the game gives the engine.
fs::path SavedGamePath() { return vesk::UserDataPath(vesk::UserDataKind::Autosave, "game.json"); }

class AppTest : public ::testing::Test {
protected:
    // The private home comes first, because the paths removed below are resolved inside it. The
    // app member is already constructed when this body runs; Prepare then makes it ready to play.
    AppTest() {
        vesk::testing::PrivateHome();
        RegisterGame();
        // With an error code a file that isn't there is no failure, and nothing is thrown.
        std::error_code ignored;
        fs::remove(SavedGamePath(), ignored);
        fs::remove(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"), ignored);
        Prepare(app);
    }
    static void Prepare(App& a) { testing::PrepareApp(a); }
    // Runs a command line as the player would, then lets the frame see a new game.
    void Run(App& a, const std::string& line) {
        // A failing line ends only this helper, not the test that called it.
        ASSERT_TRUE(a.registry.RunLine(line).ok) << line;
        // No frame loop runs here, so its check is made by hand: a start counter that differs from
        // the last one seen means a new game. Without this the reason, the undo history and the
        // result panel would stay those of the game before.
        if (a.Playing() && a.session.starts != a.lastGameCounter) a.NewGameStarted();
    }
    App app;
};

TEST_F(AppTest, OnlyTheLevelAfterTheFurthestWonMayBePlayed) {
    EXPECT_EQ(app.WhyCantPlay(1), "");
    EXPECT_EQ(app.WhyCantPlay(2), "it's not been reached yet (win level 1 first).");
    // A record's key is "level" and three digits. Level 1 has no win here, yet level 3 opens: the
    // furthest win counts, not an unbroken row of wins.
    app.settings.records.GetOrAdd("level002").won = true;
    EXPECT_EQ(app.WhyCantPlay(3), "");
    EXPECT_EQ(app.WhyCantPlay(4), "it's not been reached yet (win level 3 first).");
    EXPECT_FALSE(app.registry.RunLine("game.start level=5").ok);
}

TEST_F(AppTest, ThePlayButtonOffersTheNextUnwonLevelWithinThePack) {
    struct Case {
        const char* won;        // the level record marked won, or null
        std::int32_t asked;     // the level the result's "Map" asked for, 0 for none
        std::int32_t expected;
    };
    // The pack has three levels. A win on level 3 would lead to 4 and an asked level 9 is past the
    // end, so both give 3; an asked level 2 is offered although level 1 isn't won.
    const Case cases[] = {
        {nullptr, 0, 1},
        {"level001", 0, 2},
        {"level003", 0, 3},  // the pack's last won: it is offered again
        {nullptr, 2, 2},
        {nullptr, 9, 3},
    };
    for (const Case& c : cases) {
        // A fresh App for each case, so that no win or asked level is carried into the next.
        App a;
        Prepare(a);
        if (c.won != nullptr) a.settings.records.GetOrAdd(c.won).won = true;
        a.nextLevel = c.asked;
        EXPECT_EQ(a.services.operations.levelToPlay(), c.expected) << (c.won ? c.won : "none") << " asked " << c.asked;
    }
    // Not prepared, so it has no levels: the answer is 0 and not level 1.
    App empty;
    EXPECT_EQ(empty.services.operations.levelToPlay(), 0);
}

TEST_F(AppTest, PlayingALevelFromAPausedStartLetsItRun) {
    // A paused speed and a waiting level show both outcomes: a refused start leaves them as they
    // are, an accepted one sets the speed to 1 and the waiting level to 0.
    app.session.speed = 0;
    app.nextLevel = 2;
    app.StartLevel(2);  // not reached yet: nothing starts
    EXPECT_FALSE(app.Playing());
    EXPECT_EQ(app.session.speed, 0);
    EXPECT_EQ(app.nextLevel, 2);

    app.StartLevel(1);
    EXPECT_TRUE(app.Playing());
    EXPECT_EQ(app.session.world.level.number, 1);
    EXPECT_EQ(app.session.speed, 1);
    EXPECT_EQ(app.nextLevel, 0);
}

TEST_F(AppTest, ANewGameClosesTheResultAndForgetsTheLineInProgress) {
    Run(app, "game.start level=1");
    // The outcome is set by hand, so FinishLevel has an ended level without one being played.
    app.session.world.outcome = 2;
    app.FinishLevel();
    ASSERT_TRUE(app.play.result.resultShown);
    // What a line cut short leaves behind: the pointer down, last on cell 3. Kept over the
    // restart, it would start the new game in the middle of a line; -1 stands for no cell.
    app.play.input.pointerDown = true;
    app.play.input.touchCell = 3;
    app.play.cues.bestCheered = true;
    Run(app, "game.restart");
    EXPECT_FALSE(app.play.result.resultShown);
    EXPECT_FALSE(app.play.input.pointerDown);
    EXPECT_EQ(app.play.input.touchCell, -1);
    EXPECT_FALSE(app.play.cues.bestCheered);
    // The shown score must match the new game's at once instead of running on from the old one.
    EXPECT_EQ(app.play.view.shownScore, double(app.session.world.score));
}

TEST_F(AppTest, TheScriptingReferenceIsWrittenAtStartUpWhenAFolderIsNamed) {
    // The process number keeps two test runs at the same time out of each other's folder.
    const fs::path base = fs::temp_directory_path() / ("qz_reference_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    {
        // A plain file where a parent folder is needed makes the second case fail. The inner scope
        // closes it before it is used.
        std::ofstream blocker(base / "file");
    }
    struct Case {
        fs::path folder;
        bool written;
    };
    // The first folder is two levels deep and neither exists, so writing has to create both.
    const Case cases[] = {{base / "made" / "here", true}, {base / "file" / "below", false}};
    for (const Case& c : cases) {
        ::setenv("QZ_SCRIPT_REFERENCE", c.folder.string().c_str(), 1);
        // The variable is set only while this App is prepared. The plain App at the end starts
        // without it and must say nothing.
        App a;
        Prepare(a);
        ::unsetenv("QZ_SCRIPT_REFERENCE");
        EXPECT_EQ(fs::exists(c.folder / "commands.json"), c.written) << c.folder;
        if (c.written) {
            // rfind from position 0 tests how the text begins. Success goes to the notice, failure
            // to the message.
            EXPECT_EQ(a.notice.rfind("Wrote ", 0), 0u) << a.notice;
            EXPECT_EQ(a.message, "");
        } else {
            EXPECT_NE(a.message.find("Couldn't write the scripting reference to "), std::string::npos) << a.message;
        }
    }
    App plain;
    Prepare(plain);
    EXPECT_EQ(plain.notice, "");
    fs::remove_all(base);
}

TEST_F(AppTest, TheScriptingToolsRunThePlayersLinesAndHoldWhatScriptsPrint) {
    // A failing line from the interface shows the command's own message.
    EXPECT_FALSE(app.scriptTools.RunLine("game.start level=300").ok);
    // The range in the sentence comes from the three levels of the pack.
    EXPECT_EQ(app.notice, "There's no level 300 (1 to 3).");

    // The console's own script prints plainly, another owner's print is labelled, an error is
    // an error line.
    app.scripts.printHook("script:untitled", "mine");
    // The hook gets the owner as a kind and a name with a colon between them, and the label is
    // made from both.
    app.scripts.printHook("plugin:foo", "theirs");
    app.scripts.errorHook("script:other.luau", "boom");
    // Earlier lines may stand in the console already, so the three are read from its end; this
    // check keeps the negative indexes inside the list.
    ASSERT_GE(app.scriptTools.consoleLines.size(), 3u);
    const auto end = app.scriptTools.consoleLines.end();
    EXPECT_EQ(end[-3].text, "mine");
    EXPECT_EQ(end[-2].text, "[Plugin: foo] theirs");
    EXPECT_EQ(end[-1].text, "Script: other.luau stopped: boom");
    EXPECT_EQ(end[-1].kind, vesk::app::ScriptTools::kError);
    EXPECT_EQ(app.scriptTools.GameStateText(), "no game");
}

TEST_F(AppTest, ThereIsNoViewToMoveAndNoDocumentToOpen) {
    EXPECT_EQ(app.registry.RunLine("camera.look x=1 y=2").text.find("there's no view") != std::string::npos, true);
    std::string error;
    EXPECT_FALSE(app.Follow(3, error));
    EXPECT_EQ(error, "there's no view");

    // Only the last part of the path is shown, and a backslash counts as a separator too, which
    // std::filesystem alone wouldn't do on a POSIX system.
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"level.json", "level.json"},
        {"/home/sam/Levels/mine.json", "mine.json"},
        {"C:\\Games\\Rudarera\\replay.json", "replay.json"},
    };
    for (const Case& c : cases) {
        app.OpenFromOutside(c.path);
        EXPECT_EQ(app.notice, std::string("That isn't a file this game opens: ") + c.shown);
    }
    // Of several files dropped together, the notice left standing names the last.
    app.FilesDropped({"a.json", "b.png", "/tmp/c.txt"}, 10, 20);
    EXPECT_EQ(app.notice, "That isn't a file this game opens: c.txt");
    // The notice stays for six seconds of the application's own clock.
    EXPECT_EQ(app.noticeUntil, app.time.clock + 6);
}

TEST_F(AppTest, TheIdleWaitIsShortWhileAiAccessIsOn) {
    for (int access = 0; access <= 4; ++access) {
        app.settings.aiAccess = access;
        // Any level above 0 cuts the wait from a second to 50 ms, so the idle game looks for work
        // twenty times a second instead of once.
        EXPECT_EQ(app.IdleWaitMs(), access == 0 ? 1000 : 50);
    }
}

// Loading frames come at most 30 times a second: the first always, then one only once 1/30 s
// has passed since the last one drawn.
TEST(StartupStateTest, ALoadingFrameIsDrawnAtMostEveryThirtiethOfASecond) {
    struct Case {
        double last, now;
        bool due;
    };
    // 1/30 s is about 0.0333: after a frame at 0.5, 0.534 is due and 0.533 is not. A last time of
    // -1 stands for no frame drawn yet.
    const Case cases[] = {{-1, 0.5, true}, {0.5, 0.51, false}, {0.5, 0.534, true}, {0.5, 0.533, false}, {0.5, 0.6, true}, {0.5, 0.5, false}};
    for (const Case& c : cases) {
        StartupState startup;
        startup.lastLoadingFrame = c.last;
        EXPECT_EQ(startup.LoadingFrameDue(c.now), c.due) << c.last << " " << c.now;
    }
}

TEST_F(AppTest, AGameInPlayIsCarriedOnWithItsReasonAndTriggers) {
    Run(app, "game.start level=1");
    Run(app, "when event=combo run=\"game.speed speed=pause\"");
    // 150 steps of 1/30 s are five seconds of play, enough to rewind three.
    for (int frame = 0; frame < 150; ++frame) app.session.Advance(1.0 / 30);
    Run(app, "game.rewind seconds=3");
    EXPECT_EQ(app.scoreBlock.gameReason, "it was rewound");
    ASSERT_TRUE(app.SaveGame());

    App next;
    Prepare(next);
    ASSERT_TRUE(next.LoadGame());
    EXPECT_EQ(next.notice, "Carrying on: level 1, score " + std::to_string(app.session.world.score));
    // Loading only puts the reason in waiting. NewGameStarted, called at the end of this test,
    // makes it the game's own.
    EXPECT_EQ(next.scoreBlock.nextGameReason, "it was rewound");
    EXPECT_EQ(next.triggers.triggers.size(), 1u);
    // Comparing the whole world as JSON catches any saved part that doesn't come back.
    EXPECT_EQ(next.session.world.ToJson(), app.session.world.ToJson());
    // The restored events are not handed on again.
    std::uint64_t cursor = next.eventsCursor;
    EXPECT_TRUE(World::EventsSince(cursor, next.session.world).empty());
    next.NewGameStarted();
    EXPECT_EQ(next.scoreBlock.gameReason, "it was rewound");
}

TEST_F(AppTest, ADamagedSavedGameIsKeptAsideAndNamedAndNoSaveOrQuitTouchesIt) {
    struct Case {
        const char* what;
        std::string text;  // empty: a folder stands in its place
        const char* damage;
    };
    // The random bytes are given their length, 11, because the fourth is a zero that would
    // otherwise end the string. The last case is valid JSON with another schema, so parsing alone
    // isn't enough to accept a file.
    const Case cases[] = {
        {"truncated", R"({"schema":"game-session-1","seed":"1","wor)", "it isn't JSON (1:"},
        {"random bytes", std::string("\x8f\x01\xfe\x00garbage", 11), "it isn't JSON (1:"},
        {"nested too deep", std::string(100000, '['), "nesting too deep"},
        {"a folder in its place", "", "a folder is in its place"},
        {"another document", R"({"schema":"game-replay-1","seed":"1"})", "not a saved game"},
    };
    const fs::path bad = fs::path(SavedGamePath().string() + ".bad");
    for (const Case& c : cases) {
        // remove_all, because the case before may have left a folder under either name.
        fs::remove_all(SavedGamePath());
        fs::remove_all(bad);
        if (c.text.empty()) {
            // The note inside makes the folder non-empty, so a plain remove can't delete it, and
            // it shows later that the folder was moved whole.
            fs::create_directories(SavedGamePath() / "note");
        } else {
            ASSERT_TRUE(vesk::WriteUserFile(vesk::UserDataKind::Autosave, "game.json", c.text));
        }
        App next;
        Prepare(next);
        EXPECT_FALSE(next.LoadGame()) << c.what;
        EXPECT_NE(next.message.find("The game last played couldn't be carried on: "), std::string::npos) << c.what;
        EXPECT_NE(next.message.find(c.damage), std::string::npos) << c.what << ": " << next.message;
        EXPECT_NE(next.message.find("kept as " + bad.string() + "."), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(SavedGamePath())) << c.what;
        // Neither a save with nothing in play (which deletes game.json) nor the quit's save
        // touches the kept copy.
        EXPECT_FALSE(next.SaveGame());
        // Shutdown saves only for an application marked as initialised, and Init isn't called
        // here.
        next.initialised = true;
        next.Shutdown();
        // The folder is recognised by its note, a file by its unchanged length.
        EXPECT_TRUE(c.text.empty() ? fs::is_directory(bad / "note") : fs::file_size(bad) == c.text.size()) << c.what;
    }
    fs::remove_all(bad);
}

TEST_F(AppTest, ASecondCopyThatMustNotSaveLeavesTheSavedGameAndSaysSo) {
    Run(app, "game.start level=1");
    ASSERT_TRUE(app.SaveGame());
    // Compared at the end: a rewritten file would carry a later time, and a deleted one would have
    // none.
    const auto written = fs::last_write_time(SavedGamePath());
    // The refusal holds for the whole process, not for one App, so it stands in for the second
    // copy until it is lifted below.
    vesk::RefuseSaves(vesk::app::kAnotherCopySaves);
    App second;
    Prepare(second);
    second.ReportSavingAtStart();
    EXPECT_EQ(second.message, "This copy of the game saves nothing: another copy of the game is running with this "
                              "user folder.");
    EXPECT_FALSE(second.SaveGame());  // nothing in play: the first's game is not deleted
    Run(second, "game.start level=1");
    second.session.Advance(1.0);
    EXPECT_FALSE(second.SaveGame());  // a game in play isn't saved over it either
    second.settings.Save();
    vesk::RefuseSaves("");
    EXPECT_EQ(fs::last_write_time(SavedGamePath()), written);
    EXPECT_FALSE(fs::exists(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini")));
}

// A player's file that can't be read is set aside, an older copy kept under a number, and
// the sentence names both; one that can't be set aside (no numbered name left, or a second
// copy running) stays, says so, and the quit's save doesn't go over it.
TEST_F(AppTest, AFileThatCantBeReadIsSetAsideOrKeptAndNeverSavedOver) {
    struct Case {
        const char* what;
        int numbered;          // numbered older copies already there
        const char* refused;   // why saves are refused, or empty
        const char* said;
    };
    // The first case moves both older files up: the damaged one becomes .bad and the former .bad
    // becomes .bad.1. The second takes all the numbered names up to kMostOlderCopies, so there is
    // no place left to move to.
    const Case cases[] = {
        {"an older copy", 0, "", "x can't be read: y (it is kept as settings.ini.bad (the older copy as "
                                 "settings.ini.bad.1))."},
        {"no numbered name left", vesk::kMostOlderCopies, "",
         "x can't be read: y (it couldn't be set aside: there are 99 older copies beside it already; nothing is "
         "saved over it)."},
        {"a second copy running", 0, vesk::app::kAnotherCopySaves,
         "x can't be read: y (it couldn't be set aside: another copy of the game is running with this user folder; "
         "nothing is saved over it)."},
    };
    const fs::path file = vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini");
    for (const Case& c : cases) {
        vesk::ResetSaveReports();
        // Removes everything whose name begins with settings.ini, so one case's numbered copies
        // aren't counted in the next.
        for (const fs::path& old : fs::directory_iterator(file.parent_path())) {
            if (old.filename().string().rfind("settings.ini", 0) == 0) fs::remove_all(old);
        }
        std::ofstream(file) << "damaged";
        std::ofstream(file.string() + ".bad") << "older";
        for (int n = 1; n <= c.numbered; ++n) std::ofstream(file.string() + ".bad." + std::to_string(n)) << "kept";
        vesk::RefuseSaves(c.refused);
        App next;
        Prepare(next);
        next.startup.FileProblem("x can't be read: y", file);
        EXPECT_EQ(next.startup.fileProblems, c.said) << c.what;
        // Saved twice: once under the case's refusal and once after it is lifted. A file that
        // couldn't be set aside must be spared even when saving is allowed again.
        next.settings.Save();
        vesk::RefuseSaves("");
        next.settings.Save();
        // The file can be moved only with a free numbered name and no refusal, which is the first
        // case alone.
        const bool setAside = c.numbered == 0 && !*c.refused;
        std::ifstream bad(file.string() + ".bad");
        // The contents tell the files apart: .bad holds "damaged" after a move, and still "older"
        // when nothing was moved.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), setAside ? "damaged" : "older") << c.what;
        if (!setAside) {
            std::ifstream kept(file);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "damaged") << c.what;
        }
    }
    vesk::ResetSaveReports();
}

// A game whose autosave failed and that the player then ended (starting afresh, or the level
// over) isn't brought back by the retry of that save: the next start carries nothing on.
TEST_F(AppTest, AnEndedGameIsNotBroughtBackByTheRetryOfItsFailedSave) {
    // Each row ends the game in its own way; the lambdas capture nothing, so they fit a plain
    // function pointer.
    const struct {
        const char* what;
        void (*end)(App&);
    } cases[] = {
        {"started afresh", [](App& a) { a.StartAfresh(); }},
        {"the level over", [](App& a) { a.savedGame.Delete(); }},
    };
    for (const auto& c : cases) {
        vesk::ResetSaveReports();
        Run(app, "game.start level=1");
        app.session.Advance(1.0);
        // A non-empty folder under the file's name makes the save fail, which leaves it waiting
        // for a retry.
        fs::create_directories(SavedGamePath() / "note");
        EXPECT_FALSE(app.SaveGame()) << c.what;
        // The obstacle goes before the game is ended, so the retry could write the file. Only the
        // ending itself can keep the old game from coming back.
        fs::remove_all(SavedGamePath());
        c.end(app);
        EXPECT_TRUE(vesk::RetryFailedSaves()) << c.what;
        App next;
        Prepare(next);
        EXPECT_FALSE(next.LoadGame()) << c.what;
        EXPECT_EQ(next.notice, "") << c.what;
    }
}

TEST_F(AppTest, AFailedSaveIsShownOnceAndTriedAgainAtTheNextAutosave) {
    const fs::path settingsFile = vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini");
    fs::create_directories(settingsFile / "note");
    vesk::ResetSaveReports();
    app.settings.Save();
    // Save only records the failure; this call turns it into a notice, as the next one must not.
    TellFailedSaves(app.notices);
    EXPECT_EQ(app.notice, "Couldn't save settings.ini: a folder is in its place. It's tried again at the next autosave.");
    // Cleared so that a second telling of the same failure would be seen.
    app.notice.clear();
    app.settings.Save();
    TellFailedSaves(app.notices);
    EXPECT_EQ(app.notice, "") << "once until it saves again";
    fs::remove_all(settingsFile);
    // The retry writes the file by itself, with no further call to Save.
    EXPECT_TRUE(vesk::RetryFailedSaves());
    EXPECT_TRUE(fs::is_regular_file(settingsFile));
}

TEST_F(AppTest, WatchingAReplayLeavesTheSavedGameAsItWas) {
    Run(app, "game.start level=1");
    ASSERT_TRUE(app.SaveGame());
    const auto written = fs::last_write_time(SavedGamePath());
    // The world is otherwise a game in play that could be saved, so this flag alone must stop it
    // from going over the player's own.
    app.session.watching = true;
    EXPECT_FALSE(app.SaveGame());
    EXPECT_EQ(fs::last_write_time(SavedGamePath()), written);
}

TEST_F(AppTest, ANewGameStartsWithAnEmptyHistoryAndTheWaitingReason) {
    Run(app, "game.start level=1");
    // One finished step that does nothing: if it outlived the restart, CanUndo would be true.
    app.undo.BeginGroup("step");
    app.undo.Record({"step", [] {}, [] {}});
    app.undo.EndGroup();
    app.scoreBlock.nextGameReason = "it's a replay";
    Run(app, "game.restart");
    EXPECT_FALSE(app.undo.CanUndo());
    EXPECT_EQ(app.scoreBlock.gameReason, "it's a replay");
    EXPECT_EQ(app.scoreBlock.nextGameReason, "");
    // Starting a level is enough to mark it as played; no win is needed.
    ASSERT_NE(app.settings.records.Find("level001"), nullptr);
    EXPECT_TRUE(app.settings.records.Find("level001")->played);
}

TEST_F(AppTest, FinishingALevelRecordsItAndForgetsTheSavedGame) {
    Run(app, "game.start level=1");
    ASSERT_TRUE(app.SaveGame());
    app.session.world.score = 5000;
    // Outcome 1 is recorded as a win, as the record's flag below shows.
    app.session.world.outcome = 1;
    app.FinishLevel();
    EXPECT_FALSE(fs::exists(SavedGamePath()));
    // The result is kept twice, in the application and in the panel that shows it, and the two
    // must agree.
    EXPECT_TRUE(app.resultShown);
    EXPECT_TRUE(app.resultCounts);
    EXPECT_TRUE(app.play.result.resultShown);
    EXPECT_TRUE(app.play.result.resultCounts);
    EXPECT_TRUE(app.settings.records.Find("level001")->won);
    EXPECT_EQ(app.settings.GetText("bestScore"), "5000");

    // The same game seen again records nothing more.
    app.settings.values["bestScore"] = "1";
    // The world still holds 5000, so recording it a second time would lift the best score from 1
    // again.
    app.FinishLevel();
    EXPECT_EQ(app.settings.GetText("bestScore"), "1");
}

TEST_F(AppTest, AGameAnAiPlayedInDoesNotCount) {
    Run(app, "game.start level=1");
    vesk::json::Value args = vesk::json::Value::Object();
    args.Set("x", "1");
    args.Set("y", "8");
    // Access level 1 is "play", so the touch is allowed.
    app.mcpServer.level = 1;
    app.mcpServer.CallToolByName("game_touch", args);
    EXPECT_EQ(app.scoreBlock.gameReason, "an AI played a part");
    // A call that only looks must not replace the reason the touch left.
    app.mcpServer.CallToolByName("info_game", vesk::json::Value::Object());
    app.session.world.outcome = 2;
    app.session.world.score = 700;
    app.FinishLevel();
    EXPECT_FALSE(app.resultCounts);
    EXPECT_EQ(app.resultWhyNot, "an AI played a part");
    // The result panel says the same.
    EXPECT_TRUE(app.play.result.resultShown);
    EXPECT_FALSE(app.play.result.resultCounts);
    EXPECT_EQ(app.play.result.resultWhyNot, "an AI played a part");
    // The record exists since the level was started, but the 700 points never reach it.
    EXPECT_EQ(app.settings.records.Find("level001")->score, 0);
}

TEST_F(AppTest, AScriptThatPlaysBlocksTheScoreButOneThatLooksDoesNot) {
    // Checked first, so that a scripting engine that didn't start isn't taken for a script that
    // failed.
    ASSERT_EQ(app.scriptingStartError, "");
    ASSERT_NE(app.registry.Find("script.run"), nullptr);
    Run(app, "game.start level=1");
    EXPECT_TRUE(app.scripts.Run("local g = qz.info.game()", "look", 30).ok);
    EXPECT_EQ(app.scoreBlock.gameReason, "");
    const vesk::script::RunResult touched = app.scripts.Run("qz.game.touch{x=1, y=8}", "touch", 30);
    EXPECT_TRUE(touched.ok) << touched.message;
    EXPECT_EQ(app.scoreBlock.gameReason, "a script played a part");
    // A failing command inside a script is not the player's notice.
    app.notice.clear();
    app.scripts.Run("qz.game.touch{x=9, y=8}", "bad", 30);
    // Either no notice or the script's own stop message will do; the command's bare message, as a
    // player's line would show it, will not.
    EXPECT_EQ(app.notice.rfind("Script: bad stopped: ", 0) == 0 || app.notice.empty(), true) << app.notice;
}

TEST_F(AppTest, MinimisedTheGameGoesOnOnlyWhenAnAiMayKeepItRunning) {
    Run(app, "game.start level=1");
    app.session.speed = 1;
    app.settings.aiAccess = 2;
    for (const bool keepRunning : {false, true}) {
        app.settings.aiKeepRunning = keepRunning;
        const std::uint64_t before = app.session.world.tick;
        const double clock = app.time.clock;
        app.Idle();
        EXPECT_GT(app.time.clock, clock);  // the clock runs either way
        EXPECT_EQ(app.session.world.tick > before, keepRunning);
    }
    app.settings.aiAccess = 0;
    // aiKeepRunning is still true from the last round, so this shows that it does nothing without
    // AI access.
    const std::uint64_t before = app.session.world.tick;
    app.Idle();
    EXPECT_EQ(app.session.world.tick, before);
}

TEST_F(AppTest, ASuspendSavesTheGameAndTheSettingsAndAResumeNothing) {
    Run(app, "game.start level=1");
    // 2 is the resume and 1 the suspend. The resume comes first, while neither file exists, so a
    // save made by it would show.
    app.AppEvent(2);
    EXPECT_FALSE(fs::exists(SavedGamePath()));
    EXPECT_FALSE(fs::exists(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini")));
    app.AppEvent(1);
    EXPECT_TRUE(fs::exists(SavedGamePath()));
    EXPECT_TRUE(fs::exists(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini")));
}

TEST_F(AppTest, ASuspendOrAQuitWhileStartingLeavesTheSavedGameAlone) {
    Run(app, "game.start level=1");
    ASSERT_TRUE(app.SaveGame());
    std::string before;
    ASSERT_TRUE(vesk::ReadUserFile(vesk::UserDataKind::Autosave, "game.json", before));
    struct Case {
        const char* name;
        bool startingUp, loading;
    };
    // In the first row loading is still false, so the refusal can't rest on that flag alone.
    const Case cases[] = {{"before loading starts", true, false}, {"while loading", true, true}};
    for (const Case& c : cases) {
        App starting;  // no game read yet: a save would delete the player's
        Prepare(starting);
        starting.startup.startingUp = c.startingUp;
        starting.startup.loading = c.loading;
        starting.AppEvent(1);
        EXPECT_FALSE(starting.SaveGame()) << c.name;
        std::string after;
        ASSERT_TRUE(vesk::ReadUserFile(vesk::UserDataKind::Autosave, "game.json", after)) << c.name;
        EXPECT_EQ(after, before) << c.name;
    }
}

TEST_F(AppTest, TheLoadingTasksMessageIsSetOnTheMainThread) {
    App starting;
    // A problem known before the task starts has to come out in the same message as the loading's
    // result.
    starting.startup.packProblems = "rudarera_art.pak: damaged";
    starting.StartLoading();
    // wait leaves the result in the future, so the checks below see the application before
    // anything is taken over on this thread.
    starting.startup.loadingTask.wait();
    EXPECT_EQ(starting.message, "") << "the task only returns what it read";
    EXPECT_TRUE(starting.levels.empty());
    // get hands the result over, and only now may the message and the levels change.
    starting.TakeGameData(starting.startup.loadingTask.get());
    EXPECT_NE(starting.message.find("rudarera_art.pak: damaged"), std::string::npos) << starting.message;
    EXPECT_FALSE(starting.levels.empty());
}

TEST_F(AppTest, ASecondGamesFirstEventsReachScriptsAndTriggers) {
    // The trigger has to fire for more than one start, hence repeat.
    Run(app, "when event=start run=\"game.speed speed=2\" repeat=true");
    struct Case {
        const char* name;
        int ticksFirst;
    };
    // The first game runs a while so its cursor is well past the events a new game begins with.
    for (const Case& c : {Case{"a short first game", 1}, Case{"a long first game", 400}}) {
        Run(app, "game.start level=1");
        app.session.speed = 1;
        for (int i = 0; i < c.ticksFirst; ++i) app.session.Advance(1.0 / 30);
        // Takes the first game's events, so the cursor stands after them when the next game
        // begins.
        app.FireEvents();
        // The first game's own start event may have set the speed to 2. Back at 1, a 2 after the
        // restart can come only from the second game's event.
        app.session.speed = 1;
        Run(app, "game.restart");
        app.FireEvents();
        EXPECT_EQ(app.session.speed, 2) << c.name << ": the new game's start event fired the trigger";
    }
}

TEST_F(AppTest, StartingAfreshForgetsTheGameAndTheScores) {
    Run(app, "game.start level=1");
    app.settings.values["bestScore"] = "800";
    // Away from the title, so that the return to screen 0 can be seen.
    app.navigator.Show(ScreenId(1));
    ASSERT_TRUE(app.SaveGame());
    app.StartAfresh();
    EXPECT_FALSE(fs::exists(SavedGamePath()));
    EXPECT_FALSE(app.Playing());
    EXPECT_EQ(app.session.speed, 0);
    EXPECT_EQ(app.screen, 0);
    EXPECT_EQ(app.settings.GetText("bestScore"), "0");
    EXPECT_EQ(app.notice, "Started afresh.");
}

TEST_F(AppTest, AShutdownWhileLoadingSavesNothing) {
    Run(app, "game.start level=1");
    app.initialised = true;
    app.startup.loading = true;
    // A real task that returns empty data, so Shutdown finds a loading future it can wait for.
    app.startup.loadingTask = std::async(std::launch::async, [] { return GameData{}; });
    app.Shutdown();
    // Nothing is written although a game is in play: while loading, the saved one may not have
    // been read yet.
    EXPECT_FALSE(fs::exists(SavedGamePath()));
    EXPECT_FALSE(fs::exists(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini")));
    EXPECT_FALSE(app.initialised);
}

TEST_F(AppTest, AShutdownSavesTheGameAndTheSettings) {
    Run(app, "game.start level=1");
    app.initialised = true;
    app.Shutdown();
    EXPECT_TRUE(fs::exists(SavedGamePath()));
    EXPECT_TRUE(fs::exists(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini")));
    app.initialised = false;
    // With the file gone and the flag false, a save made by the second Shutdown would bring the
    // file back.
    fs::remove(SavedGamePath());
    app.Shutdown();  // only once Init has completed
    EXPECT_FALSE(fs::exists(SavedGamePath()));
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(GameRegistration, ActionsAndAccessLevelNamesAreTheGamesBeforeAnythingLooks) {
    RegisterDesktopGame();
    std::vector<std::string> ids;
    for (int i = 0; i < 13; ++i) ids.push_back(vesk::app::PadActionName(i));
    // The order matters: an action's place here is its row in the button map, and the capture of a
    // new button uses that number.
    EXPECT_EQ(ids, (std::vector<std::string>{"click", "action1", "action2", "fast", "prev", "next", "menu", "pause",
                                             "up", "down", "left", "right", "cycle"}));
    // Each entry is the button of the action in the same row. It isn't a plain count: row 6, menu,
    // has button 7 and row 7, pause, has button 6.
    EXPECT_EQ(vesk::app::DefaultPadMap(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 6, 10, 11, 12, 13, 9}));
    std::vector<std::string> names;
    for (int level = 0; level < 4; ++level) names.push_back(vesk::cmd::AccessLevelName(level));
    // The position is the access level's number, from 0 for "watch" to 3 for "full".
    EXPECT_EQ(names, (std::vector<std::string>{"watch", "play", "edit", "full"}));
    EXPECT_NE(vesk::script::gameApiProvider, nullptr);
}

TEST(GameRegistration, AFreshSettingsFileHasTheGamesValuesAtTheirDefaults) {
    RegisterDesktopGame();
    vesk::Settings settings;
    // The text holds nothing but a comment line, so each value read below has to come from the
    // defaults the game registered.
    settings.LoadText("# Orbalune settings\n");
    EXPECT_EQ(settings.GetText("bestScore"), "0");
    EXPECT_EQ(settings.GetText("friendsBest"), "0");
    EXPECT_EQ(settings.GetText("avatarSize"), "84");
    EXPECT_EQ(settings.GetText("smoothFrames"), "1");
    EXPECT_EQ(settings.GetText("hadFriend"), "0");
    EXPECT_EQ(settings.GetText("advancedMenu"), "0");
}

}  // namespace
}  // namespace qz
