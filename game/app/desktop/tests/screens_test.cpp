// The game's interface driven as a player drives it: keys and clicks through Dear ImGui, and
// the command lines they run, the screens they open and what they draw over what.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/app/item_text.h"
#include "engine/app/visible_items.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/files.h"
#include "engine/foundation/user_documents.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/product_info.h"
#include "game/app/desktop/tests/pad_harness.h"
#include "game/app/desktop/tests/screen_harness.h"
#include "game/screens/screen_layout.h"

namespace qz {
namespace {

using testing::ScreenHarness;

// An application with three small levels, scripting wired, not started.
void Prepare(App& app) { testing::PrepareApp(app); }

// Gives each test a private home without a saved settings.ini, since tests here change and save
// settings, such as the mute, and the next test must not start from them. The App is not a member:
// the tests build their own, in tables of separate cases one for each case, so nothing carries
// over. The harness keeps a reference to the App, which is why the App is declared first and
// outlives it.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        vesk::testing::PrivateHome();
        RegisterGame();
        std::error_code ignored;
        std::filesystem::remove(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"), ignored);
    }
};

// The state a shortcut case starts from.
enum class Start { kPlaying, kPaused, kFast, kFastest, kDecided, kTitle, kNoLevel };

// Brings the app to a case's start. The title is where a prepared app already is, so kTitle
// changes nothing; kNoLevel shows the play screen, 1, with no level begun; the others start level
// 1 first and then set one thing on top, a speed (0 paused, 2 fast, 4 fastest) or the outcome 2 of
// a lost level.
void Arrange(App& app, ScreenHarness& h, Start start) {
    if (start != Start::kTitle && start != Start::kNoLevel) {
        app.StartLevel(1);
        h.Settle();
        // Whatever starting the level ran is dropped, so a test's expected lines hold only what
        // its own keys and clicks caused.
        h.lines.clear();
        app.navigator.Show(ScreenId(1));
    }
    if (start == Start::kNoLevel) app.navigator.Show(ScreenId(1));
    if (start == Start::kPaused) app.session.speed = 0;
    if (start == Start::kFast) app.session.speed = 2;
    if (start == Start::kFastest) app.session.speed = 4;
    if (start == Start::kDecided) app.session.world.outcome = 2;
}

// Each case draws one frame with its keys down and compares all the lines the registry's observer
// heard with the expected list. An empty list is therefore a real check: a key that ran anything
// at all would fail it.
TEST_F(ScreensTest, ShortcutsRunTheirLinesOnlyWhereTheyMayBeUsed) {
    struct Case {
        const char* name;
        Start start;
        std::initializer_list<int> keys;
        ScreenHarness::Mods mods;
        std::vector<std::string> lines;
    };
    // P switches between pause and speed 1. F goes to speed 2 from normal speed or from a pause,
    // and from either fast speed back to 1, so at speed 4 it gives 1 and not 2. The modifiers
    // stand in the order Ctrl, Shift, Alt: {true} is Ctrl and {false, false, true} is Alt.
    const Case cases[] = {
        {"P pauses", Start::kPlaying, {SDL_SCANCODE_P}, {}, {"game.speed speed=pause"}},
        {"P resumes", Start::kPaused, {SDL_SCANCODE_P}, {}, {"game.speed speed=1"}},
        {"Pause pauses", Start::kPlaying, {SDL_SCANCODE_PAUSE}, {}, {"game.speed speed=pause"}},
        {"F goes fast", Start::kPlaying, {SDL_SCANCODE_F}, {}, {"game.speed speed=2"}},
        {"F while paused goes fast", Start::kPaused, {SDL_SCANCODE_F}, {}, {"game.speed speed=2"}},
        {"F when fast goes back", Start::kFast, {SDL_SCANCODE_F}, {}, {"game.speed speed=1"}},
        {"F when fastest goes back", Start::kFastest, {SDL_SCANCODE_F}, {}, {"game.speed speed=1"}},
        {"R starts again while a level is played", Start::kPlaying, {SDL_SCANCODE_R}, {}, {"game.restart"}},
        {"R without a level does nothing", Start::kNoLevel, {SDL_SCANCODE_R}, {}, {}},
        // Lines are heard as the registry writes them: level 1 is game.start's default.
        {"N starts the next level", Start::kNoLevel, {SDL_SCANCODE_N}, {}, {"game.start"}},
        {"keys on the title screen do nothing", Start::kTitle, {SDL_SCANCODE_P, SDL_SCANCODE_N}, {}, {}},
        {"Ctrl+P is not P", Start::kPlaying, {SDL_SCANCODE_P}, {true}, {}},
        {"Alt+R is not R", Start::kPlaying, {SDL_SCANCODE_R}, {false, false, true}, {}},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, c.start);
        h.Frame(c.keys, c.mods);
        EXPECT_EQ(h.lines, c.lines) << c.name;
    }
}

// The mute lives in three places that must agree: the setting in memory, the audio itself and the
// settings file. Each case checks all three after the first M, and then that a second M leaves the
// sound on, which holds as well for the cases where M does nothing.
TEST_F(ScreensTest, MMutesAndUnmutesAsTheSoundMenusMuteDoes) {
    struct Case {
        const char* name;
        Start start;
        ScreenHarness::Mods mods;
        bool mutes;
    };
    const Case cases[] = {
        {"M while a level is played", Start::kPlaying, {}, true},
        {"M while paused", Start::kPaused, {}, true},
        {"M on the title does nothing", Start::kTitle, {}, false},
        {"Ctrl+M is not M", Start::kPlaying, {true}, false},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, c.start);
        h.Frame({SDL_SCANCODE_M}, c.mods);
        // The quiet frame lets the key go; without it the M below would be the same key still held
        // and not a second press.
        h.Settle();
        EXPECT_EQ(app.settings.muted, c.mutes) << c.name;
        EXPECT_EQ(app.sound.audio.Muted(), c.mutes) << c.name;
        // A fresh Settings object reads the file, so it can't pass on the value app holds in
        // memory.
        vesk::Settings saved;
        saved.Load();
        EXPECT_EQ(saved.muted, c.mutes) << c.name << ": the setting is saved";
        h.Frame({SDL_SCANCODE_M}, c.mods);
        EXPECT_FALSE(app.settings.muted) << c.name << ": a second M gives the sound back";
    }
}

