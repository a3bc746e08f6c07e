// The assistant window drawn with the real interface library, without a display: every
// view must keep the library's begin/end pairs balanced (a mismatch aborts).
#include <imgui.h>

#include <algorithm>

#include "engine/ai/tests/assistant_fixture.h"
#include "engine/app/tests/ui_context.h"

namespace vesk::app::testing {
namespace {

class AssistantImGuiTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        SetAssistantMonoFont(ImGui::GetIO().Fonts->Fonts[0]);
        window.open = true;
    }
    void TearDown() override { SetAssistantMonoFont(nullptr); }
    void Frame() {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        window.Draw(1.5f);
        ImGui::Render();
    }
    UiContext context{1280, 800};
};

TEST_F(AssistantImGuiTest, EveryViewDraws) {
    Frame();  // the empty chat
    window.Ask("Look around");
    Frame();  // thinking
    Answer(200, ReplyBody({"Let me see."}, {{"u", "info_data", R"({"picture":true})"}, {"v", "level_edit", "{}"}}, "tool_use"));
    Frame();  // working, with tool lines
    Answer(500, "");
    Frame();  // an error with "Try again"
    window.showSettings = true;
    window.StartTest();
    Frame();  // the settings with a test in flight
    keys.keys.clear();
    window.ForgetKey();
    Frame();  // no key: the settings are forced open
    EXPECT_TRUE(window.showSettings);
    window.open = false;
    Frame();
}

TEST_F(AssistantImGuiTest, TheWindowFirstOpensWhollyOnTheScreen) {
    struct Case {
        float width, height, scale;
    };
    // 460 by 560 times the scale would run past the bottom of the last two screens.
    const Case cases[] = {{1280, 720, 1}, {800, 450, 1}, {1280, 800, 1.5f}, {400, 300, 1}};
    SetAssistantMonoFont(nullptr);
    ImGuiContext* outer = ImGui::GetCurrentContext();
    for (const Case& c : cases) {
        ImGuiContext* context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);  // a fresh one, with no window in it yet
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(c.width, c.height);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        for (int frame = 0; frame < 2; ++frame) {
            io.DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            window.Draw(c.scale);
            ImGui::Render();
        }
        // The window as the interface keeps it, read back the way any window reads its own.
        ImGui::NewFrame();
        ImGui::Begin("Assistant###Assistant");
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        ImGui::End();
        ImGui::Render();
        EXPECT_GE(pos.x, 0) << c.width << "x" << c.height;
        EXPECT_GE(pos.y, 0) << c.width << "x" << c.height;
        EXPECT_LE(pos.x + size.x, c.width) << c.width << "x" << c.height;
        EXPECT_LE(pos.y + size.y, c.height) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(size.x, std::min(460 * c.scale, c.width)) << c.width << "x" << c.height;
        if (c.height >= 60 + 560 * c.scale) {
            EXPECT_FLOAT_EQ(pos.y, 60);  // where it always opened
        }
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(outer);
    }
}

}  // namespace
}  // namespace vesk::app::testing
