/*
 * Runs the Dear ImGui widget set and the plugin panel windows in frames that are never shown, then
 * checks the values and windows left behind. The first test calls the widgets directly with no
 * player input, to see what the trip through ImGui's own types does to each value. The second
 * loads plugins through the fixture, draws two frames and looks the windows up by name. Widget
 * calls need a frame begun and a window open around them.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "engine/app/tests/ui_context.h"
#include "engine/script/plugins/imgui_plugin_ui.h"
#include "engine/script/plugins/tests/plugin_fixture.h"

namespace vesk::script::testing {
namespace {

// A Dear ImGui context that draws nowhere: one frame at a time, with a window open inside.
class HeadlessImGui {
public:
    // The member context_ is built before this body runs, so GetIO() already has a context to work
    // on.
    HeadlessImGui() { ImGui::GetIO().DeltaTime = 1.0f / 60.0f; }

    void BeginFrame() { ImGui::NewFrame(); }
    void EndFrame() { ImGui::Render(); }

private:
    app::testing::UiContext context_{1024, 768};
};

TEST(ImGuiPluginUi, ValuesPassThroughTheWidgetsTypes) {
    HeadlessImGui imgui;
    imgui.BeginFrame();
    ImGui::Begin("test");
    ImGuiPluginUi ui;
    // No player touches these, so a change comes from conversion alone. 0.1 is narrowed to a float
    // and back, halves round away from zero (2.5 to 3, -2.5 to -3), and 1e300 stops at the largest
    // 32-bit integer. That result is far above the maximum of 10: an untouched value isn't pulled
    // into the slider's range.
    const struct {
        double value, minimum, maximum;
        bool whole;
        double expected;
    } sliders[] = {
        {0.5, 0, 1, false, 0.5},   {0.1, 0, 1, false, double(0.1f)}, {2.5, 0, 10, true, 3},
        {-2.5, -10, 10, true, -3}, {1e300, 0, 10, true, 2147483647},  {7.0, 1.9, 10, true, 7},
    };
    for (const auto& s : sliders) {
        double value = s.value;
        EXPECT_FALSE(ui.Slider("s", value, s.minimum, s.maximum, s.whole));
        EXPECT_EQ(value, s.expected) << s.value;
    }

    // Of 600 characters 511 come back, and the cut alone doesn't count as an edit.
    std::string text(600, 'x');
    EXPECT_FALSE(ui.Input("t", text));
    EXPECT_EQ(text, std::string(511, 'x'));

    // -1 and 5 lie outside the three options and must still come back unchanged.
    for (const std::int32_t start : {-1, 0, 3, 5}) {
        std::int32_t index = start;
        EXPECT_FALSE(ui.Choice("c", index, {"a", "5", "?"}));
        EXPECT_EQ(index, start);
    }
    bool ticked = true;
    EXPECT_FALSE(ui.Checkbox("b", ticked));
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(ui.Button("go"));
    ui.Text("a");
    ui.Heading("h");
    ui.Separator();
    ui.SameLine();
    // Fractions outside 0..1 and NaN leave no result to check; the test only needs them to get
    // through the frame.
    ui.Progress(1.7, "");
    ui.Progress(-1, "half");
    ui.Progress(std::nan(""), "");
    ImGui::End();
    imgui.EndFrame();
}

class PanelWindowsTest : public PluginTest {};

TEST_F(PanelWindowsTest, EveryOpenPanelOfALoadedPluginGetsItsOwnWindow) {
    AddPlugin(own, "p", R"({"name": "Pal"})",
              "plugin.panel{title = 'Same', draw = function(ui) print('first') end}\n"
              "plugin.panel{title = 'Same', draw = function(ui) print('second') end}\n"
              "plugin.panel{title = 'Closed', open = false, draw = function(ui) print('closed') end}\n"
              "plugin.panel{title = 'Stopped', draw = function(ui) error('no') end}");
    AddPlugin(own, "off", "{}", "plugin.panel{title = 'Off', draw = function(ui) print('off') end}");
    Scan({"off"});
    // ImGui takes a window's identity from "###" onwards, so two panels titled Same stay apart by
    // plugin id and index.
    EXPECT_EQ(PanelWindowName("Same", "p", 1), "Same###plugin:p:1");

    HeadlessImGui imgui;
    int before = 0;
    for (int frame = 0; frame < 2; ++frame) {
        imgui.BeginFrame();
        DrawPluginPanels(plugins, 1.0f, nullptr, [&] { ++before; });
        imgui.EndFrame();
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"first", "second", "first", "second"}));
    EXPECT_EQ(Get("p").panels[3].error, "line 4: no");
    // Three open panels over two frames make six calls, so Stopped still gets its window in the
    // second frame, after its draw has failed.
    EXPECT_EQ(before, 6);
    for (const char* name : {"Same###plugin:p:0", "Same###plugin:p:1", "Stopped###plugin:p:3"}) {
        const ImGuiWindow* window = ImGui::FindWindowByName(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->Size.x, 340.0f) << name;
    }
    // A closed panel keeps its place in the count: Closed is 2 and has no window, and Stopped
    // after it is still 3.
    EXPECT_EQ(ImGui::FindWindowByName("Closed###plugin:p:2"), nullptr);
    EXPECT_EQ(ImGui::FindWindowByName("Off###plugin:off:0"), nullptr);
}

}  // namespace
}  // namespace vesk::script::testing
