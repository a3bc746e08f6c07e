// The level map drawn over the work area, with its pointer, key and wheel input.
#include <algorithm>
#include <cmath>

#include "game/screens/level_map.h"

namespace qz {

namespace {

ImFont* Heading(const UiKit& kit) { return kit.headingFont != nullptr ? kit.headingFont : ImGui::GetFont(); }

// Text with a dark shadow under it.
void ShadowedText(ImDrawList* list, ImFont* font, float size, ImVec2 at, ImU32 colour, const char* text) {
    const float offset = std::max(0.07f * size, 1.0f);
    list->AddText(font, size, ImVec2(at.x + offset, at.y + offset), IM_COL32(0, 0, 0, 192), text);
    list->AddText(font, size, at, colour, text);
}

bool KeyPressed(ImGuiKey key, bool repeat) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), repeat); }

void DrawBadge(ImDrawList* list, const UiKit& kit, const Level& level, ImVec2 c, float r, bool locked) {
    if (r * 0.9f >= 0.5f)
        list->AddCircleFilled(c, 0.9f * r, locked ? IM_COL32(90, 90, 100, 230) : IM_COL32(48, 144, 224, 255));
    const std::string number = std::to_string(level.number);
    ImFont* font = Heading(kit);
    const float size = 0.62f * r;
    const ImVec2 textSize = font->CalcTextSizeA(size, 1e9f, 0, number.c_str());
    const ImVec2 at(std::round(c.x - textSize.x / 2), std::round(c.y + 0.22f * r - textSize.y / 2));
    ShadowedText(list, font, size, at, locked ? IM_COL32(200, 200, 200, 255) : IM_COL32_WHITE, number.c_str());
}

void DrawMarker(ImDrawList* list, const LevelMapFrame& frame, const MapGeometry& g, float scroll) {
    const Level* level = nullptr;
    for (const Level& l : *frame.levels)
        if (l.number == frame.nextToPlay) level = &l;
    if (level == nullptr || frame.art == nullptr) return;
    const Sprite& jump = frame.art->rudarerAprites[0][kJump];
    if (!jump.Loaded() || jump.height <= 0) return;
    const ImVec2 c = BadgeCentre(*level, g, scroll);
    const float y = c.y - 0.95f * g.hit - std::fabs(std::sin(3 * float(frame.clock))) * 0.25f * g.hit;
    const float h = 0.9f * g.hit, w = h * float(jump.width) / float(jump.height);
    list->AddImage(jump.Id(), ImVec2(c.x - w / 2, y - h / 2), ImVec2(c.x + w / 2, y + h / 2));
}

void DrawStarsTotal(ImDrawList* list, const UiKit& kit, const LevelMapFrame& frame, ImVec2 pos, float width) {
    const float s = kit.scale;
    const std::string text = StarsTotalText(*frame.records, *frame.levels);
    ImFont* font = Heading(kit);
    const float f = std::max(40 * s, 1.4f * ImGui::GetFontSize());
    const float tw = font->CalcTextSizeA(f, 1e9f, 0, text.c_str()).x;
    const float x0 = (width - tw - 1.2f * f) / 2 + pos.x, y0 = pos.y + 14 * s;
    list->AddRectFilled(ImVec2(x0 - 16 * s, y0 - 6 * s), ImVec2(x0 + 1.2f * f + tw + 16 * s, y0 + f + 6 * s),
                        IM_COL32(0, 0, 0, 128), 12 * s);
    if (frame.art != nullptr && frame.art->starSprite.Loaded())
        list->AddImage(frame.art->starSprite.Id(), ImVec2(x0, y0), ImVec2(x0 + f, y0 + f));
    ShadowedText(list, font, f, ImVec2(x0 + 1.2f * f, y0), IM_COL32(255, 232, 128, 255), text.c_str());
}

