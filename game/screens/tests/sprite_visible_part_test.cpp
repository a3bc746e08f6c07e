// A sprite knows the part of its picture that isn't see-through, and is drawn only around it:
// the same quad, under a clip rectangle that leaves out pixels it would blend nothing into.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/tests/recording_device.h"
#include "game/screens/play_paint.h"
#include "game/screens/sprite.h"
#include "game/screens/tests/headless_imgui.h"

namespace qz {
namespace {

// RGBA pixels of a width x height picture, see-through but for the box given (alpha 1 there).
std::vector<std::uint8_t> PictureShowing(int width, int height, PixelBox shown) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0);
    for (int y = shown.y0; y < shown.y1; ++y)
        for (int x = shown.x0; x < shown.x1; ++x) pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] = 1;
    return pixels;
}

void ExpectBox(const PixelBox& got, const PixelBox& want) {
    EXPECT_EQ(got.x0, want.x0);
    EXPECT_EQ(got.y0, want.y0);
    EXPECT_EQ(got.x1, want.x1);
    EXPECT_EQ(got.y1, want.y1);
}

TEST(SpriteVisiblePart, IsTheBoxOfThePixelsThatArentSeeThrough) {
    const struct {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> pixels;
        PixelBox want;
    } cases[] = {
        {"all see-through", 2, 2, std::vector<std::uint8_t>(16, 0), {}},
        {"one pixel in the middle", 3, 3, PictureShowing(3, 3, {1, 1, 2, 2}), {1, 1, 2, 2}},
        {"two corners", 3, 2, {0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}, {0, 0, 3, 2}},
        {"see-through colours don't count", 2, 1, {255, 255, 255, 0, 0, 0, 0, 7}, {1, 0, 2, 1}},
        {"too few pixels", 2, 2, std::vector<std::uint8_t>(12, 255), {}},
        {"no size", 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectBox(VisiblePart(c.width, c.height, c.pixels), c.want);
    }
}

// Pictures whose visible pixels lie scattered, so that the rows that move the box's edges come
// in every order: the box is the one around every pixel with alpha, each looked at.
TEST(SpriteVisiblePart, FindsTheSameBoxAsALookAtEveryPixel) {
    std::uint32_t random = 12345;
    const auto next = [&](std::uint32_t below) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % below;
    };
    for (int round = 0; round < 200; ++round) {
        const int width = 1 + int(next(40)), height = 1 + int(next(40));
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0);
        PixelBox want{width, height, 0, 0};
        const int shown = int(next(6));
        for (int i = 0; i < shown; ++i) {
            const int x = int(next(std::uint32_t(width))), y = int(next(std::uint32_t(height)));
            pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] = std::uint8_t(1 + next(255));
            want = {std::min(want.x0, x), std::min(want.y0, y), std::max(want.x1, x + 1), std::max(want.y1, y + 1)};
        }
        SCOPED_TRACE(round);
        ExpectBox(VisiblePart(width, height, pixels), want.Empty() ? PixelBox() : want);
    }
}

class SpriteDrawing : public HeadlessImGui {
protected:
    SpriteDrawing() { device_.makesTextures = true; }

    // The sprite's quad drawn into a fresh list: the clip rectangle of its command and of the
    // list, and its vertices.
    struct Drawn {
        ImVec4 clip, listClip;
        std::vector<ImVec2> corners;
    };
    Drawn Draw(const Sprite& sprite, float angle) {
        ImDrawList& list = *ImGui::GetForegroundDrawList();
        Reset(list);
        const ImVec2 min = list.GetClipRectMin(), max = list.GetClipRectMax();
        DrawSpriteRotated(&list, sprite, ImVec2(200, 200), 128, 128, angle, IM_COL32_WHITE);
        Drawn drawn{{}, {min.x, min.y, max.x, max.y}, {}};
        for (const ImDrawCmd& cmd : list.CmdBuffer)
            if (cmd.ElemCount > 0) drawn.clip = cmd.ClipRect;
        for (const ImDrawVert& v : list.VtxBuffer) drawn.corners.push_back(v.pos);
        return drawn;
    }

    vesk::gpu::testing::RecordingDevice device_{std::make_shared<std::vector<std::string>>(), "Vulkan",
                                                vesk::gpu::Api::Vulkan, true};
};

// A 128 pixel picture drawn at its size around (200, 200): its left quarter holds something,
// so the clip rectangle runs from a texel before it to a texel past it, two units wider
// each way, turned with the quad.
TEST_F(SpriteDrawing, TheQuadIsClippedToThePartThatIsntSeeThrough) {
    const Sprite whole = DeviceSprite(&device_, 128, 128, PictureShowing(128, 128, {0, 0, 128, 128}));
    const Sprite quarter = DeviceSprite(&device_, 128, 128, PictureShowing(128, 128, {0, 0, 32, 128}));
    ASSERT_TRUE(quarter.Loaded());
    ExpectBox(quarter.visible, {0, 0, 32, 128});
    const ImVec4 theList(0, 0, -1, -1);  // the list's own clip rectangle, nothing pushed
    const float half = float(M_PI) / 2;
    const struct {
        const char* name;
        const Sprite* sprite;
        float angle;
        ImVec4 clip;
    } cases[] = {
        {"a picture with nothing see-through round it", &whole, 0, theList},
        {"its left quarter", &quarter, 0, {133, 133, 171, 267}},
        {"turned a quarter round", &quarter, half, {133, 133, 267, 171}},
        {"a part not known", nullptr, 0, theList},
    };
    Sprite unknown = quarter;
    unknown.visible = PixelBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Sprite& sprite = c.sprite != nullptr ? *c.sprite : unknown;
        const Drawn drawn = Draw(sprite, c.angle);
        const ImVec4 want = c.clip.z < 0 ? drawn.listClip : c.clip;
        EXPECT_NEAR(drawn.clip.x, want.x, 1);
        EXPECT_NEAR(drawn.clip.y, want.y, 1);
        EXPECT_NEAR(drawn.clip.z, want.z, 1);
        EXPECT_NEAR(drawn.clip.w, want.w, 1);
        // The quad is the one drawn without a known part, corner for corner.
        const Drawn plain = Draw(unknown, c.angle);
        ASSERT_EQ(drawn.corners.size(), plain.corners.size());
        for (std::size_t i = 0; i < plain.corners.size(); ++i) {
            EXPECT_EQ(drawn.corners[i].x, plain.corners[i].x);
            EXPECT_EQ(drawn.corners[i].y, plain.corners[i].y);
        }
    }
}

}  // namespace
}  // namespace qz