// In each case something other than the play screen has a claim on the keys while a level is being
// played. The test then presses six shortcut keys one by one and expects that neither a line runs
// nor the mute, the speed or the pause menu changes.
TEST_F(ScreensTest, NoShortcutWhileSomethingElseHasTheKeys) {
    struct Case {
        const char* name;
        std::function<void(App&, ScreenHarness&)> arrange;
    };
    // The text field writes to this buffer in every frame drawn through alsoDraw, long after the
    // arranging function has returned, so it has to live as long as the whole test.
    char text[32] = {};
    const Case cases[] = {
        {"a text field has the keyboard",
         [&](App&, ScreenHarness& h) {
             h.alsoDraw = [&] {
                 ImGui::Begin("Typing");
                 // The focus is asked for only when the window appears; asking in every frame
                 // would keep taking it again. Dear ImGui reports WantTextInput a frame after the
                 // field became active, hence the three frames before it is checked.
                 if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
                 ImGui::InputText("##field", text, sizeof text);
                 ImGui::End();
             };
             h.Settle(3);
             ASSERT_TRUE(ImGui::GetIO().WantTextInput);
         }},
        {"a message is up", [](App& app, ScreenHarness& h) {
             app.message = "A pack is damaged.";
             h.Settle();
         }},
        {"the Controls popup is up", [](App& app, ScreenHarness& h) {
             app.controlsRequested = true;
             h.Settle();
         }},
        {"Options is open", [](App& app, ScreenHarness&) { app.navigator.Open(Panel::kOptions); }},
        {"the level result is shown", [](App& app, ScreenHarness& h) {
             app.session.world.outcome = 2;
             app.FinishLevel();
             h.Settle();
             ASSERT_TRUE(app.play.result.resultShown);
         }},
        {"the pause menu is open", [](App& app, ScreenHarness&) { app.OpenPauseMenu(); }},
        {"the script console keeps the keys after Esc left its editor", [](App& app, ScreenHarness& h) {
             app.settings.values["advancedMenu"] = "1";
             ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the game has it
             app.scriptTools.consoleOpen = true;
             h.Settle(3);
             const ImGuiWindow* editor = nullptr;
             // The editor's text is a child window, whose name Dear ImGui builds from its parent's
             // name, a slash and its own label with an id. The id isn't known here, so the search
             // looks for the two fixed parts of the name, and only among windows drawn now.
             for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
                 const std::string name = window->Name;
                 if (window->Active && name.find("ScriptEditor") != std::string::npos && name.find("/##text_") != std::string::npos) {
                     editor = window;
                 }
             }
             ASSERT_NE(editor, nullptr);
             // The click gives the editor the keys first, so that Escape has something to leave.
             // The two checks of WantTextInput then prove the state the case is about: no text
             // field is active any more, yet the console still has the focus.
             h.Click(editor->Rect().GetCenter());
             h.Settle(2);
             ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the editor has the keys";
             h.Frame({SDL_SCANCODE_ESCAPE});
             h.Settle(2);
             ASSERT_FALSE(ImGui::GetIO().WantTextInput) << "Esc left the editor";
         }},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, Start::kPlaying);
        c.arrange(app, h);
        // Taken after arranging, since the arrangement may itself stop the level or open the pause
        // menu. The keys must leave things as they were found, not at some fixed value.
        const std::uint8_t speed = app.session.speed;
        const bool paused = app.pauseMenuOpen;
        h.lines.clear();
        // The speed, the mute and the pause menu are compared besides the lines, because a
        // shortcut could also change them directly without running a line.
        for (int key : {SDL_SCANCODE_P, SDL_SCANCODE_F, SDL_SCANCODE_R, SDL_SCANCODE_N, SDL_SCANCODE_F1, SDL_SCANCODE_M}) {
            h.Frame({key});
            h.Settle();
        }
        EXPECT_EQ(h.lines, std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(app.settings.muted) << c.name;
        EXPECT_EQ(app.session.speed, speed) << c.name;
        EXPECT_EQ(app.pauseMenuOpen, paused) << c.name;
    }
}

// A level with moves made has something to lose, so R and N put a question first; with no moves
// made, as in the shortcut cases above, they run at once. Each case asks twice: Escape must keep
// the level and its 3 moves, and the button that goes ahead must run exactly the expected line.
TEST_F(ScreensTest, ShortcutsThatThrowAwayMovesAskFirst) {
    struct Case {
        const char* name;
        int key;
        bool fromMenu;
        const char* go;  // the question's button that goes ahead
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"R", SDL_SCANCODE_R, false, "Start again", {"game.restart"}},
        {"N", SDL_SCANCODE_N, false, "Next level", {"game.start"}},
        {"the Game menu's Next level", 0, true, "Next level", {"game.start"}},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, Start::kPlaying);
        app.session.world.movesUsed = 3;
        // Raises the question the way the case does. The menu's case calls Leave itself, so its
        // key of 0 is never pressed.
        const auto ask = [&] {
            if (c.fromMenu) {
                app.leaveQuestion.Leave(kLeaveForNextLevel);
            } else {
                h.Frame({c.key});
            }
            h.Settle(3);  // the question's first frame measures it unseen
        };
        ask();
        EXPECT_TRUE(ScreenHarness::Shown("Leave this game?")) << c.name;
        EXPECT_EQ(h.lines, std::vector<std::string>{}) << c.name << ": nothing is thrown away yet";
        h.Frame({SDL_SCANCODE_ESCAPE});
        h.Settle();
        EXPECT_FALSE(ScreenHarness::Shown("Leave this game?")) << c.name;
        EXPECT_EQ(h.lines, std::vector<std::string>{}) << c.name << ": Esc keeps playing";
        EXPECT_EQ(app.session.world.movesUsed, 3) << c.name;

        // Asked again because Escape closed the first question; the button exists only while the
        // question is drawn.
        ask();
        const vesk::app::VisibleItem* go = vesk::app::FindVisibleItem(c.go);
        ASSERT_NE(go, nullptr) << c.name;
        h.Click(go->rect.GetCenter());
        h.Settle();
        EXPECT_EQ(h.lines, c.lines) << c.name;
        EXPECT_FALSE(ScreenHarness::Shown("Leave this game?")) << c.name;
    }
}

// The title's case arranges nothing, because a prepared app starts there. The two frames before F1
// let the screen or the menu that was just opened be drawn, so the key arrives at what the case
// names.
TEST_F(ScreensTest, F1ShowsTheControlsOnEveryScreenOfTheGame) {
    struct Case {
        const char* name;
        std::function<void(App&, ScreenHarness&)> arrange;
    };
    const Case cases[] = {
        {"the title", [](App&, ScreenHarness&) {}},
        {"the pause menu", [](App& app, ScreenHarness& h) {
             Arrange(app, h, Start::kPlaying);
             app.OpenPauseMenu();
         }},
        {"the level map", [](App& app, ScreenHarness&) { app.OpenLevelMap(1); }},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        c.arrange(app, h);
        h.Settle(2);
        h.Frame({SDL_SCANCODE_F1});
        h.Settle();
        EXPECT_TRUE(ScreenHarness::Shown("Controls")) << c.name;
    }
}

// What has the keyboard over the screen in a keys-elsewhere case.
enum class Over { kPalette, kToolWindow };

