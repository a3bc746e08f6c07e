// The Joypad settings window played with the pad alone: moving through its buttons,
// choosing a new button for an action, vibration, the usual buttons back and closing.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <string>

#include <imgui_internal.h>

#include "engine/foundation/product_info.h"
#include "game/app/desktop/tests/pad_harness.h"

namespace qz {
namespace {

class Joypad : public testing::PadHarness {
protected:
    // Opens the window over Options; the interface puts the pad on its first item a frame later.
    void Open() {
        app->navigator.Open(Panel::kOptions);
        app->navigator.Open(Panel::kJoypad);
        Frame(2);
    }
};

// The window's items from its top, as the pad's D-pad reaches them: the close button, then
// down the right half of the table (the action in row 7 first), the Vibration box, the
// usual buttons and, to the right of it, Done.
constexpr int kPause = 7, kFast = 3;

TEST_F(Joypad, ThePadChoosesANewButtonForAnActionAndTheChoiceOutlivesARestart) {
    StartLevel();
    Open();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // to "Pause"
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(app->padCapture, kPause);
    Tap(SDL_CONTROLLER_BUTTON_Y);  // "Fast"'s button
    EXPECT_EQ(app->padCapture, -1);
    EXPECT_EQ(app->padInput.map[kPause], 3);
    EXPECT_EQ(app->padInput.map[kFast], 6);  // the old button of "Pause"
    EXPECT_TRUE(app->joypadOpen);
    EXPECT_EQ(app->session.speed, 1);  // the window covers the board: Y is not "Fast" here
    EXPECT_EQ(app->settings.padMap,
              "click=A,action1=B,action2=X,fast=Select,prev=LB,next=RB,menu=Start,pause=Y,up=D-pad up,"
              "down=D-pad down,left=D-pad left,right=D-pad right,cycle=RS");

    Restart();
    EXPECT_EQ(app->padReader.ButtonOf("pause"), 3);
    EXPECT_EQ(app->padReader.ButtonOf("fast"), 6);
}

TEST_F(Joypad, BWhileChoosingIsTheChoiceAndOtherwiseClosesTheWindow) {
    StartLevel();
    Open();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(app->padCapture, kPause);
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(app->padInput.map[kPause], 1);
    EXPECT_TRUE(app->joypadOpen);
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(app->joypadOpen);
}

TEST_F(Joypad, VibrationTheUsualButtonsAndDoneAreReachedWithThePad) {
    StartLevel();
    app->padInput.map[kPause] = 3;
    app->padInput.map[kFast] = 6;
    Open();
    for (int i = 0; i < 8; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(app->settings.padVibration);
    EXPECT_FALSE(app->padInput.pad.vibration);
    vesk::Settings saved;
    saved.Load();
    EXPECT_FALSE(saved.padVibration);

    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // "Back to the usual buttons"
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(app->padInput.map, vesk::app::DefaultPadMap());
    EXPECT_EQ(app->settings.padMap, vesk::app::FormatPadMap(vesk::app::DefaultPadMap()));

    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // "Done"
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(app->joypadOpen);
}

TEST_F(Joypad, TheFirstPressOfAOnAWindowJustOpenedPressesItsFocusedItem) {
    StartLevel();
    Open();
    Tap(SDL_CONTROLLER_BUTTON_A);  // on the close button, where the window put the focus
    EXPECT_FALSE(app->joypadOpen);
}

TEST_F(Joypad, ACaptureEndsWithItsWindow) {
    StartLevel();
    Open();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(app->padCapture, kPause);
    app->navigator.Close(Panel::kJoypad);
    Frame();
    EXPECT_EQ(app->padCapture, -1);
    Tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(app->padInput.map, vesk::app::DefaultPadMap());
}

TEST_F(Joypad, ClosingOptionsClosesItAndEndsTheCapture) {
    StartLevel();
    Open();
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(app->padCapture, kPause);
    app->navigator.Close(Panel::kOptions);  // its Done button
    Frame();
    EXPECT_FALSE(app->joypadOpen);
    EXPECT_EQ(app->padCapture, -1);
}

// Whether the interface's navigation is on the item with the label in a window whose name
// begins with the prefix (a panel body is a child window named after its parent).
bool NavIsOn(const char* prefix, const std::string& label) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (ImGuiWindow* window : g.Windows) {
        if (std::strncmp(window->Name, prefix, std::strlen(prefix)) == 0 && g.NavId == window->GetID(label.c_str())) {
            return true;
        }
    }
    return false;
}

// The pad alone from the board to the Joypad settings and back: Start opens the pause menu,
// the D-pad and A go through it and Options, B backs out one window at a time.
TEST_F(Joypad, ThePauseMenuAndOptionsAreWalkedWithThePad) {
    StartLevel();
    Tap(SDL_CONTROLLER_BUTTON_Y);  // fast
    ASSERT_EQ(app->session.speed, 2);
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(app->pauseMenuOpen);
    EXPECT_EQ(app->session.speed, 0);
    EXPECT_FALSE(app->padCursorActive);
    Tap(SDL_CONTROLLER_BUTTON_A);  // "Carry on" has the focus
    EXPECT_FALSE(app->pauseMenuOpen);
    EXPECT_EQ(app->session.speed, 2);

    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(app->pauseMenuOpen);
    Tap(SDL_CONTROLLER_BUTTON_START);  // Start again carries on too
    EXPECT_FALSE(app->pauseMenuOpen);
    EXPECT_EQ(app->session.speed, 2);

    Tap(SDL_CONTROLLER_BUTTON_START);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);  // "Options"
    ASSERT_TRUE(app->optionsOpen);
    // A walks down the Options' buttons, passing over About, which would open a window of its own.
    const std::string about = std::string("About ") + vesk::ProductInfo::Current().title;
    int steps = 0;
    while (!app->joypadOpen && steps++ < 20) {
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        if (NavIsOn("Options/##options", about)) continue;
        Tap(SDL_CONTROLLER_BUTTON_A);
        if (!app->optionsOpen) break;
    }
    ASSERT_TRUE(app->joypadOpen) << "no Joypad settings button below the Options' first item";

    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(app->joypadOpen);
    EXPECT_TRUE(app->optionsOpen);
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(app->optionsOpen);
    EXPECT_TRUE(app->pauseMenuOpen);
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(app->pauseMenuOpen);
    EXPECT_EQ(app->session.speed, 2);

    // B closes About too.
    app->navigator.Open(Panel::kAbout);
    Frame();
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(app->aboutOpen);
}

}  // namespace
}  // namespace qz
