// The game played with a controller: the pad's pointer over the board, a line drawn with
// the pad against the same line drawn with the mouse, the speed and rewind buttons, the
// rumble, the button map and the capture of a new button for an action.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/app/desktop/tests/pad_harness.h"

namespace qz {
namespace {

class AppPad : public testing::PadHarness {
protected:
    std::string InputLog() const { return vesk::json::ToText(WriteInputLog(app->session.world.log), -1); }
};

TEST_F(AppPad, TheStickMovesThePointerWithinTheBoardAndALittleBelowIt) {
    StartLevel();
    const PlayLayout board = app->play.view.layout;
    mouse = CellCentre(3, 4);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    ASSERT_TRUE(app->padCursorActive);
    // Full deflection: 900 pixels a second, a quarter of a second a frame.
    EXPECT_NEAR(app->padCursorX, std::min(mouse.x + 225, board.boardX + board.boardWidth - 2), 0.5);
    Frame(8);
    EXPECT_FLOAT_EQ(app->padCursorX, board.boardX + board.boardWidth - 2);
    // The interface's mouse is the pointer (on whole pixels, as the interface keeps it).
    EXPECT_EQ(ImGui::GetIO().MousePos.x, std::floor(app->padCursorX));

    device->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame(12);
    EXPECT_FLOAT_EQ(app->padCursorX, board.boardX + 2);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // pulled down
    Frame(12);
    EXPECT_FLOAT_EQ(app->padCursorY, board.boardY + board.boardHeight + 90 * app->displayScale);

    // Just past the dead zone it creeps at 0.35 of the speed.
    device->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Frame(12);
    const float top = app->padCursorY;
    EXPECT_FLOAT_EQ(top, board.boardY + 2);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTX, 8300);
    const float x = app->padCursorX;
    Frame();
    const float t = std::pow((8300.0f / 32767 - 0.25f) / 0.7f, 1.6f);
    EXPECT_NEAR(app->padCursorX - x, (0.65f * t + 0.35f) * 900 * 0.25f * t, 0.5);
}

TEST_F(AppPad, TheDPadStepsThePointerFromCellToCell) {
    StartLevel();
    struct Case {
        SDL_GameControllerButton button;
        int x, y;  // the cell the pointer then stands on
    };
    // The pointer starts off the board (no mouse at all): the first step is from the middle.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 4, 4}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 4, 3},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 3, 3},  {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 3, 4},
    };
    for (const Case& c : cases) {
        Tap(c.button);
        EXPECT_TRUE(app->padCursorActive);
        EXPECT_EQ(ImVec2(app->padCursorX, app->padCursorY).x, CellCentre(c.x, c.y).x) << c.x << "," << c.y;
        EXPECT_EQ(ImVec2(app->padCursorX, app->padCursorY).y, CellCentre(c.x, c.y).y) << c.x << "," << c.y;
    }
    for (int i = 0; i < 8; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(app->padCursorY, CellCentre(3, 8).y);  // the last row holds it
}

TEST_F(AppPad, ALineDrawnWithThePadIsTheLineTheMouseDraws) {
    const ImVec2 path[] = {{3, 6}, {3, 7}, {4, 7}, {4, 8}};
    // With the pad: D-pad to the first cell, hold A, step along, let go.
    StartLevel();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(app->padCursorY, CellCentre(3, 6).y);
    device->Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    device->Button(SDL_CONTROLLER_BUTTON_A, false);
    Frame(3);
    const std::string byPad = InputLog();
    const std::uint64_t padTick = app->session.world.tick;

    // With the mouse, frame for frame, in a fresh game.
    device->Unplug();
    app.emplace();
    testing::PrepareApp(*app);
    StartLevel();
    const auto moveTo = [&](const ImVec2& cell) { mouse = CellCentre(int(cell.x), int(cell.y)); };
    Frame(4);  // the two D-pad taps
    moveTo(path[0]);
    mouseDown = true;
    Frame();
    for (int i = 1; i < 4; ++i) {
        moveTo(path[i]);
        Frame(2);
    }
    mouseDown = false;
    Frame(3);
    EXPECT_EQ(app->session.world.tick, padTick);
    EXPECT_EQ(InputLog(), byPad);
    // Four touches and a release.
    EXPECT_EQ(app->session.world.log.size(), 5u) << byPad;
}

TEST_F(AppPad, TheMouseTakesOverWhenItMoves) {
    StartLevel();
    mouse = CellCentre(1, 1);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(app->padCursorActive);
    mouse.x += 1;  // a tremble of the hand
    Frame();
    EXPECT_TRUE(app->padCursorActive);
    mouse.x += 2;
    Frame();
    EXPECT_FALSE(app->padCursorActive);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, std::floor(mouse.x));
}