// Keys meant for a window on top must stop there. Each case notes the map's selection, presses one
// key and checks everything that key could have moved underneath: the screen shown, the level
// panel, the selection and the board's cursor.
TEST_F(ScreensTest, AKeyTakenByAWindowOverTheScreenDoesNotReachIt) {
    struct Case {
        const char* name;
        std::uint8_t screen;  // 4 the level map, 1 the play screen
        Over over;
        int key;
    };
    const Case cases[] = {
        {"Enter runs the palette's line, not the map's level", 4, Over::kPalette, SDL_SCANCODE_RETURN},
        {"Escape closes the palette, not the map", 4, Over::kPalette, SDL_SCANCODE_ESCAPE},
        {"an arrow moves in the palette, not on the map", 4, Over::kPalette, SDL_SCANCODE_RIGHT},
        {"Enter in a focused window leaves the map be", 4, Over::kToolWindow, SDL_SCANCODE_RETURN},
        {"an arrow in a focused window leaves the board's cursor be", 1, Over::kToolWindow, SDL_SCANCODE_RIGHT},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        if (c.screen == 4) {
            app.OpenLevelMap(1);
        } else {
            Arrange(app, h, Start::kPlaying);
        }
        h.Settle(2);
        if (c.over == Over::kPalette) {
            app.scriptTools.paletteOpen = true;
        } else {
            // A window the player clicked, with nothing in it that takes text.
            h.alsoDraw = [] {
                if (ImGui::IsWindowAppearing()) ImGui::SetNextWindowFocus();
                ImGui::Begin("Tool");
                ImGui::Button("Do it");
                ImGui::End();
            };
        }
        h.Settle(3);
        // The tool window must have the focus without wanting text. Otherwise the case would only
        // repeat that typing blocks the screen's keys, and not show that a focused window alone
        // does.
        ASSERT_FALSE(c.over == Over::kToolWindow && ImGui::GetIO().WantTextInput) << c.name;
        const std::int32_t selected = app.levelMapScreen.state.selected;
        h.Frame({c.key});
        h.Settle(2);
        EXPECT_EQ(app.screen, c.screen) << c.name;
        // Zero means no level's panel is open, which is what Enter on the map would have changed.
        EXPECT_EQ(app.levelMapScreen.state.panelLevel, 0) << c.name;
        EXPECT_EQ(app.levelMapScreen.state.selected, selected) << c.name;
        EXPECT_FALSE(app.play.input.cursorShown) << c.name;
    }
}

// The other side of the test above: once the menu bar has been used and left, the keys belong to
// the screen again. Dear ImGui may keep the focus on a bar that was clicked, so both ways of
// leaving it are tried, by choosing an item and by a click on its empty part.
TEST_F(ScreensTest, TheScreenKeepsItsKeysOnceTheMenuBarIsLeft) {
    struct Case {
        const char* name;
        std::uint8_t screen;  // 4 the level map, 1 the play screen
        bool chooseItem;      // else a click on the bar's empty end
    };
    const Case cases[] = {
        {"the map after a menu item", 4, true},
        {"the board after a menu item", 1, true},
        {"the map after a click on the bar", 4, false},
        {"the board after a click on the bar", 1, false},
    };
    for (const Case& c : cases) {
        const std::uint8_t screen = c.screen;
        App app;
        Prepare(app);
        ScreenHarness h(app);
        // The menu bar is drawn only with this setting, so it's set before the frames that lay out
        // the screen.
        app.settings.values["advancedMenu"] = "1";
        if (screen == 4) {
            app.OpenLevelMap(1);
        } else {
            Arrange(app, h, Start::kPlaying);
        }
        h.Settle(2);
        if (c.chooseItem) {
            h.Click(vesk::app::FindVisibleItem("View")->rect.GetCenter());
            // The menu's items are drawn only once it is open, so a frame has to pass between the
            // click on View and the search for its item.
            h.Settle();
            const vesk::app::VisibleItem* overlay = vesk::app::FindVisibleItem("Performance overlay");
            ASSERT_NE(overlay, nullptr) << c.name;
            h.Click(overlay->rect.GetCenter());
            ASSERT_TRUE(app.settings.showStats) << c.name;
        } else {
            const ImGuiViewport* viewport = ImGui::GetMainViewport();
            // A point on the bar with no menu under it. In the harness's 1280 pixel wide display,
            // x is 1280 - 300 = 980; the work area begins where the bar ends, so half its top, 10
            // for a bar 20 high, is the bar's middle.
            h.Click(ImVec2(viewport->Pos.x + viewport->Size.x - 300, viewport->Pos.y + viewport->WorkPos.y / 2));
        }
        h.Settle(2);
        h.Frame({SDL_SCANCODE_RIGHT});
        h.Settle();
        if (screen == 4) {
            // The map was opened with level 1 selected, so one step to the right gives 2. On the
            // board the first arrow key brings up the cursor instead.
            EXPECT_EQ(app.levelMapScreen.state.selected, 2) << c.name;
        } else {
            EXPECT_TRUE(app.play.input.cursorShown) << c.name;
        }
    }
}

// Escape opens the pause menu and stops the level, and a second Escape closes it. Speed 2 becomes
// 0 and then 2 again; a level already paused has no running speed to go back to and gets 1; a
// decided level must not start moving again and stays at 0.
TEST_F(ScreensTest, EscapeOpensAndClosesThePauseMenuResumingOnlyALevelInPlay) {
    struct Case {
        const char* name;
        Start start;
        std::uint8_t speedAfter;
    };
    const Case cases[] = {
        {"a level in play resumes at its speed", Start::kFast, 2},
        {"a paused level resumes at normal speed", Start::kPaused, 1},
        {"a lost level stays still", Start::kDecided, 0},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, c.start);
        h.Frame({SDL_SCANCODE_ESCAPE});
        EXPECT_TRUE(app.pauseMenuOpen) << c.name;
        EXPECT_EQ(app.session.speed, 0) << c.name;
        // Draws the menu and lets the key go, so the next Escape counts as a new press.
        h.Settle();
        EXPECT_TRUE(ScreenHarness::Shown("##pause")) << c.name;
        h.Frame({SDL_SCANCODE_ESCAPE});
        EXPECT_FALSE(app.pauseMenuOpen) << c.name;
        EXPECT_EQ(app.session.speed, c.speedAfter) << c.name;
    }
}

// The script's handler answers true for P alone, which takes that key from the game, and anything
// else passes on. So P leaves the speed at 1 while F still raises it to 2, and both are in the
// list of heard keys.
TEST_F(ScreensTest, ScriptsHearThePlayScreensKeysAndMayTakeThem) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    std::vector<std::string> heard;
    // The hook gathers what scripts print, which is how the test learns which keys reached the
    // handler and in what order.
    app.scripts.printHook = [&heard](const std::string&, const std::string& text) { heard.push_back(text); };
    ASSERT_TRUE(app.scripts.Run("qz.on('key', function(k) print('heard ' .. k) return k == 'P' end)", "keys", 1).ok);
    h.Frame({SDL_SCANCODE_P});  // taken by the script: the game isn't paused
    EXPECT_EQ(app.session.speed, 1);
    h.Frame({SDL_SCANCODE_F});  // heard, not taken: the game speeds up
    EXPECT_EQ(app.session.speed, 2);
    app.navigator.Open(Panel::kPause);  // the pause menu has the keys: the scripts hear nothing
    h.Frame({SDL_SCANCODE_A});
    EXPECT_EQ(heard, (std::vector<std::string>{"heard P", "heard F"}));
}

