// The assistant window drawn with the real interface library, without a display: every
// view must keep the library's begin/end pairs balanced (a mismatch aborts).
#include <imgui.h>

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

}  // namespace
}  // namespace vesk::app::testing
