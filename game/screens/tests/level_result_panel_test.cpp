/*
 * Exercises the level result panel from the button's meaning down to the drawn vertices. The
 * button rules are tested without ImGui: facts go in, and the calls that come out are compared as
 * a list of strings, so their order counts too. The drawing tests run inside a headless ImGui
 * frame that is already open when a test body starts, and they read the finished draw lists and
 * the button state kept in the kit. Nothing is compared as a picture; positions, texture
 * coordinates and vertex colours stand in for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "game/screens/tests/headless_imgui.h"
#include <imgui_internal.h>

#include "game/screens/level_result_panel.h"

namespace qz {
namespace {

// Writes every action into one shared list, so a test sees order as well as content. The callbacks
// hold a pointer to this object, so it must stay alive and in place for as long as the actions are
// used.
struct Recorded {
    std::vector<std::string> calls;
    ResultActions Actions() {
        ResultActions a;
        a.startLevel = [this](std::int32_t n) { calls.push_back("start " + std::to_string(n)); };
        a.runLine = [this](const std::string& line) { calls.push_back(line); };
        a.setSpeed = [this](int s) { calls.push_back("speed " + std::to_string(s)); };
        a.openLevelMap = [this](std::int32_t n) { calls.push_back("map " + std::to_string(n)); };
        return a;
    }
};

TEST(LevelResultPanel, ButtonsDoWhatTheySay) {
    struct Case {
        const char* name;
        ResultButton button;
        bool won, watching;
        std::int32_t number;
        std::vector<std::string> calls;
    };
    // A restart or replay goes out as a command line, while moving to another level calls
    // startLevel. Winning level 5 points the map at 6, but winning 234 of 234 keeps it at 234, as
    // there is no later level.
    const std::vector<Case> cases{
        {"next level", ResultButton::kNext, true, false, 5, {"start 6"}},
        {"again restarts by command", ResultButton::kAgain, true, false, 5, {"game.restart", "speed 1"}},
        {"try again restarts by command", ResultButton::kAgain, false, false, 5, {"game.restart", "speed 1"}},
        {"play after watching starts the level afresh", ResultButton::kAgain, true, true, 5, {"start 5", "speed 1"}},
        {"watch it again", ResultButton::kWatch, false, false, 5, {"game.replay", "speed 1"}},
        {"map at the next level after a win", ResultButton::kMap, true, false, 5, {"map 6"}},
        {"map at this level after a loss", ResultButton::kMap, false, false, 5, {"map 5"}},
        {"map at the last level after winning it", ResultButton::kMap, true, false, 234, {"map 234"}},
    };
    for (const Case& c : cases) {
        ResultFacts f;
        f.won = c.won;
        f.watching = c.watching;
        f.number = c.number;
        f.levelCount = 234;
        LevelResultState state;
        // Opened first, so that the closing check below has an open panel to close.
        state.Open(true, "");
        Recorded r;
        ApplyResultButton(c.button, f, state, r.Actions());
        EXPECT_EQ(r.calls, c.calls) << c.name;
        EXPECT_FALSE(state.resultShown) << c.name;
    }
}

using HeadlessPanel = HeadlessImGui;

TEST_F(HeadlessPanel, DrawsTheResultAndClosesWhenUndecided) {
    World world;
    world.running = true;
    world.outcome = 1;
    world.level.number = 3;
    world.level.stars = {10, 20, 30};
    world.score = 25;
    const ResultFacts facts = ResultFactsOf(world, false, true, 100, false, "it was rewound", 234);
    LevelResultState state;
    state.Open(false, "it was rewound");
    UiKit kit;
    Recorded r;
    LevelResultFrame(state, kit, world, facts, Sprite{}, r.Actions());
    EXPECT_TRUE(state.resultShown);
    EXPECT_FALSE(state.appearing);
    EXPECT_TRUE(r.calls.empty());
    // A win on level 3 of 234 that was not watched and whose replay is kept offers all four
    // buttons, and each leaves one entry in the hover map.
    EXPECT_EQ(kit.buttonHover.size(), 4u) << "Next level, Again, Watch it again, Map";
    const ImGuiWindow* window = ImGui::FindWindowByName("##result");
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->DrawList->VtxBuffer.Size, 0);
    bool gold = false;  // two of the three fallback stars are earned, drawn gold
    // The empty sprite makes the panel draw its own stars, whose colour can be found only in the
    // vertices. A score of 25 passes the marks 10 and 20 but not 30.
    for (const ImDrawVert& v : window->DrawList->VtxBuffer) gold |= v.col == IM_COL32(0xF0, 0xC8, 0x30, 255);
    EXPECT_TRUE(gold);

    world.outcome = 0;  // a script started another game
    // The facts still describe the won game, so it is the world's outcome that closes the panel
    // here.
    LevelResultFrame(state, kit, world, facts, Sprite{}, r.Actions());
    EXPECT_FALSE(state.resultShown);
}

TEST_F(HeadlessPanel, NineSliceCornersNeverOverlap) {
    ImDrawList list(ImGui::GetDrawListSharedData());
    Reset(list);
    Sprite picture;
    // An empty texture object is enough, because the test reads geometry only and nothing is sent
    // to a device.
    picture.texture = std::make_shared<vesk::gpu::Texture>();
    picture.width = picture.height = 120;
    // Corners of 40 would need a height of 80, but only 30 is there, so they shrink to 30 / 2 = 15
    // on both axes.
    DrawNineSlice(&list, picture, ImVec2(0, 0), ImVec2(200, 30), 40, 40);
    // Nine separate quads of four vertices each; the indices used below rely on this layout.
    ASSERT_EQ(list.VtxBuffer.Size, 9 * 4);
    // The first quad is the top-left corner: as wide and high as half the smaller side.
    EXPECT_FLOAT_EQ(list.VtxBuffer[2].pos.x, 15);
    EXPECT_FLOAT_EQ(list.VtxBuffer[2].pos.y, 15);
    // Only the size on screen shrinks. The corner still shows its full 40 of the picture's 120
    // pixels, squeezed into 15.
    EXPECT_FLOAT_EQ(list.VtxBuffer[2].uv.x, 40.0f / 120);
    // Emptied again so that vertex 0 below belongs to the second drawing. Without a picture a
    // plain filled shape is drawn in its place.
    Reset(list);
    DrawNineSlice(&list, Sprite{}, ImVec2(0, 0), ImVec2(200, 30), 40, 40);
    ASSERT_GT(list.VtxBuffer.Size, 0);
    EXPECT_EQ(list.VtxBuffer[0].col, IM_COL32(74, 51, 34, 240));
}

TEST_F(HeadlessPanel, ButtonHoverJumpsWithoutMotion) {
    UiKit kit;
    kit.motion = false;
    // The first button covers 300 to 400 across and misses the mouse; the second covers 20 to 120
    // by 20 to 60 and lies under it, so only its being disabled keeps its highlight at zero.
    ImGui::GetIO().MousePos = ImVec2(50, 50);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground);
    ImGui::SetCursorScreenPos(ImVec2(300, 300));
    EXPECT_FALSE(UiButton(kit, "Far##a", ImVec2(100, 40)));
    EXPECT_EQ(kit.lastButtonHover, 0.0f);
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    EXPECT_FALSE(UiButton(kit, "Off##b", ImVec2(100, 40), false));
    EXPECT_EQ(kit.lastButtonHover, 0.0f) << "a disabled button never highlights";
    ImGui::End();
}

TEST_F(HeadlessPanel, AButtonPressedAndLetGoReturnsTrueOnceWithAClick) {
    UiKit kit;
    std::vector<std::string> sounds;
    kit.playSound = [&](std::string_view sound) { sounds.emplace_back(sound); };
    ImGuiIO& io = ImGui::GetIO();
    std::vector<bool> results;
    // ImGui takes in the mouse state at NewFrame, so the frame already open is ended first and
    // each pass below sets the mouse before starting its own.
    ImGui::EndFrame();
    // The first frame, with the button up, lets ImGui learn which window is under the mouse before
    // the press. The press is held for two frames, and the click counts on the fourth, when the
    // button is let go.
    for (bool down : {false, true, true, false, false}) {
        io.MousePos = ImVec2(60, 40);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 400));
        ImGui::Begin("press", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground);
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        results.push_back(UiButton(kit, "Go", ImVec2(100, 40)));
        ImGui::End();
        ImGui::EndFrame();
    }
    // Leaves a frame open again, as it was when the test began.
    ImGui::NewFrame();
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"ui_click"}));
    EXPECT_GT(kit.lastButtonHover, 0.0f) << "hovered, so it eases towards highlighted";
}

}  // namespace
}  // namespace qz