// One Escape may close only one thing. If it passed through the popup to the play screen, the
// pause menu would open in the same press.
TEST_F(ScreensTest, F1OpensTheControlsAndEscapeClosesThem) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    h.Frame({SDL_SCANCODE_F1});
    h.Settle();
    EXPECT_TRUE(ScreenHarness::Shown("Controls"));
    h.Frame({SDL_SCANCODE_ESCAPE});
    h.Settle();
    EXPECT_FALSE(ScreenHarness::Shown("Controls"));
    EXPECT_FALSE(app.pauseMenuOpen) << "the popup had the Escape key";
}

TEST_F(ScreensTest, UndoAndRedoByKeys) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    int value = 0;
    // The first function takes the step back and the second does it again. The test sets value to
    // 1 itself, as if the step had just been done, and the keys then move it: Ctrl+Z to 0, Ctrl+Y
    // to 1, Ctrl+Z to 0 and Ctrl+Shift+Z to 1.
    app.undo.Push({"a step", [&] { value = 0; }, [&] { value = 1; }});
    value = 1;
    h.Frame({SDL_SCANCODE_Z}, {true});
    EXPECT_EQ(value, 0);
    // Z and Y have to be let go between the steps, or a key still down would not count as pressed
    // again.
    h.Settle();
    h.Frame({SDL_SCANCODE_Y}, {true});
    EXPECT_EQ(value, 1);
    h.Settle();
    h.Frame({SDL_SCANCODE_Z}, {true});
    EXPECT_EQ(value, 0);
    h.Settle();
    h.Frame({SDL_SCANCODE_Z}, {true, true});
    EXPECT_EQ(value, 1) << "Ctrl+Shift+Z redoes";
}

TEST_F(ScreensTest, TheNoticeIsDrawnOverEveryWindow) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    // Only levels 1 to 3 exist here, so 99 is sure to be refused.
    app.RunLine("game.start level=99");  // fails: its text is the notice
    ASSERT_FALSE(app.notice.empty());
    app.message = "A message over the game.";
    app.navigator.Open(Panel::kOptions);
    h.Settle(2);
    ASSERT_TRUE(ScreenHarness::Shown("Message"));
    // Dear ImGui keeps the draw data from Render until the next NewFrame, so it is read here,
    // between two frames.
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    ASSERT_GT(data->CmdListsCount, 2);
    // The foreground list is the last one drawn, after every window and popup.
    const ImDrawList* last = data->CmdLists[data->CmdListsCount - 1];
    EXPECT_EQ(last, ImGui::GetForegroundDrawList());
    // A visible glyph is one rectangle of 4 vertices, and spaces draw none, so the bound asks for
    // more than half the characters: a notice of 30 would need more than 4 * 15 = 60 vertices.
    EXPECT_GT(last->VtxBuffer.Size, 4 * int(app.notice.size() / 2)) << "the notice's text is on it";
}

// The message and the notice show texts from outside the game (pack file names, what a plugin
// or a script says), which may hold '%'. Drawn as they are, a text of percent signs puts down
// as many glyphs as a text of letters of the same length; read as a format, "%%" would be one.
TEST_F(ScreensTest, TheMessageAndTheNoticeDrawOutsideTextsAsTheyAre) {
    struct Surface {
        const char* name;
        void (*show)(App&, const std::string&);
        const ImDrawList* (*list)();
    };
    const Surface surfaces[] = {
        {"the Message popup", [](App& app, const std::string& text) { app.message = text; },
         [] {
             const ImGuiWindow* window = ScreenHarness::Shown("Message");
             // The casts give both functions the exact return type const ImDrawList*, which a
             // lambda needs to become a plain function pointer.
             return window != nullptr ? static_cast<const ImDrawList*>(window->DrawList) : nullptr;
         }},
        {"the notice", [](App& app, const std::string& text) { app.Notice(text); },
         [] { return static_cast<const ImDrawList*>(ImGui::GetForegroundDrawList()); }},
    };
    // Each text gets an App and a harness of its own, so no earlier text is still on the surface.
    // A surface that was not drawn gives -1, which fails the check for letters below.
    const auto verticesFor = [](const Surface& surface, const std::string& text) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        surface.show(app, text);
        h.Settle(3);
        const ImDrawList* list = surface.list();
        return list != nullptr ? list->VtxBuffer.Size : -1;
    };
    for (const Surface& surface : surfaces) {
        const int letters = verticesFor(surface, std::string(24, 'a'));
        // 24 letters make 96 vertices, and the surface's own background or frame comes on top. A
        // count above 96 shows the text itself was drawn; without this, two equally empty surfaces
        // would compare equal.
        ASSERT_GT(letters, 4 * 24) << surface.name << " draws the text";
        EXPECT_EQ(verticesFor(surface, std::string(24, '%')), letters) << surface.name;
        // Eight characters three times over, again 24. Read as a format it would also ask for
        // arguments nobody passed.
        EXPECT_EQ(verticesFor(surface, "%s%d%n%x%s%d%n%x%s%d%n%x"), letters) << surface.name;
    }
}

// The interface library draws a window's text with 16-bit indices: a text of 16,384 characters
// drawn as one item would stop the game. Texts from outside (an AI's call in the notice and the
// log, a message) are cut to a bound or drawn in pieces, whatever their length.
TEST_F(ScreensTest, NoTextFromOutsideOutgrowsWhatTheInterfaceDraws) {
    // Far past the limit: drawn as one item, 100,000 letters would take 400,000 vertices, while
    // 16-bit indices reach 65,536.
    const std::string huge(100000, 'a');
    struct Case {
        const char* name;
        std::function<void(App&)> show;
    };
    const Case cases[] = {
        {"the notice", [&](App& app) { app.Notice(huge); }},
        {"an AI's change in the notice and the log",
         [&](App& app) {
             vesk::mcp::CallInfo call;
             call.line = "game.start level=1 x=" + huge;
             call.text = huge;
             app.ai.AfterCall(call);
             app.scriptTools.aiWindowOpen = true;
         }},
        {"a message", [&](App& app) { app.AddMessage(huge); }},
        {"a message set as it is", [&](App& app) { app.message = huge + "\n" + huge; }},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        c.show(app);
        h.Settle(3);
        // The bound holds in every case, also where the long text went to a message and the notice
        // had nothing to show.
        EXPECT_LE(app.notice.size(), vesk::app::kShortTextBytes) << c.name;
        const ImDrawData* data = ImGui::GetDrawData();
        ASSERT_NE(data, nullptr) << c.name;
        // Every list of the frame is checked, not just the one expected to hold the text, since
        // the same text may turn up in several windows.
        for (int i = 0; i < data->CmdListsCount; ++i) EXPECT_LT(data->CmdLists[i]->VtxBuffer.Size, 1 << 16) << c.name;
        // The record of on-screen items keeps labels as well, so a long text must not get into it
        // whole.
        for (const vesk::app::VisibleItem& item : vesk::app::VisibleItems().previous) {
            EXPECT_LE(item.label.size(), vesk::app::kShortTextBytes) << c.name;
        }
    }
}

