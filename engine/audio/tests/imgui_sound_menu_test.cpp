// The Sound menu drawn through Dear ImGui without a window: a click on "Mute" in one frame
// reaches the settings and the engine.
#include "engine/audio/imgui_sound_menu.h"

#include <gtest/gtest.h>

#include "engine/app/tests/ui_context.h"
#include "engine/audio/tests/fake_device.h"

namespace vesk {
namespace {

TEST(ImGuiSoundMenuTest, ClickingMuteMutes) {
    app::testing::UiContext context(800, 600);
    auto audio = std::make_shared<testing::FakeAudio>();
    AudioEngine engine(testing::FakeFactory(audio), false);
    ASSERT_TRUE(engine.Start());
    Settings settings;
    MusicList list;
    std::string error;
    ASSERT_TRUE(list.Parse(R"({"radio": {"tracks": [{"file": "a.ogg"}]}})", error));
    TrackDirector director;
    director.Start(&list, 1);

    int saves = 0;
    ImVec2 mute{};
    // Frame 1 finds where "Mute" is; frames 2 and 3 press and release the mouse on it.
    for (int frame = 0; frame < 3; ++frame) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mute;
        io.MouseDown[0] = frame == 1;
        ImGui::NewFrame();
        ImGui::Begin("Sound", nullptr, ImGuiWindowFlags_NoMove);
        ImGui::SetCursorPos(ImVec2(8, 30));
        const ImVec2 top = ImGui::GetCursorScreenPos();
        app::ImGuiSoundMenuUi ui;
        app::DrawSoundMenu(ui, settings, engine, &director, &list, 1, [&saves] { ++saves; });
        mute = ImVec2(top.x + 10, top.y + ImGui::GetFrameHeight() * 0.5f);
        ImGui::End();
        ImGui::Render();
    }
    EXPECT_TRUE(settings.muted);
    EXPECT_TRUE(engine.Muted());
    EXPECT_EQ(audio->masterVolume, 0);
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace vesk
