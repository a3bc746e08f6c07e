/*
 * Checks the clipping of a picture to a round badge in two steps: first the polygon shared by a
 * disc and a rectangle, then the textured triangles drawn from it. The polygon is judged by its
 * area together with the bounds of each corner, since an area alone would not notice a shape in
 * the wrong place. The drawing is judged from the vertices and indices in an ImGui draw list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/screens/picture_in_disc.h"
#include "game/screens/tests/headless_imgui.h"

namespace qz {
namespace {

// The shoelace formula: the cross products of neighbouring corners add up to twice the area. The
// absolute value makes the winding direction irrelevant, and an empty polygon gives 0 because the
// loop never runs.
float Area(const std::vector<ImVec2>& polygon) {
    float twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ImVec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// A disc of radius 10 at (50, 50) cut to rectangles around, inside, across and beside it.
TEST(DiscInRect, KeepsOnlyWhatIsInBothTheDiscAndTheRectangle) {
    const ImVec2 c(50, 50);
    const float r = 10;
    const int n = 64;
    // About 313.7 against 314.2 for a true circle, so the expected values follow the polygon that
    // is really cut.
    const float disc = 0.5f * float(n) * r * r * std::sin(2 * 3.14159265f / float(n));  // the 64-gon's area
    struct Case {
        const char* name;
        ImVec2 min, max;
        float area;
    };
    // The small rectangle's corners lie about 3.6 from the centre, well within the radius of 10.
    // The one beside the disc starts at 61, just past its right edge at 60.
    const Case cases[] = {
        {"the disc within the rectangle", {0, 0}, {100, 100}, disc},
        {"the rectangle within the disc", {48, 47}, {52, 53}, 4 * 6},
        {"the right half", {50, 0}, {100, 100}, disc / 2},
        {"the top half", {0, 0}, {100, 50}, disc / 2},
        {"a quarter", {50, 50}, {100, 100}, disc / 4},
        {"beside it", {61, 0}, {100, 100}, 0},
        {"a rectangle of no width", {50, 0}, {50, 100}, 0},
    };
    for (const Case& k : cases) {
        const std::vector<ImVec2> polygon = DiscInRect(c, r, k.min, k.max, n);
        // The tolerance is one per cent of the whole disc, about 3, also for the small and empty
        // shapes.
        EXPECT_NEAR(Area(polygon), k.area, 0.01f * disc) << k.name;
        for (const ImVec2& p : polygon) {
            EXPECT_LE(std::hypot(p.x - c.x, p.y - c.y), r + 1e-3f) << k.name;
            EXPECT_GE(p.x, k.min.x - 1e-3f) << k.name;
            EXPECT_LE(p.x, k.max.x + 1e-3f) << k.name;
            EXPECT_GE(p.y, k.min.y - 1e-3f) << k.name;
            EXPECT_LE(p.y, k.max.y + 1e-3f) << k.name;
        }
    }
}

using PictureInDisc = HeadlessImGui;

// A shine moved off the badge's centre, as it is part way through its pass: its triangles stay
// in the round badge, and each corner reads the picture at its own place.
TEST_F(PictureInDisc, DrawsThePictureOnlyInsideTheDisc) {
    ImDrawList list(ImGui::GetDrawListSharedData());
    Reset(list);
    const int before = list.VtxBuffer.Size;
    const ImVec2 c(100, 100);
    const float r = 36;
    const ImVec2 imageMin(78, 52), imageMax(158, 132);  // a 80-pixel picture moved right and up
    AddImageInDisc(&list, ImTextureID(7), imageMin, imageMax, c, r, IM_COL32(255, 255, 255, 128));
    // At least a triangle must have been added; this also keeps the subtraction below from going
    // negative.
    ASSERT_GT(list.VtxBuffer.Size, before + 2);
    // A fan over n vertices has n - 2 triangles of three indices each, so 10 vertices would need
    // 24. Only commands that use this picture's texture are counted.
    unsigned withPicture = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) withPicture += cmd.TextureId == ImTextureID(7) ? cmd.ElemCount : 0;
    EXPECT_EQ(withPicture, unsigned(3 * (list.VtxBuffer.Size - before - 2))) << "a fan drawn with the picture";
    for (int i = before; i < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list.VtxBuffer[i];
        EXPECT_LE(std::hypot(v.pos.x - c.x, v.pos.y - c.y), r + 1e-3f);
        // The picture is 80 pixels wide and high, so a corner's distance from its top left divided
        // by 80 is the texture coordinate. Clipping must cut the picture, not squeeze it.
        EXPECT_NEAR(v.uv.x, (v.pos.x - imageMin.x) / 80, 1e-4f);
        EXPECT_NEAR(v.uv.y, (v.pos.y - imageMin.y) / 80, 1e-4f);
        EXPECT_EQ(v.col, IM_COL32(255, 255, 255, 128));
    }
    const int vertices = list.VtxBuffer.Size;
    // The disc ends at 136 and this picture starts at 200, so they share nothing.
    AddImageInDisc(&list, ImTextureID(7), ImVec2(200, 200), ImVec2(280, 280), c, r, IM_COL32_WHITE);
    EXPECT_EQ(list.VtxBuffer.Size, vertices) << "a picture beside the disc draws nothing";
}

}  // namespace
}  // namespace qz