// The performance overlay splits the interface's time into the screens and the play view: the
// figure of the part not drawn fades, so a slow title never shows as part of a play frame.
TEST_F(ScreensTest, TheOverlaysFiguresOfTheScreenNotDrawnFade) {
    struct Case {
        const char* name;
        Start start;
        bool screensFade;
    };
    const Case cases[] = {
        {"playing: the screens' time fades", Start::kPaused, true},
        {"on the title: the play view's time fades", Start::kTitle, false},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, c.start);
        app.screensMs = 40;
        app.play.view.drawMsAverage = 40;
        h.Settle(30);
        const float faded = c.screensFade ? app.screensMs : app.play.view.drawMsAverage;
        // 30 frames are half a second at the harness's 60 a second, and in that time 40 must fall
        // below 10. If each frame kept the same share of the figure, that share could be about
        // 0.95 at most.
        EXPECT_LT(faded, 40 * 0.25f) << c.name;
    }
}

TEST_F(ScreensTest, TheGameWindowFollowsAResizeAndTheMenuBar) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    h.Settle();
    const ImGuiWindow* game = ScreenHarness::Shown("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Size.x, 1280);
    EXPECT_EQ(game->Size.y, 800);
    // Both changes come at once, a smaller display and a menu bar, so the window has to take its
    // size from the work area and not from the size it had before.
    ImGui::GetIO().DisplaySize = ImVec2(700, 500);
    app.settings.values["advancedMenu"] = "1";
    h.Settle(2);
    game = ScreenHarness::Shown("Game");
    ASSERT_NE(game, nullptr);
    const ImGuiViewport* main = ImGui::GetMainViewport();
    EXPECT_GT(main->WorkPos.y, 0) << "the menu bar takes the top";
    EXPECT_EQ(game->Pos.y, main->WorkPos.y);
    EXPECT_EQ(game->Size.x, 700);
    // Top and height together must reach the display's bottom: with a bar 20 high, the window
    // begins at 20 and is 480 high. Keeping the full 500 would push its last row off the screen.
    EXPECT_EQ(game->Size.y + game->Pos.y, 500) << "the bottom row stays on screen";
}

// The board's canvas fills the work area from its top edge: no empty strip (a title bar
// with nothing to drag or dock) between the menu bar and the play screen.
TEST_F(ScreensTest, ThePlayScreenStartsRightUnderTheMenuBar) {
    // Run without and with the menu bar. Without it the work area begins at 0, so the same
    // comparisons hold for both and any strip above the canvas shows up as a difference.
    for (const char* advanced : {"0", "1"}) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        app.settings.values["advancedMenu"] = advanced;
        Arrange(app, h, Start::kPlaying);
        h.Settle(2);
        const ImGuiViewport* main = ImGui::GetMainViewport();
        const ImGuiWindow* game = ScreenHarness::Shown("Game");
        ASSERT_NE(game, nullptr) << advanced;
        EXPECT_EQ(game->TitleBarHeight(), 0) << "advanced menu " << advanced;
        const PlayLayout& layout = app.play.view.layout;
        EXPECT_EQ(layout.canvasY, main->WorkPos.y) << "advanced menu " << advanced;
        EXPECT_EQ(layout.canvasHeight, main->WorkSize.y) << "advanced menu " << advanced;
        EXPECT_EQ(layout.canvasWidth, main->WorkSize.x) << "advanced menu " << advanced;
    }
}

// The on-screen items record (what tools click by label) holds the menu bar's menus, closed
// and open, so a menu can be opened and its items chosen by their labels.
TEST_F(ScreensTest, TheMenuBarsMenusAreFoundAndClickedByTheirLabels) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.settings.values["advancedMenu"] = "1";
    Arrange(app, h, Start::kPlaying);
    h.Settle(2);
    // The work area begins where the menu bar ends, so its top serves as the bar's bottom edge.
    const float barBottom = ImGui::GetMainViewport()->WorkPos.y;
    ASSERT_GT(barBottom, 0);
    for (const char* menu : {"Game", "Edit", "View", "Scripts", "Help"}) {
        const vesk::app::VisibleItem* item = vesk::app::FindVisibleItem(menu);
        ASSERT_NE(item, nullptr) << menu;
        EXPECT_EQ(item->window, "MainMenuBar") << menu;
        EXPECT_LE(item->rect.Max.y, barBottom) << menu << " lies in the bar";
    }
    // The centre is copied, as it's used again after the clicks have drawn more frames and the
    // record of items has been made anew.
    const ImVec2 game = vesk::app::FindVisibleItem("Game")->rect.GetCenter();
    EXPECT_LT(game.x, vesk::app::FindVisibleItem("Edit")->rect.Min.x) << "Game is the bar's first menu";
    EXPECT_EQ(vesk::app::FindVisibleItem("Pause"), nullptr) << "its items show only once it is open";

    h.Click(game);
    h.Settle();
    // Looked up again with the menu open: the entry must still be the one in the bar, at the same
    // place, so a second click by label would land on the menu's title.
    const vesk::app::VisibleItem* open = vesk::app::FindVisibleItem("Game");
    ASSERT_NE(open, nullptr) << "an open menu is still found";
    EXPECT_EQ(open->window, "MainMenuBar");
    EXPECT_EQ(open->rect.GetCenter().x, game.x);
    const vesk::app::VisibleItem* pause = vesk::app::FindVisibleItem("Pause");
    ASSERT_NE(pause, nullptr) << "the Game menu is open";
    h.lines.clear();
    // Click draws its three frames itself, the last one with the button let go, so the line has
    // been run by the next check without settling.
    h.Click(pause->rect.GetCenter());
    EXPECT_EQ(h.lines, std::vector<std::string>{"game.speed speed=pause"});
}

// A tool window is opened at its first place, moved, and saved with the layout; the reset must
// then delete the file and make Dear ImGui forget the moved place too. Either one left behind
// would bring the window back at 500, 400.
TEST_F(ScreensTest, ALayoutResetSendsFloatingWindowsBackAndForgetsTheFile) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    auto tool = [] {
        // FirstUseEver applies only while Dear ImGui has no place stored for the window. That
        // makes it the test of the reset: the window returns to 100, 120 only if its stored place
        // is gone.
        ImGui::SetNextWindowPos(ImVec2(100, 120), ImGuiCond_FirstUseEver);
        ImGui::Begin("Tool");
        ImGui::End();
    };
    h.Frame({}, {}, tool);
    ImGui::SetWindowPos("Tool", ImVec2(500, 400));
    h.Frame({}, {}, tool);
    app.SaveLayout(true);
    const std::filesystem::path file = vesk::UserDataPath(vesk::UserDataKind::Settings, "layout.ini");
    ASSERT_TRUE(std::filesystem::exists(file));
    // The harness draws the interface alone, so the test makes the request, carries it out and
    // clears it by hand, between two frames as Dear ImGui's windows require.
    app.resetLayoutRequested = true;
    app.ResetLayout();  // as the frame does before the interface frame begins
    app.resetLayoutRequested = false;
    h.Frame({}, {}, tool);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ScreenHarness::Shown("Tool")->Pos.x, 100);
    EXPECT_EQ(ScreenHarness::Shown("Tool")->Pos.y, 120);
    EXPECT_EQ(ScreenHarness::Shown("Game")->Pos.y, 0);
}

