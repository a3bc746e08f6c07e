/*
 * Draws the result panel with ImGui and carries out the button pressed on it. LevelResultFrame
 * runs once per frame: it decides whether the panel stays open, has DrawLevelResult draw the
 * facts, and hands a pressed button to ApplyResultButton, which closes the panel and then calls
 * the matching actions. Heading, reason, lines, star count and button list come from functions
 * over ResultFacts, so the code here settles layout, colour and effect.
 */
#include "game/screens/level_result_panel.h"

#include <cmath>

#include <imgui.h>

namespace qz {

namespace {

// A five-pointed star for when the star picture is missing.
void FallbackStar(ImDrawList* list, ImVec2 min, float w, ImU32 colour) {
    // The centre sits a little below the middle because a star standing on two points reaches 0.5
    // w up but only about 0.4 w down.
    const ImVec2 c(min.x + w * 0.5f, min.y + w * 0.52f);
    ImVec2 points[10];
    for (int i = 0; i < 10; ++i) {
        // Even corners are the tips and odd ones the notches between them; the angle starts
        // straight up, as y grows downwards, and moves a tenth of a turn each time.
        const float r = (i % 2 == 0 ? 0.5f : 0.2f) * w;
        const float a = -1.5707963f + float(i) * 0.6283185f;
        points[i] = ImVec2(c.x + std::cos(a) * r, c.y + std::sin(a) * r);
    }
    // Filled as five triangles about the centre and the inner pentagon.
    for (int i = 0; i < 10; i += 2) list->AddTriangleFilled(points[(i + 9) % 10], points[i], points[i + 1], colour);
    ImVec2 inner[5];
    for (int i = 0; i < 5; ++i) inner[i] = points[2 * i + 1];
    list->AddConvexPolyFilled(inner, 5, colour);
}

void DrawStars(const ResultFacts& facts, const Sprite& star, float scale) {
    const float w = scale * 64;
    const int earned = EarnedStars(facts);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // Three stars w wide, 1.2 w apart, span 2 * 1.2 w + w = 3.4 w; half of the width left over
    // centres the row.
    const float left = (ImGui::GetContentRegionAvail().x - 3.4f * w) * 0.5f + cursor.x;
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int i = 0; i < 3; ++i) {
        const ImVec2 min(left + float(i) * w * 1.2f, cursor.y);
        const ImU32 colour = i < earned ? IM_COL32_WHITE : IM_COL32(0x28, 0x28, 0x28, 160);
        if (star.Loaded())
            list->AddImage(star.Id(), min, ImVec2(min.x + w, min.y + w), ImVec2(0, 0), ImVec2(1, 1), colour);
        else
            FallbackStar(list, min, w, i < earned ? IM_COL32(0xF0, 0xC8, 0x30, 255) : colour);
    }
    // Drawing into the list doesn't move ImGui's cursor, so this reserves the row; without it the
    // score lines would land on the stars.
    ImGui::Dummy(ImVec2(3.4f * w, scale * 6 + w));
}

}  // namespace

std::optional<ResultButton> DrawLevelResult(UiKit& kit, const ResultFacts& facts, const Sprite& star,
                                            bool appearing) {
    const float scale = kit.scale;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The half pivot centres the panel on the point whatever its automatic size, and setting it
    // every frame follows a resized viewport.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.45f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    PushPanelStyle(scale);
    std::optional<ResultButton> pressed;
    if (ImGui::Begin("##result", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize)) {
        PanelHeader(kit, ResultHeading(facts).c_str(), nullptr);
        ImGui::SetWindowFontScale(1.4f);
        if (facts.won)
            DrawStars(facts, star, scale);
        else
            ImGui::TextUnformatted(LostReason(facts.why).c_str());
        const std::vector<std::string> lines = ResultLines(facts);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!facts.counts && i + 1 == lines.size())
                ImGui::TextDisabled("%s", lines[i].c_str());
            else
                ImGui::TextUnformatted(lines[i].c_str());
        }
        ImGui::SetWindowFontScale(1.0f);
        ImGui::Spacing();

        bool first = true;
        for (const ResultButtonInfo& b : ResultButtons(facts)) {
            if (!first) ImGui::SameLine(0, scale * 16);
            // The loop goes on after a press, so the remaining buttons are still drawn in that
            // frame.
            if (UiButton(kit, b.label.c_str(), ImVec2(scale * 200, scale * 56))) pressed = b.button;
            // Applies to the item just submitted, so it has to follow the button.
            if (first && appearing) ImGui::SetItemDefaultFocus();
            first = false;
        }
    }
    // ImGui wants End even when Begin returned false, and the pushed style is likewise popped on
    // both paths.
    ImGui::End();
    PopPanelStyle();
    return pressed;
}

void ApplyResultButton(ResultButton button, const ResultFacts& facts, LevelResultState& state,
                       const ResultActions& actions) {
    // Cleared before the actions run, so an action that opens the panel again is not undone.
    state.resultShown = false;
    switch (button) {
    case ResultButton::kNext:
        actions.startLevel(facts.number + 1);
        break;
    case ResultButton::kAgain:
        if (facts.watching)
            actions.startLevel(facts.number);
        else
            actions.runLine("game.restart");
        actions.setSpeed(1);
        break;
    case ResultButton::kWatch:
        actions.runLine("game.replay");
        actions.setSpeed(1);
        break;
    case ResultButton::kMap:
        actions.openLevelMap(MapLevelAfter(facts));
        break;
    }
}

}  // namespace qz

namespace qz {

void LevelResultFrame(LevelResultState& state, UiKit& kit, const World& world, const ResultFacts& facts,
                      const Sprite& star, const ResultActions& actions) {
    if (!state.resultShown || !world.running) return;
    if (world.outcome == 0) {
        state.resultShown = false;
        return;
    }
    const std::optional<ResultButton> pressed = DrawLevelResult(kit, facts, star, state.appearing);
    // Cleared only after a drawn frame; the early returns above leave it set, so the focus is not
    // lost.
    state.appearing = false;
    if (pressed) ApplyResultButton(*pressed, facts, state, actions);
}

}  // namespace qz