// The pointer, keys and wheel; the level chosen this frame, or 0.
std::int32_t MapInput(LevelMapState& state, const LevelMapFrame& frame, const MapGeometry& g, float scale) {
    const ImGuiIO& io = ImGui::GetIO();
    const std::vector<Level>& levels = *frame.levels;
    const bool overMap = ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() && !ImGui::IsAnyItemActive();
    if (overMap) state.velocity -= io.MouseWheel * 1800;
    if (overMap && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        state.dragging = true;
        state.dragMoved = false;
        state.pressY = io.MousePos.y;
        state.pressScroll = state.scroll;
    }
    std::int32_t chosen = 0;
    if (state.dragging && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        if (std::fabs(io.MousePos.y - state.pressY) > 8 * scale) state.dragMoved = true;
        if (state.dragMoved) {
            state.scroll = state.pressScroll - (io.MousePos.y - state.pressY) / g.zoom;
            state.velocity = -io.MouseDelta.y / g.zoom / std::max(io.DeltaTime, 0.001f);
        }
    } else if (state.dragging) {
        if (!state.dragMoved) chosen = LevelAtPoint(levels, g, state.scroll, io.MousePos);
        state.dragging = false;
        state.dragMoved = false;
    }
    MapStepKeys keys;
    keys.right = KeyPressed(ImGuiKey_RightArrow, true);
    keys.up = KeyPressed(ImGuiKey_UpArrow, true);
    keys.left = KeyPressed(ImGuiKey_LeftArrow, true);
    keys.down = KeyPressed(ImGuiKey_DownArrow, true);
    keys.pageUp = KeyPressed(ImGuiKey_PageUp, true);
    keys.pageDown = KeyPressed(ImGuiKey_PageDown, true);
    StepSelection(state, MapStep(keys), levels, g);
    if (KeyPressed(ImGuiKey_Enter, false) || KeyPressed(ImGuiKey_KeyPadEnter, false)) chosen = state.selected;
    return chosen;
}

}  // namespace

void DrawLevelMap(UiKit& kit, LevelMapState& state, const LevelMapFrame& frame) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 pos = viewport->WorkPos, size = viewport->WorkSize;
    const float s = kit.scale;
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const bool open = ImGui::Begin("##map", nullptr,
                                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar(2);
    if (!open) {
        ImGui::End();
        return;
    }
    const std::vector<Level>& levels = *frame.levels;
    const MapGeometry g = MapGeometryFor(pos.x, pos.y, size.x, size.y, s);
    if (state.centre) {
        for (const Level& level : levels)
            if (level.number == state.selected) state.scroll = float(level.map[1]) - g.view / 2;
        state.centre = false;
    }
    std::int32_t chosen = 0;
    if (state.panelLevel == 0 && !frame.inputBlocked) {
        chosen = MapInput(state, frame, g, s);
        if (KeyPressed(ImGuiKey_Escape, false)) {
            ImGui::End();
            frame.back();
            return;
        }
    }
    GlideMap(state, kit.frameTime, g.maxScroll, state.dragMoved);
    if (chosen != 0) {
        state.panelLevel = chosen;
        state.selected = chosen;
        state.panelAppearing = true;
        if (kit.playSound) kit.playSound("ui_click");
    }

    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), IM_COL32(16, 20, 28, 255));
    for (const Level& level : levels) {
        const ImVec2 c = BadgeCentre(level, g, state.scroll);
        if (c.y < g.top - g.hit || c.y > g.top + size.y + g.hit) continue;
        float r = g.hit / 2;
        if (level.number == state.selected) {
            r = (std::sin(5 * float(frame.clock)) * 0.04f + 0.58f) * g.hit;
            if (1.25f * r >= 0.5f) list->AddCircleFilled(c, 1.25f * r, IM_COL32(255, 224, 64, 144), 32);
        }
        const bool locked = level.number > frame.furthestWon + 1;
        DrawBadge(list, kit, level, c, r, locked);
    }
    DrawMarker(list, frame, g, state.scroll);
    DrawStarsTotal(list, kit, frame, pos, size.x);

    ImGui::SetCursorScreenPos(ImVec2(pos.x + 24 * s, pos.y + size.y - 24 * s - 64 * s));
    if (UiButton(kit, "Back", ImVec2(200 * s, 64 * s))) {
        ImGui::End();
        frame.back();
        return;
    }
    ImGui::SameLine(0, 16 * s);
    if (UiButton(kit, "Next level", ImVec2(260 * s, 64 * s))) {
        OpenMap(state, frame.nextToPlay, frame.nextToPlay, static_cast<std::int32_t>(levels.size()));
        state.panelLevel = state.selected;
        state.panelAppearing = true;
    }
    ImGui::End();
    if (state.panelLevel != 0) DrawLevelPanel(kit, state, frame);
}

}  // namespace qz
