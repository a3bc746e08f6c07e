// A click or key tap that goes down and up between two interface frames, handed in through
// the platform layer's events on SDL's window-less video driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "engine/app/held_presses.h"
#include "engine/app/main_window.h"
#include "engine/app/text_editor.h"
#include "engine/app/tests/recording_game.h"
#include "engine/app/tests/ui_context.h"

namespace vesk::app {
namespace {

class HeldPresses : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(CreateMainWindow(testing::SmallWindowOptions("Press test", 640, 480), error)) << error;
        ui_ = std::make_unique<testing::UiContext>();
        ASSERT_TRUE(ImGui_ImplSDL2_InitForVulkan(MainWindow));
        UiPlatformReady = true;
    }
    void TearDown() override {
        if (UiPlatformReady) ImGui_ImplSDL2_Shutdown();
        UiPlatformReady = false;
        ui_.reset();
        DestroyMainWindow();
        unsetenv("SDL_VIDEODRIVER");
    }

    // One interface frame as the game makes it: a button and a look at the tapped key.
    void Frame() {
        ImGui_ImplSDL2_NewFrame();
        BeginPressFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("Presses");
        if (ImGui::Button("Go", ImVec2(120, 40))) ++clicks;
        button = ImGui::GetItemRectMin();
        hovered = ImGui::IsItemHovered();
        ImGui::End();
        keyPressed = ImGui::IsKeyPressed(SDL_SCANCODE_A, false);
        keyDown = ImGui::IsKeyDown(SDL_SCANCODE_A);
        ImGui::EndFrame();
    }

    // Hands every queued event to the platform layer, as the loop does between frames.
    void Drain() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event, game_);
    }

    static void PushButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    static void PushKey(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_A;
        SDL_PushEvent(&event);
    }

    static void PushKeyWith(Uint32 type, SDL_Scancode key, Uint16 mod) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
    static void PushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        SDL_PushEvent(&event);
    }
    // One interface frame with the editor in a window of its own.
    static void EditorFrame(TextEditor& editor) {
        ImGui_ImplSDL2_NewFrame();
        BeginPressFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("Editor");
        editor.Render("##code", ImVec2(0, 0), false);
        ImGui::End();
        ImGui::EndFrame();
    }

    static void PushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }
    static void PushLeave() {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_LEAVE;
        SDL_PushEvent(&event);
    }

    int clicks = 0;
    bool hovered = false;
    bool keyPressed = false;
    bool keyDown = false;
    ImVec2 button;

private:
    std::unique_ptr<testing::UiContext> ui_;
    testing::RecordingGame game_;
};

TEST_F(HeldPresses, AClickAndAKeyTapBetweenTwoFramesAreEachSeenOnce) {
    // A new window is laid out in its first frame and shown from its second.
    Frame();
    Frame();
    const int x = int(button.x) + 20, y = int(button.y) + 10;
    ASSERT_EQ(clicks, 0);

    // Both presses go down and up before the next frame begins.
    PushButton(SDL_MOUSEBUTTONDOWN, x, y);
    PushKey(SDL_KEYDOWN);
    PushButton(SDL_MOUSEBUTTONUP, x, y);
    PushKey(SDL_KEYUP);
    Drain();
    Frame();
    EXPECT_TRUE(keyPressed);
    Frame();
    EXPECT_EQ(clicks, 1);
    // The kept key is let go once a frame has seen it, and nothing is pressed twice.
    EXPECT_FALSE(keyDown);
    EXPECT_FALSE(keyPressed);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(keyDown);
}

TEST_F(HeldPresses, AKeyHeldAcrossFramesIsLetGoWhenItsReleaseArrives) {
    Frame();
    PushKey(SDL_KEYDOWN);
    Drain();
    Frame();
    EXPECT_TRUE(keyPressed);
    Frame();
    EXPECT_TRUE(keyDown);
    PushKey(SDL_KEYUP);
    Drain();
    Frame();
    EXPECT_FALSE(keyDown);
}

// The pointer over the window is seen whether or not the window has the keyboard's focus:
// items light up under it and menus open, as on every desktop; once it leaves, nothing is.
TEST_F(HeldPresses, ThePointerOverTheWindowHoversWithoutTheKeyboardFocus) {
    Frame();
    Frame();
    ASSERT_FALSE(hovered);
    PushMotion(int(button.x) + 20, int(button.y) + 10);
    Drain();
    Frame();
    EXPECT_TRUE(hovered);
    Frame();
    EXPECT_TRUE(hovered) << "the pointer stays where it last moved";
    PushLeave();
    Drain();
    Frame();
    EXPECT_FALSE(hovered);
}

// Keys and text that come within one frame reach the editor in the order they came: select
// all, then delete, empties it (the other order deletes one letter and selects the rest), and
// text typed around a key press lands on either side of it.
TEST_F(HeldPresses, KeysAndTextWithinOneFrameReachTheEditorInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void()> push;
        const char* text;
    };
    const Case cases[] = {
        {"select all, then backspace",
         [] {
             PushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL);
             PushKeyWith(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LCTRL);
             PushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE);
             PushKeyWith(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, KMOD_NONE);
         },
         ""},
        {"type, go home, type",
         [] {
             PushText("x");
             PushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_HOME, KMOD_NONE);
             PushKeyWith(SDL_KEYUP, SDL_SCANCODE_HOME, KMOD_NONE);
             PushText("y");
         },
         "yabcx"},
    };
    for (const Case& c : cases) {
        TextEditor editor;
        editor.SetText("abc");
        editor.SetCursor({0, 3});
        editor.RequestFocus();
        EditorFrame(editor);
        EditorFrame(editor);
        ASSERT_TRUE(editor.Focused()) << c.name;
        c.push();
        Drain();
        EditorFrame(editor);
        EXPECT_EQ(editor.GetText(), c.text) << c.name;
    }
}

}  // namespace
}  // namespace vesk::app