// Each case puts its event into the world as the game would and lets one frame pick it up. The
// medal must then be in the records exactly once, wait in the queue of notices, and be on show.
// For the rocks, 25 events together earn one medal.
TEST_F(ScreensTest, APlayMedalIsRecordedOnceAndAnnounced) {
    struct Case {
        const char* name;
        const char* event;
        std::vector<double> values;
        int times;
        const char* medal;
    };
    const Case cases[] = {
        {"a first line", "line", {3}, 1, "first_line"},
        {"a long line", "blast", {1, 7}, 1, "long_line"},
        {"a triple blast", "blast", {3, 8}, 1, "triple_blast"},
        {"a combo of five", "combo", {5}, 1, "combo_5"},
        {"a thousand glorbits", "line", {1000}, 1, "rudarera_1000"},
        {"25 rocks", "rock", {}, 25, "rocks_25"},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        Arrange(app, h, Start::kPlaying);
        // Stopping the level keeps it from adding events of its own, and lets the notice show at
        // once: while a level runs, notices wait, as the next test checks.
        app.session.speed = 0;
        for (int i = 0; i < c.times; ++i) {
            std::vector<vesk::json::Value> values;
            for (double v : c.values) values.emplace_back(v);
            app.session.world.Emit(c.event, values);
        }
        h.Settle();
        // A reference, so the second count below sees what the later frame did to the list.
        const auto& earned = app.settings.records.earnedMedals;
        EXPECT_EQ(std::count(earned.begin(), earned.end(), c.medal), 1) << c.name;
        ASSERT_FALSE(app.medals.toasts.empty()) << c.name;
        // Searched for and not compared with the whole queue, so a case still holds if its event
        // earns another medal besides.
        EXPECT_NE(std::find(app.medals.toasts.begin(), app.medals.toasts.end(), c.medal), app.medals.toasts.end())
            << c.name;
        EXPECT_GE(app.toastStart, 0) << c.name << ": the front notice is showing";
        h.Settle();  // the same events are not counted again
        EXPECT_EQ(std::count(earned.begin(), earned.end(), c.medal), 1) << c.name;
    }
}

// A negative toastStart means no notice is showing. The medal is in the queue from the start, but
// three frames of a running level must not begin it; once the outcome is set, the next frame does.
TEST_F(ScreensTest, AMedalWonWhileALevelRunsIsAnnouncedOnceItIsDecided) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    Arrange(app, h, Start::kPlaying);
    app.medals.UnlockMedal("first_line");
    h.Settle(3);
    EXPECT_LT(app.toastStart, 0) << "the head-up display stays clear while the level runs";
    ASSERT_EQ(app.medals.toasts.size(), 1u);
    app.session.world.outcome = 1;
    h.Settle();
    EXPECT_GE(app.toastStart, 0);
}

TEST_F(ScreensTest, MedalNoticesPlayOneAfterAnother) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.medals.UnlockMedal("first_line");
    app.medals.UnlockMedal("combo_5");
    h.Settle();
    ASSERT_EQ(app.medals.toasts.size(), 2u);
    app.time.clock += 4.3;
    h.Settle();
    ASSERT_EQ(app.medals.toasts.size(), 1u);
    EXPECT_EQ(app.medals.toasts.front(), "combo_5");
    EXPECT_LT(app.toastStart, 0) << "the next notice starts the frame after";
    h.Settle();
    EXPECT_GE(app.toastStart, 0);
}

// The Options and Joypad settings windows write their bodies one and a half times the usual
// size; a child window's size multiplies its parent's, so the body must not scale again (at
// twice the size the buttons' labels were cut off).
TEST_F(ScreensTest, PanelBodiesWriteAtTheirWindowsSize) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.navigator.Open(Panel::kOptions);
    for (const bool joypad : {false, true}) {
        if (joypad) app.navigator.Open(Panel::kJoypad);
        h.Settle(2);
        const char* name = joypad ? "Joypad settings" : "Options";
        const ImGuiWindow* window = ScreenHarness::Shown(name);
        ASSERT_NE(window, nullptr) << name;
        // Exactly one child window is expected, so index 0 is sure to be the body. Were another
        // child added to the panel, the check below could look at the wrong one.
        ASSERT_EQ(window->DC.ChildWindows.Size, 1) << name << ": its body";
        // The window's scale is 1.5 and the body's multiplies it: 1 keeps the text at 1.5, while a
        // second 1.5 would make it 2.25.
        EXPECT_FLOAT_EQ(window->DC.ChildWindows[0]->FontWindowScale, 1) << name << ": the body takes its window's size";
    }
}

// The Updates window open as the menu bar's button opens it, with no check made.
void OpenUpdatesWindow(App& app) {
    // The check is turned off before Start, and the work object is in place for it. Start is what
    // makes updates, so that pointer may be followed only after it.
    app.settings.update_check = false;
    app.updating.updateWork = std::make_unique<vesk::updater::UpdateWork>();
    app.updating.Start();
    app.updating.updates->updateWindowOpen = true;
}

// Options and the Updates window take turns: with Updates open, the Options button closes it and
// does not open Options in the same press. So both flags must be false after each act, and for the
// move to the map likewise.
TEST_F(ScreensTest, OptionsAndLeavingTheScreenCloseTheUpdatesWindow) {
    struct Case {
        const char* name;
        bool onPlay;                                      // else on the title
        std::function<void(App&, ScreenHarness&)> act;  // with the Updates window open
    };
    const Case cases[] = {
        {"the title's Options button", false,
         [](App&, ScreenHarness& h) {
             const vesk::app::VisibleItem* button = vesk::app::FindVisibleItem("Options");
             ASSERT_NE(button, nullptr);
             h.Click(button->rect.GetCenter());
         }},
        // The Updates window stands over the pause menu's buttons: this calls what its Options calls.
        {"Options toggled over the pause menu", true, [](App& app, ScreenHarness&) { app.navigator.ToggleOptions(); }},
        {"going from the title to the map", false, [](App& app, ScreenHarness&) { app.OpenLevelMap(1); }},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        if (c.onPlay) {
            Arrange(app, h, Start::kPlaying);
            app.OpenPauseMenu();
            h.Settle();
        }
        OpenUpdatesWindow(app);
        // The window is drawn and checked before the act, so a case can't pass merely because
        // Updates never came up.
        h.Settle(2);
        ASSERT_TRUE(ScreenHarness::Shown("Updates###updates")) << c.name;
        c.act(app, h);
        h.Settle();
        EXPECT_FALSE(app.updating.updates->updateWindowOpen) << c.name;
        EXPECT_FALSE(app.optionsOpen) << c.name << ": it closed the Updates window instead of opening";
    }
}