TEST_F(AppPad, HoldingTheClickButtonHoldsTheMouseButtonOnceAndLetsGoOnce) {
    StartLevel();
    device->Button(SDL_CONTROLLER_BUTTON_A, true);
    int clicks = 0, releases = 0;
    for (int i = 0; i < 6; ++i) {
        Frame();
        clicks += ImGui::IsMouseClicked(ImGuiMouseButton_Left) ? 1 : 0;
    }
    EXPECT_TRUE(app->padButtonDown);
    device->Button(SDL_CONTROLLER_BUTTON_A, false);
    for (int i = 0; i < 3; ++i) {
        Frame();
        releases += ImGui::IsMouseReleased(ImGuiMouseButton_Left) ? 1 : 0;
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(AppPad, APadUnpluggedInTheMiddleOfALineLetsGoOfIt) {
    StartLevel();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    device->Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(app->play.input.pointerDown);
    device->Unplug();
    Frame(3);
    EXPECT_FALSE(app->padButtonDown);
    EXPECT_FALSE(app->play.input.pointerDown);
    const World& world = app->session.world;
    ASSERT_EQ(world.log.size(), 3u);
    EXPECT_EQ(world.log[2].kind, kRelease);
}

TEST_F(AppPad, OverAWindowThePadNavigatesAndThePointerIsOff) {
    StartLevel();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(app->padCursorActive);
    app->play.result.resultShown = true;  // the level result over the board
    device->Button(SDL_CONTROLLER_BUTTON_A, true);
    device->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame();
    EXPECT_FALSE(app->padCursorActive);
    EXPECT_FALSE(app->padButtonDown);
    // What the interface saw of the pad in the frame (its inputs are cleared at the frame's end).
    const ImGuiIO& io = ImGui::GetIO();
    const auto down = [&io](ImGuiNavInput input) { return io.NavInputsDownDuration[input] >= 0; };
    EXPECT_TRUE(down(ImGuiNavInput_Activate));
    EXPECT_TRUE(down(ImGuiNavInput_LStickLeft));
    EXPECT_FALSE(down(ImGuiNavInput_LStickRight));
    EXPECT_TRUE(io.BackendFlags & ImGuiBackendFlags_HasGamepad);
    EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad);

    // On the board the pad's buttons are not the interface's.
    app->play.result.resultShown = false;
    Frame();
    EXPECT_FALSE(down(ImGuiNavInput_Activate));

    device->Unplug();
    Frame();
    EXPECT_FALSE(io.BackendFlags & ImGuiBackendFlags_HasGamepad);
}

TEST_F(AppPad, TheSpeedButtonsRunTheSpeedCommandsAndThePreviousButtonRewinds) {
    StartLevel();
    struct Case {
        SDL_GameControllerButton button;
        int speed;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_Y, 2},     // fast
        {SDL_CONTROLLER_BUTTON_Y, 1},     // and back
        {SDL_CONTROLLER_BUTTON_BACK, 0},  // pause
        {SDL_CONTROLLER_BUTTON_Y, 2},     // fast from pause
        {SDL_CONTROLLER_BUTTON_BACK, 0},
        {SDL_CONTROLLER_BUTTON_BACK, 1},  // and on again
    };
    for (const Case& c : cases) {
        Tap(c.button);
        EXPECT_EQ(app->session.speed, c.speed) << c.button;
    }
    Frame(16);  // four seconds of play to rewind into
    EXPECT_TRUE(app->scoreBlock.gameReason.empty());
    Tap(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(app->scoreBlock.gameReason, "it was rewound");
}

TEST_F(AppPad, RumbleRunsOnlyWhileThePadPlaysWithVibrationOn) {
    StartLevel();
    using Speeds = std::vector<std::pair<Uint16, Uint16>>;
    app->Rumble(1, 1, 1);  // the pointer is not in use yet
    EXPECT_TRUE(device->rumble.empty());
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    app->Rumble(1.5f, -0.2f, 1);
    EXPECT_EQ(device->rumble, (Speeds{{65535, 0}}));
    Frame(4);
    EXPECT_EQ(device->rumble.back(), (std::pair<Uint16, Uint16>{0, 0}));  // a second later it stops

    device->rumble.clear();
    app->settings.padVibration = false;
    Frame();
    app->Rumble(1, 1, 1);
    EXPECT_TRUE(device->rumble.empty());

    // The level's end shakes the pad.
    app->settings.padVibration = true;
    Frame();
    app->session.world.outcome = 1;
    Frame();
    EXPECT_EQ(device->rumble, (Speeds{{19660, 39321}}));
}

TEST_F(AppPad, TheButtonMapComesFromTheSettingAndAnOldBrokenOneIsDropped) {
    struct Case {
        const char* padMap;
        const char* kept;  // the setting after loading
        int fast, pause;   // their buttons
    };
    const Case cases[] = {
        {"", "", 3, 6},
        {"fast=Select", "fast=Select", 6, 3},
        {"up=D-pad down,down=D-pad right", "", 3, 6},
        {"up=D-pad down,down=D-pad right,right=A", "up=D-pad down,down=D-pad right,right=A", 3, 6},
    };
    for (const Case& c : cases) {
        app->settings.padMap = c.padMap;
        app->padReader.LoadMap();
        EXPECT_EQ(app->settings.padMap, c.kept) << c.padMap;
        EXPECT_EQ(app->padReader.ButtonOf("fast"), c.fast) << c.padMap;
        EXPECT_EQ(app->padReader.ButtonOf("pause"), c.pause) << c.padMap;
    }
    app->padInput.map.resize(2);  // a short map: the missing actions use A
    EXPECT_EQ(app->padReader.ButtonOf("fast"), 0);
    EXPECT_EQ(app->padReader.ButtonOf("nothing"), -1);
}

TEST_F(AppPad, ACapturedButtonSwapsWithItsOwnerAndIsSavedForTheNextStart) {
    StartLevel();
    const int pause = 7, fast = 3;  // rows of the action table
    app->navigator.Open(Panel::kOptions);
    app->navigator.Open(Panel::kJoypad);  // the capture's window
    app->padCapture = pause;
    app->padCaptureTime = 5;
    app->padCaptureRelease = true;
    device->Button(SDL_CONTROLLER_BUTTON_A, true);  // still held from choosing the action
    Frame();
    EXPECT_EQ(app->padCapture, pause);
    device->Button(SDL_CONTROLLER_BUTTON_A, false);
    Frame();
    Tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(app->padCapture, -1);
    EXPECT_EQ(app->padInput.map[pause], 3);         // Y
    EXPECT_EQ(app->padInput.map[fast], 6);          // the old button of "Pause"
    EXPECT_EQ(app->session.speed, 1);         // the press was the capture's, not "Fast"'s

    std::ifstream file(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("padMap=click=A,action1=B,action2=X,fast=Select,prev=LB,next=RB,menu=Start,pause=Y,"),
              std::string::npos)
        << text.str();

    Restart();
    EXPECT_EQ(app->padReader.ButtonOf("pause"), 3);
    EXPECT_EQ(app->padReader.ButtonOf("fast"), 6);
}

TEST_F(AppPad, ACaptureRunsOutAfterFiveSecondsWithoutAChange) {
    StartLevel();
    app->navigator.Open(Panel::kOptions);
    app->navigator.Open(Panel::kJoypad);
    app->padCapture = 0;
    app->padCaptureTime = 5;
    Frame(19);
    EXPECT_EQ(app->padCapture, 0);
    Frame();
    EXPECT_EQ(app->padCapture, -1);
    EXPECT_EQ(app->padInput.map, vesk::app::DefaultPadMap());
}

}  // namespace
}  // namespace qz
