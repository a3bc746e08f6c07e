#pragma once
// A screen harness: the application's whole interface drawn frame by frame through Dear ImGui
// without a window or a device, with the keys and the mouse set as the window's back end sets
// them, and every command line the interface runs recorded in order.
#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/app/tests/ui_context.h"
#include "game/app/desktop/app.h"
#include "game/core/tests/fixtures.h"

namespace qz::testing {

// Which modifier keys are held with a frame's keys.
struct Mods {
    bool ctrl = false, shift = false, alt = false;
};

class ScreenHarness {
public:
    using Mods = testing::Mods;
    explicit ScreenHarness(App& app, float width = 1280, float height = 800) : app_(app), context_(width, height) {
        ImGuiIO& io = ImGui::GetIO();
        // The named keys at the places the window's back end puts them.
        io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
        io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
        io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
        io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
        io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
        io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
        io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
        io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
        io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
        io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
        io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
        io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
        io.IniFilename = nullptr;
        app_.registry.SetObserver([this](const std::string& line, const vesk::cmd::Result& result) {
            lines.push_back(line);
            if (!result.ok) failures.push_back(result.text);
        });
    }

    // One frame with these keys down (as scancodes); they are let go at the next frame.
    // `extra` draws more of the interface after the application's (a test's own window).
    void Frame(std::initializer_list<int> keys = {}, Mods mods = {}, const std::function<void()>& extra = {}) {
        ImGuiIO& io = ImGui::GetIO();
        for (bool& down : io.KeysDown) down = false;
        for (int key : keys) io.KeysDown[key] = true;
        io.KeyCtrl = mods.ctrl;
        io.KeyShift = mods.shift;
        io.KeyAlt = mods.alt;
        io.DeltaTime = 1.0f / 60;
        app_.time.clock += 1.0 / 60;
        ImGui::NewFrame();
        app_.DrawInterface();
        if (alsoDraw) alsoDraw();
        if (extra) extra();
        ImGui::Render();
        if (app_.Playing() && app_.session.starts != app_.lastGameCounter) app_.NewGameStarted();
    }
    // A quiet frame, so that a key pressed last frame is seen as let go.
    void Settle(int frames = 1) {
        for (int i = 0; i < frames; ++i) Frame();
    }

    // The mouse at a point with the left button down or up for one frame.
    void Mouse(ImVec2 at, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.MouseDown[0] = down;
        Frame();
    }
    // Presses and lets go the left button on a point.
    void Click(ImVec2 at) {
        Mouse(at, false);
        Mouse(at, true);
        Mouse(at, false);
    }

    // A window drawn this frame, by name; null when it was not.
    static const ImGuiWindow* Shown(const char* name) {
        const ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window != nullptr && window->Active ? window : nullptr;
    }

    std::function<void()> alsoDraw;     // drawn after the application's interface every frame
    std::vector<std::string> lines;     // every line run, in order
    std::vector<std::string> failures;  // the texts of those that failed

private:
    App& app_;
    vesk::app::testing::UiContext context_;
};

}  // namespace qz::testing