// The achievements' art is no part of the title's: the title leaves it for later, and the
// achievements screen has it, with its badge sheet's layout, from its first frame on.
TEST_F(ScreensTest, TheAchievementsArtComesWithItsScreenNotWithTheTitle) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    h.Settle(2);
    EXPECT_TRUE(app.uiArt.loaded);
    EXPECT_FALSE(app.uiArt.medalsLoaded);
    EXPECT_EQ(app.uiArt.rows, 0);
    app.navigator.Show(ScreenId(3));
    h.Frame();
    EXPECT_TRUE(app.uiArt.medalsLoaded);
    EXPECT_GT(app.uiArt.rows, 0);
    EXPECT_TRUE(app.uiArt.loaded);
}

TEST_F(ScreensTest, TheAchievementsScreenListsEveryMedal) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.navigator.Show(ScreenId(3));
    h.Settle(2);
    EXPECT_TRUE(ScreenHarness::Shown("##achievements"));
    // One hover entry for each medal of the table; a medal the screen left out would make the
    // counts differ.
    EXPECT_EQ(app.medalHover.size(), MedalTable().size());
    h.Frame({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(app.screen, 0) << "back to where it was opened from";
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// Reads a recorded game from the test data in the source tree. The checks are EXPECT because an
// ASSERT can't be used in a function that returns a value; if a file is missing, the test is
// marked as failed and carries on with what was parsed.
vesk::json::Value RecordedGame(const char* name) {
    std::string text;
    EXPECT_TRUE(vesk::ReadFile(std::filesystem::path(VESK_SOURCE_DIR) / "game/core/tests/data/level_replays" / name, text));
    vesk::json::Value replay;
    EXPECT_TRUE(vesk::json::Parse(text, replay).ok);
    return replay;
}

// One App goes through all the steps, so each starts from the clock, the screen and the demo the
// one before left. That is what lets the last step show that the second demo, level 13, comes next
// and not the first again.
TEST_F(ScreensTest, TheTitlePlaysItsDemosInTurnWhenLeftAlone) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.demos = {RecordedGame("level-001.json"), RecordedGame("level-013.json")};
    app.navigator.Show(ScreenId(0));
    struct Step {
        const char* what;
        double idle;     // seconds without input before the frame
        bool input;      // the player acts in the frame
        bool running;    // a demo runs after it
        int level;       // the level watched, when one runs
    };
    // The waits add up: 24 seconds are short of 25, and 1.1 more make 25.1, enough for the demo.
    // The player's move sets the count back to zero, so the next 24 are again too few and only the
    // 1.1 after them start the second.
    const Step steps[] = {
        {"not yet: 24 s idle", 24, false, false, 0},
        {"after 25 s the first demo plays", 1.1, false, true, 1},
        {"it keeps playing", 1, false, true, 1},
        {"the player moves: back to the title", 0, true, false, 0},
        {"the next demo waits another 25 s", 24, false, false, 0},
        {"then the second plays", 1.1, false, true, 13},
    };
    for (const Step& s : steps) {
        app.time.clock += s.idle;
        if (s.input) app.lastActivity = app.time.clock;  // as the frame sees the mouse move
        // Called before the frame, so a demo that begins or ends here is what the frame already
        // draws.
        app.UpdateTitleDemo();
        h.Frame();
        EXPECT_EQ(app.demoRunning, s.running) << s.what;
        EXPECT_EQ(app.screen, s.running ? 1 : 0) << s.what;
        if (s.running) {
            EXPECT_EQ(app.session.world.level.number, s.level) << s.what;
            EXPECT_TRUE(app.session.watching) << s.what;
            EXPECT_EQ(app.scoreBlock.gameReason, "it's the title's demo") << s.what;
        }
    }
}

// A demo runs on the play screen, so the screen's number alone can't choose the music: on screen 1
// a level in play gives "game", a decided one "gameover" and a demo still "title".
TEST_F(ScreensTest, TheMusicFollowsTheScreenAndTheTitlesDemoKeepsTheTitles) {
    struct Case {
        const char* name;
        std::function<void(App&, ScreenHarness&)> arrange;
        std::string scene;
    };
    const Case cases[] = {
        {"the title", [](App& app, ScreenHarness&) { app.navigator.Show(ScreenId(0)); }, "title"},
        {"the title's demo",
         [](App& app, ScreenHarness& h) {
             app.demos = {RecordedGame("level-001.json")};
             // Set past the 25 seconds of waiting, so a single call starts the demo.
             app.time.clock = 30;
             app.UpdateTitleDemo();
             h.Frame();
             ASSERT_TRUE(app.demoRunning);
             ASSERT_EQ(app.screen, 1);
         },
         "title"},
        {"a level in play", [](App& app, ScreenHarness& h) { Arrange(app, h, Start::kPlaying); }, "game"},
        {"a level decided", [](App& app, ScreenHarness& h) { Arrange(app, h, Start::kDecided); }, "gameover"},
        {"the level map", [](App& app, ScreenHarness&) { app.OpenLevelMap(1); }, "menu"},
        {"the friends screen of a player with a friend",
         [](App& app, ScreenHarness&) {
             app.navigator.Show(ScreenId(2));
             app.friendsScreen.music = true;
         },
         "friends"},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        c.arrange(app, h);
        EXPECT_EQ(app.MusicScene(), c.scene) << c.name;
    }
}

// The demo and the player's game use the same session. Once a real game has replaced the demo's,
// ending the demo must let go of it only, without stopping the session or going back to the title
// as it does when the player merely moves.
TEST_F(ScreensTest, AGameStartedOverTheDemoIsKeptAndShown) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.demos = {RecordedGame("level-013.json")};
    app.time.clock = 30;
    app.UpdateTitleDemo();
    h.Frame();
    ASSERT_TRUE(app.demoRunning);
    ASSERT_TRUE(app.RunLine("game.start level=1").ok);  // an AI or a script starts a game
    app.UpdateTitleDemo();
    h.Frame();
    EXPECT_FALSE(app.demoRunning);
    EXPECT_TRUE(app.Playing());
    EXPECT_EQ(app.session.world.level.number, 1);
    EXPECT_EQ(app.screen, 1);
}

TEST_F(ScreensTest, AGameStartedOverTheStillTitleIsPlayedNotLeftPaused) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.navigator.Show(ScreenId(0));
    app.session.speed = 0;  // as start-up leaves it behind the title
    ASSERT_TRUE(app.RunLine("game.start level=1").ok);  // an AI or a script starts a game
    // The harness's frame sees that session.starts differs from the last game it knew and calls
    // NewGameStarted, which brings up the play screen and sets the still session going.
    h.Frame();
    EXPECT_EQ(app.screen, 1);
    EXPECT_EQ(app.session.speed, 1);
    // A player who paused during play keeps the pause into the next game.
    app.session.speed = 0;
    // The play screen is already up this time, so the speed of 0 is the player's own pause and
    // must survive the start.
    ASSERT_TRUE(app.RunLine("game.start level=1").ok);
    h.Frame();
    EXPECT_EQ(app.session.speed, 0);
}

