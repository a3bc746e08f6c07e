// The Options and Joypad settings windows at every interface scale the uiScale setting allows:
// every button, check box and slider shows its whole label inside the window's margins, and
// on a screen too short for all of Options its body ends between lines, not across one.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/visible_items.h"
#include "game/app/desktop/tests/pad_harness.h"

namespace qz {
namespace {

class PanelFit : public testing::PadHarness {
protected:
    // The windows open at an interface scale, after the frames that let them take their width.
    void Show(float uiScale, bool joypad) {
        app->settings.uiScale = uiScale;
        app->restyle = true;
        app->navigator.Open(Panel::kOptions);
        joypad ? app->navigator.Open(Panel::kJoypad) : app->navigator.Close(Panel::kJoypad);
        Frame(4);
    }

    // The Options window's scrolling body, as last drawn; null when it wasn't.
    static const ImGuiWindow* OptionsBody(const ImGuiWindow* options) {
        const ImGuiWindow* body = nullptr;
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->ParentWindow == options && w->Active && std::string(w->Name).find("##options") != std::string::npos)
                body = w;
        return body;
    }

    // The items last drawn in a window, as the record of what is on screen has them.
    static std::vector<vesk::app::VisibleItem> ItemsOf(const char* window) {
        std::vector<vesk::app::VisibleItem> items;
        for (const vesk::app::VisibleItem& item : vesk::app::VisibleItems().previous)
            if (item.window == window && item.label != window) items.push_back(item);  // not the window itself
        return items;
    }
};

// Every scale the setting allows: 0.75 to 2 in steps of 0.05, as the View menu's slider sets it.
std::vector<float> AllowedScales() {
    std::vector<float> scales;
    for (int step = 15; step <= 40; ++step) scales.push_back(float(step) / 20);
    return scales;
}

TEST_F(PanelFit, OptionsAndJoypadSettingsShowEveryLabelWholeAtEveryScale) {
    // A screen tall enough for either window's whole body, so that nothing is scrolled away.
    ImGui::GetIO().DisplaySize = ImVec2(1920, 3200);
    struct Case {
        const char* window;
        bool joypad;
        std::vector<const char*> labels;  // some that must be there
    };
    const Case cases[] = {
        {"Options", false, {"About Orbalune", "Check for updates", "Once a month", "Everything", "Sound off",
                             "Things on screen move (panels, numbers)", "Joypad settings...", "Start afresh...",
                             "Advanced menu", "Done"}},
        {"Joypad settings", true, {"Vibration", "Back to the usual buttons", "Done", "A", "D-pad right"}},
    };
    const ImGuiStyle& style = ImGui::GetStyle();
    for (const Case& c : cases) {
        for (const float scale : AllowedScales()) {
            Show(scale, c.joypad);
            const std::string where = std::string(c.window) + " at " + std::to_string(scale);
            const ImGuiWindow* window = ImGui::FindWindowByName(c.window);
            ASSERT_NE(window, nullptr) << where;
            const std::vector<vesk::app::VisibleItem> items = ItemsOf(c.window);
            for (const char* label : c.labels) {
                EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.label == label; }))
                    << where << " lacks " << label;
            }
            // The framed items are the tallest: their height is the text's and the frame's padding.
            float framed = 0;
            for (const auto& item : items) framed = std::max(framed, item.rect.GetHeight());
            const float textSize = framed - 2 * style.FramePadding.y;
            const float left = window->Pos.x + window->WindowPadding.x;
            const float right = window->Pos.x + window->Size.x - window->WindowPadding.x;
            EXPECT_LE(window->Pos.x + window->Size.x, ImGui::GetIO().DisplaySize.x) << where;
            for (const auto& item : items) {
                const float text = ImGui::GetFont()->CalcTextSizeA(textSize, 1e30f, 0, item.label.c_str()).x;
                const bool frame = std::fabs(item.rect.GetHeight() - framed) < 0.5f;
                EXPECT_GE(item.rect.GetWidth() + 0.5f, text + (frame ? 2 * style.FramePadding.x : 0))
                    << where << ": " << item.label << " is cut";
                EXPECT_GE(item.rect.Min.x + 0.5f, left) << where << ": " << item.label << " in the left margin";
                EXPECT_LE(item.rect.Max.x, right + 0.5f) << where << ": " << item.label << " in the right margin";
            }
        }
    }
}

