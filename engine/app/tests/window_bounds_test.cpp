/*
 * Loads a saved window layout under various interface scales and screen sizes, draws a few frames,
 * and checks that every window ends inside the screen. Windows that were drawn are checked through
 * ImGui's live windows, and one that never was through its stored settings. Each case has a
 * context of its own, so no layout or scale carries over.
 */
#include "engine/app/window_bounds.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/app/tests/ui_context.h"
#include "engine/app/window_layout.h"

namespace vesk::app {
namespace {

// A layout saved at one interface scale on one screen and loaded at another scale on
// another screen: every window, shown now or later, ends within the screen.
TEST(WindowBounds, EveryWindowLiesWithinTheScreenAfterALoadAndAScaleChange) {
    struct Case {
        float scaleBefore, scaleAfter, width, height;
    };
    // At scale 2 the console is saved as 1520 by 1280, larger than a 1280 by 720 screen in both
    // directions. Even unscaled, its height of 640 is too much for the screen of 600.
    const Case cases[] = {
        {2.0f, 1.0f, 1280, 720}, {2.0f, 2.0f, 1280, 720}, {1.0f, 2.0f, 1280, 720}, {1.0f, 1.0f, 1440, 900},
        {3.0f, 1.0f, 960, 600},  {1.0f, 3.0f, 960, 600},  {2.5f, 1.5f, 1920, 1080},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.scaleBefore) + " -> " + std::to_string(c.scaleAfter) + " on " +
                                 std::to_string(int(c.width)) + "x" + std::to_string(int(c.height));
        testing::UiContext context(c.width, c.height);
        // ScaleAllSizes multiplies the sizes already in the style, so it must run just once per
        // context.
        ImGui::GetStyle().ScaleAllSizes(c.scaleAfter);
        ImGui::GetIO().FontGlobalScale = c.scaleAfter;
        // The console's default size (760 by 640) at the earlier scale, saved at the right and
        // bottom of a 1440 by 900 screen; another window far outside; one sized by its content.
        const auto saved = [&](const char* window, float x, float y, float w, float h) {
            // Only the size is multiplied by the earlier scale; the position is written as given.
            // Both are cut to whole numbers, as the settings format expects.
            return std::string("[Window][") + window + "]\nPos=" + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                   "\nSize=" + std::to_string(int(w * c.scaleBefore)) + "," + std::to_string(int(h * c.scaleBefore)) +
                   "\n\n";
        };
        const std::string layout = saved("Script console", 600, 200, 760, 640) +
                                   saved("Plugins", 5000, -300, 400, 300) + saved("Never shown yet", 1400, 880, 500, 300) +
                                   saved("Sized by content", 1300, 850, 10, 10);
        // The result is an error text, so an empty one means the layout was accepted.
        ASSERT_EQ(LoadWindowLayout(layout), "") << name;
        // One frame is not enough: a window sized by its content learns that size from the frame
        // before, and only then can it be moved to fit.
        for (int frame = 0; frame < 3; ++frame) {
            ImGui::NewFrame();
            // Called inside the frame but before the first Begin, so that the windows are drawn
            // where it has put them.
            KeepWindowsOnScreen();
            ImGui::Begin("Script console");
            ImGui::Text("output");
            ImGui::End();
            ImGui::Begin("Plugins");
            ImGui::End();
            ImGui::Begin("Sized by content", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
            ImGui::Text("a line of some length that grows with the scale");
            ImGui::End();
            ImGui::Render();
        }
        for (const char* window : {"Script console", "Plugins", "Sized by content"}) {
            const ImGuiWindow* shown = ImGui::FindWindowByName(window);
            ASSERT_NE(shown, nullptr) << name << ": " << window;
            EXPECT_GE(shown->Pos.x, 0) << name << ": " << window;
            EXPECT_GE(shown->Pos.y, 0) << name << ": " << window;
            EXPECT_LE(shown->Pos.x + shown->Size.x, c.width) << name << ": " << window;
            EXPECT_LE(shown->Pos.y + shown->Size.y, c.height) << name << ": " << window;
        }
        // A window that was never begun has no ImGuiWindow, only its settings entry, found by the
        // hash of its name. Checking it there shows that it will open on the screen later.
        const ImGuiWindowSettings* later = ImGui::FindWindowSettings(ImHashStr("Never shown yet"));
        ASSERT_NE(later, nullptr) << name;
        EXPECT_GE(later->Pos.x, 0) << name;
        EXPECT_LE(later->Pos.x + later->Size.x, c.width) << name;
        EXPECT_LE(later->Pos.y + later->Size.y, c.height) << name;
    }
}

}  // namespace
}  // namespace vesk::app