// Every case waits 30 seconds, which is enough for a demo on a bare title, so it is the
// arrangement alone that holds it back.
TEST_F(ScreensTest, NoDemoWhileAGameIsInProgressOrAWindowIsOpen) {
    struct Case {
        const char* name;
        std::function<void(App&)> arrange;
    };
    const Case cases[] = {
        {"a game in progress", [](App& app) {
             // The half second of play is what makes this a game in progress when the title is
             // shown over it; a demo would need the session and so lose the player's level.
             app.StartLevel(1);
             app.NewGameStarted();
             app.session.Advance(0.5);
             app.navigator.Show(ScreenId(0));
         }},
        {"Options open", [](App& app) { app.navigator.Open(Panel::kOptions); }},
        {"another screen", [](App& app) { app.navigator.Show(ScreenId(3)); }},
        {"the Updates window open", [](App& app) { OpenUpdatesWindow(app); }},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        app.demos = {RecordedGame("level-001.json")};
        c.arrange(app);
        h.Frame();
        app.time.clock += 30;
        app.UpdateTitleDemo();
        EXPECT_FALSE(app.demoRunning) << c.name;
    }
}

TEST_F(ScreensTest, TheTitleButtonsTakeThePlayerWhereTheySay) {
    struct Case {
        const char* name;
        bool inProgress;
        int button;  // from the top
        std::uint8_t screen;
        bool optionsOpen;
    };
    // A game in progress gives the column a sixth button: Continue stands first and Map second, so
    // those below move down by one and Achievements goes from 2 to 3, counted from 0.
    const Case cases[] = {
        {"Play opens the map", false, 0, 4, false},
        {"Achievements", false, 2, 3, false},
        {"Options opens over the title", false, 3, 0, true},
        {"Continue goes back to the game", true, 0, 1, false},
        {"Map while a game is in progress", true, 1, 4, false},
        {"Achievements while a game is in progress", true, 3, 3, false},
    };
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        ScreenHarness h(app);
        if (c.inProgress) {
            app.StartLevel(1);
            h.Settle();
            // The level has been played for a moment and then stopped, as it is behind the title,
            // so Continue has something to go back to and a speed to restore.
            app.session.Advance(0.5);
            app.session.speed = 0;
        }
        app.navigator.Show(ScreenId(0));
        h.Settle(2);
        const Stage stage = TitleStage(MainWorkArea());
        // The places come from the same layout functions as the screen's, so the click needs no
        // fixed pixels. The button's middle is its number times height and gap, plus half a
        // height: with 50 and 10, button 2 lies 2 * 60 + 25 = 145 below the column's top.
        const ButtonColumn column = TitleButtons(stage, TitleDesign(), c.inProgress ? 6 : 5);
        h.Click(ImVec2(column.x + column.width / 2,
                       column.y + float(c.button) * (column.height + column.gap) + column.height / 2));
        EXPECT_EQ(app.screen, c.screen) << c.name;
        EXPECT_EQ(app.optionsOpen, c.optionsOpen) << c.name;
        if (c.name == std::string("Continue goes back to the game")) { EXPECT_EQ(app.session.speed, 1) << c.name; }
    }
}

// The splash fades over the first screen from its first frame: the step of the frame that
// finished start-up (the time since the last loading frame, however long start-up took) is
// not part of the fade, so the first screen begins under the whole picture.
TEST_F(ScreensTest, TheSplashFadeBeginsWithTheWholePictureWhateverStartUpTook) {
    App app;
    Prepare(app);
    ScreenHarness h(app);
    app.front.splashPicture.texture = std::make_shared<vesk::gpu::Texture>();
    // Any pointer that isn't null will do as the texture's handle, since the harness has no device
    // and nothing is read through it.
    app.front.splashPicture.texture->uiTexture = &app;
    app.front.splashPicture.width = 1920;
    app.front.splashPicture.height = 1080;
    app.about.StartSplashFade(1.2);
    // The first step of 0.25 is left out, so the fade is still at 1.2; the second gives 1.2 - 0.25
    // = 0.95 and the third 0.95 - 0.1 = 0.85.
    const struct {
        double step;
        double left;
    } frames[] = {{0.25, 1.2}, {0.25, 0.95}, {0.1, 0.85}};
    for (const auto& frame : frames) {
        app.time.smoothed = frame.step;
        h.Frame();
        EXPECT_NEAR(app.fadeLeft, frame.left, 1e-6) << frame.step;
    }
    // Set without starting it (as a shot of the fade does), the fade takes every step.
    app.fadeLeft = 1.2;
    // The step is still 0.1 from the last frame above, and with no StartSplashFade before it
    // nothing is skipped: 1.2 - 0.1 = 1.1.
    h.Frame();
    EXPECT_NEAR(app.fadeLeft, 1.1, 1e-6);
    app.front.splashPicture = Sprite();
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The update check and the friends service begin behind the title, not before it: their first
// requests open the web client's libraries, which only made the title come later.
TEST_F(ScreensTest, TheUpdateCheckAndTheFriendsServiceWaitForTheTitle) {
    struct Case {
        const char* name;
        bool startupDone;  // what the end of start-up leaves
        bool titleShown;   // the title's first frame has been presented
        bool elsewhere;    // another screen came before the title was shown
        bool started;
    };
    // The services begin when start-up is over and either the title has been shown or the player
    // is already on another screen. The last case shows that a title on screen isn't enough by
    // itself.
    const Case cases[] = {
        {"start-up over, title not shown yet", true, false, false, false},
        {"title shown", true, true, false, true},
        {"another screen first", true, false, true, true},
        {"title shown before start-up is over", false, true, false, false},
    };
    // The friends service is pointed into the private home through the environment. The variables
    // belong to the whole process, so they are taken away again after the loop, or later tests
    // would see them.
    const std::filesystem::path folder = vesk::testing::PrivateHome() / "friends-wait";
    ::setenv("QZ_FRIENDS_FAKE", (folder / "canned.json").c_str(), 1);
    ::setenv("QZ_FRIENDS_DIR", folder.c_str(), 1);
    for (const Case& c : cases) {
        App app;
        Prepare(app);
        app.settings.update_check = false;
        app.updating.updateWork = std::make_unique<vesk::updater::UpdateWork>();
        app.startup.onlineDue = c.startupDone;
        if (c.titleShown) app.artLoader.TitleShown();
        if (c.elsewhere) app.navigator.Show(ScreenId(1));
        app.StartOnlineBehindTitle();
        EXPECT_EQ(app.updating.updates != nullptr, c.started) << c.name;
        EXPECT_EQ(app.friends.service.HasClient(), c.started) << c.name;
        // The address is kept to tell a second beginning from none: a new object would have
        // another address. In the cases that must not start, it is null and has to stay so.
        const vesk::updater::GameUpdates* begun = app.updating.updates.get();
        app.StartOnlineBehindTitle();  // every frame calls it; it begins them once
        EXPECT_EQ(app.updating.updates.get(), begun) << c.name;
    }
    ::unsetenv("QZ_FRIENDS_FAKE");
    ::unsetenv("QZ_FRIENDS_DIR");
}

}  // namespace
}  // namespace qz