TEST_F(PanelFit, OnAShortScreenTheOptionsBodyEndsBetweenLines) {
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    for (const float scale : AllowedScales()) {
        Show(scale, false);
        const std::string where = "at " + std::to_string(scale);
        const ImGuiWindow* options = ImGui::FindWindowByName("Options");
        ASSERT_NE(options, nullptr);
        const ImGuiWindow* body = OptionsBody(options);
        ASSERT_NE(body, nullptr) << where;
        EXPECT_LE(options->Pos.y + options->Size.y, 720) << where;
        // An item cut by the body's foot ends exactly there, on its clipping edge.
        int shown = 0;
        for (const auto& item : ItemsOf("Options")) {
            if (item.rect.Min.y < body->Pos.y || item.rect.Max.y > body->Pos.y + body->Size.y + 0.5f) continue;
            ++shown;
            EXPECT_GT(std::fabs(item.rect.Max.y - body->ClipRect.Max.y), 0.5f) << where << ": " << item.label << " is cut";
        }
        EXPECT_GT(shown, 3) << where;
    }
}

// The window's own title grows with the interface's text: from scale 1 to any larger scale the
// room above the body grows at least as much as a line of the body's text (a framed line: a
// volume slider's height less its frame's padding).
TEST_F(PanelFit, TheTitleGrowsWithTheText) {
    ImGui::GetIO().DisplaySize = ImVec2(1920, 3200);
    const auto measure = [this](float scale, float& title, float& line) {
        Show(scale, false);
        const ImGuiWindow* options = ImGui::FindWindowByName("Options");
        ASSERT_NE(options, nullptr);
        const ImGuiWindow* body = OptionsBody(options);
        ASSERT_NE(body, nullptr);
        title = body->Pos.y - options->Pos.y;
        const vesk::app::VisibleItem* slider = vesk::app::FindVisibleItem("Everything");
        ASSERT_NE(slider, nullptr);
        line = slider->rect.GetHeight() - 2 * ImGui::GetStyle().FramePadding.y;
    };
    float title1 = 0, line1 = 0;
    measure(1, title1, line1);
    for (const float scale : AllowedScales()) {
        if (scale <= 1) continue;
        float title = 0, line = 0;
        measure(scale, title, line);
        EXPECT_GE(title - title1 + 0.5f, line - line1) << "at " << scale << ": the title stays small";
    }
}

// A volume slider's value, written in the middle of its frame, keeps clear of its grab at
// every scale: at 70% the text ends before the grab begins.
TEST_F(PanelFit, ASlidersValueKeepsClearOfItsGrab) {
    ImGui::GetIO().DisplaySize = ImVec2(1920, 3200);
    app->settings.volumes[0] = 0.7f;
    for (const float scale : AllowedScales()) {
        Show(scale, false);
        const std::string where = "at " + std::to_string(scale);
        const ImGuiStyle& style = ImGui::GetStyle();
        const vesk::app::VisibleItem* slider = vesk::app::FindVisibleItem("Everything");
        ASSERT_NE(slider, nullptr) << where;
        // The slider's item is its frame, then its label beside it.
        const float textSize = slider->rect.GetHeight() - 2 * style.FramePadding.y;
        const auto width = [&](const char* text) { return ImGui::GetFont()->CalcTextSizeA(textSize, 1e30f, 0, text).x; };
        const float frame = slider->rect.GetWidth() - style.ItemInnerSpacing.x - width("Everything");
        // As the library places them: the value centred, the grab along the frame within two
        // pixels of its ends.
        const float grab = std::min(style.GrabMinSize, frame);
        const float grabLeft = slider->rect.Min.x + 2 + 0.7f * (frame - 4 - grab);
        const float textRight = slider->rect.Min.x + (frame + width("70%")) / 2;
        EXPECT_LE(textRight, grabLeft) << where << ": the value is under the grab";
    }
}

}  // namespace
}  // namespace qz
