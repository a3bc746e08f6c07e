#pragma once
// The whole application's frames without a window or a graphics device, with a game
// controller plugged in through SDL's virtual joysticks under the dummy video driver and
// the platform's mouse set by the test, as the window's back end would set it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <cfloat>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/tests/ui_context.h"
#include "engine/app/tests/virtual_pad.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_documents.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/core/tests/fixtures.h"

namespace qz::testing {

// Three levels of the zigzag fixture and the game's commands.
inline void PrepareApp(App& app) {
    for (int n = 1; n <= 3; ++n) {
        Level level = fixture::MakeLevel(fixture::kZigzag);
        level.number = n;
        level.id = "level00" + std::to_string(n);
        app.levels.push_back(level);
    }
    app.InitScripting();
    app.padReader.LoadMap();
}

class PadHarness : public ::testing::Test {
protected:
    PadHarness() {
        vesk::testing::PrivateHome();
        RegisterDesktopGame();
        std::error_code ignored;
        std::filesystem::remove(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"), ignored);
        std::filesystem::remove(vesk::UserDataPath(vesk::UserDataKind::Autosave, "game.json"), ignored);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        sdl_ = SDL_Init(SDL_INIT_VIDEO) == 0;
        EXPECT_TRUE(sdl_) << SDL_GetError();
        ui_.emplace(1280, 900);
        app.emplace();
        PrepareApp(*app);
    }
    ~PadHarness() override {
        app.reset();
        ui_.reset();
        if (sdl_) SDL_Quit();
    }

    // One frame of the game (a quarter of a second: the frame clock's longest step, as the
    // test's frames are far apart on the clock), with the platform's mouse as the test has it.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = mouse;
            io.MouseDown[ImGuiMouseButton_Left] = mouseDown;
            app->Frame();
        }
    }
    // Starts a level and runs a frame so that the board has its place on the screen.
    void StartLevel(int level = 1) {
        ASSERT_TRUE(app->registry.RunLine("game.start level=" + std::to_string(level)).ok);
        ASSERT_TRUE(app->registry.RunLine("game.speed speed=1").ok);
        Frame();
        ASSERT_EQ(app->screen, 1);
    }
    // A new application object that starts from the settings on disk, as the next run would.
    void Restart() {
        app.emplace();
        app->settings.Load();
        app->padReader.LoadMap();
    }
    // A pad button pressed for a frame and let go for a frame.
    void Tap(SDL_GameControllerButton button) {
        device->Button(button, true);
        Frame();
        device->Button(button, false);
        Frame();
    }
    // The centre of a cell on the screen.
    ImVec2 CellCentre(int x, int y) const {
        return ImVec2(app->play.view.layout.CellCentreX(float(x)), app->play.view.layout.CellCentreY(float(y)));
    }

    ImVec2 mouse{-FLT_MAX, -FLT_MAX};  // the platform's mouse: none until the test moves it
    bool mouseDown = false;
    std::optional<App> app;
    std::optional<vesk::app::testing::VirtualPad> device{std::in_place, "Pad"};

private:
    bool sdl_ = false;
    std::optional<vesk::app::testing::UiContext> ui_;
};

}  // namespace qz::testing
