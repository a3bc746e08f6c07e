// The scene renderer on the Vulkan device: pixels read back at chosen spots compared with
// what the lighting, sky and blending arithmetic gives, and the renderer's figures.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gpu/scene/scene_math.h"
#include "engine/gpu/scene/scene_meshes.h"
#include "engine/gpu/scene/scene_renderer.h"
#include "engine/gpu/tests/vulkan_fixture.h"

namespace vesk {
namespace {

constexpr int32_t kSide = 64;
constexpr float kHalf = 4;  // the top-down camera sees x and z from -4 to 4
enum : uint32_t { kGround, kBox, kPane };

using Rgb = std::array<float, 3>;

class SceneRendererTest : public gpu::testing::VulkanDeviceTest {
protected:
    void SetUp() override {
        VulkanDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Start();
        if (HasFatalFailure()) return;
        renderer = std::make_unique<SceneRenderer>(*device_);
        SceneRenderer& r = *renderer;
        ASSERT_TRUE(MakeScenePipelines(*device_, r.pipelines));
        ASSERT_TRUE(MakeSceneTargets(*device_, kSide, kSide, 1, true, r.targets));
        gpu::TextureDesc shadow;
        shadow.width = shadow.height = r.shadowSize = 256;
        shadow.format = gpu::Format::Depth32F;
        shadow.renderTarget = true;
        r.shadowMap = device_->CreateTexture(shadow, nullptr, 0);
        r.staticShadowMap = device_->CreateTexture(shadow, nullptr, 0);
        ASSERT_TRUE(r.shadowMap && r.staticShadowMap);
        cpu = {GroundMesh(kHalf, {1, 1, 1, 1}), BoxMesh({0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}),
               GroundMesh(kHalf, {1, 1, 1, 1})};
        const Float4 bases[3] = {{0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
        for (uint32_t m = 0; m < cpu.size(); ++m) {
            r.meshes.push_back(UploadMesh(*device_, cpu[m], bases[m]));
            r.batchingMeshes.push_back({m == kBox ? &cpu[m] : nullptr, nullptr});
        }
        // Looking straight down, x to the right and -z up the picture; the sun overhead.
        r.view.viewProj = Multiply4(Orthographic(-kHalf, kHalf, -kHalf, kHalf, 1, 20), LookAt({0, 10, 0}, {0, 0, 0}, {0, 0, -1}));
        r.view.lightViewProj = r.view.viewProj;
        r.view.sunDir = {0, 1, 0};
        r.view.sunColor = {0.6f, 0.5f, 0.4f};
        r.view.skyColor = {0.5f, 0.6f, 0.7f};
        r.view.ambientScale = 0.5f;
        r.view.clearColor = {0, 0, 0, 1};
        r.width = r.height = kSide;
    }

    // The ground with an invisible box above (-2, -2) and a visible one at (2, -2) tinted.
    void ShadowScene(const Float4& tint) {
        SceneItem ground;
        ground.meshIndex = kGround;
        ground.Place(kIdentity4, {1, 1, 1, 1});
        SceneItem hidden;
        hidden.meshIndex = kBox;
        hidden.visible = false;
        hidden.Place(Placement({-2, 1, -2}, {2, 1, 2}, 0), {1, 1, 1, 1});
        SceneItem tinted = hidden;
        tinted.visible = true;
        tinted.Place(Placement({2, 0, -2}, {2, 1, 2}, 0), tint);
        renderer->items = {ground, hidden, tinted};
    }

    void Frame() {
        renderer->framePending = true;
        renderer->Render();
    }

    // The texel of the scene colour over the ground point (x, z), as 0..1 floats.
    Rgb At(float x, float z, const gpu::TextureRef& texture = nullptr) {
        const int px = static_cast<int>((x + kHalf) / (2 * kHalf) * kSide);
        const int py = static_cast<int>((z + kHalf) / (2 * kHalf) * kSide);
        return Texel(px, py, texture);
    }
    Rgb Texel(int px, int py, const gpu::TextureRef& texture = nullptr) {
        std::vector<uint8_t> pixels;
        const gpu::TextureRef& from = texture ? texture : renderer->targets.colour;
        EXPECT_TRUE(device_->ReadPixels(from, from->width, from->height, pixels));
        if (pixels.empty()) return {-1, -1, -1};
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * from->width + px) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }

    // An upward surface of that colour, lit by the sky's ambient and `sun` of the sun.
    Rgb Lit(const Rgb& colour, float sun) const {
        const SceneView& v = renderer->view;
        Rgb out;
        for (int i = 0; i < 3; ++i) out[i] = colour[i] * (v.skyColor[i] * v.ambientScale + v.sunColor[i] * sun);
        return out;
    }

    std::unique_ptr<SceneRenderer> renderer;
    std::vector<BatchMesh> cpu;
};

void ExpectColour(const Rgb& got, const Rgb& want, const char* where) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], std::min(want[i], 1.0f), 2.5f / 255) << where << " channel " << i;
}

TEST_F(SceneRendererTest, TheSunLightsTheGroundExceptUnderAnObjectAndTintsAnInstance) {
    ShadowScene({1, 0.25f, 0.5f, 1});
    Frame();
    ExpectColour(At(-2, 2), Lit({0.8f, 0.8f, 0.8f}, 1), "open ground");
    ExpectColour(At(-2, -2), Lit({0.8f, 0.8f, 0.8f}, 0.15f), "under the hidden box");
    ExpectColour(At(2, -2), Lit({1, 0.25f, 0.5f}, 1), "the tinted box's top");
    // Without shadows the ground under the box is lit as well.
    renderer->view.shadows = false;
    ShadowScene({1, 0.25f, 0.5f, 1});
    Frame();
    ExpectColour(At(-2, -2), Lit({0.8f, 0.8f, 0.8f}, 1), "under the box without shadows");
}

TEST_F(SceneRendererTest, TheSkyRunsFromTheHorizonToTheZenithAndTheClearColourBelow) {
    SceneView& v = renderer->view;
    v.sky = true;
    v.zenith = {0.1f, 0.2f, 0.9f};
    v.horizon = {0.9f, 0.8f, 0.7f};
    v.clearColor = {0.3f, 0.1f, 0.0f, 1};
    v.skyZenith = 2;
    auto mix = [](const Float3& a, const Float3& b, float t) {
        return Rgb{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
    };
    const Float3 below = {v.clearColor[0], v.clearColor[1], v.clearColor[2]};
    // Orthographic: the zenith at the top row's centre, the horizon at the middle.
    Frame();
    const float top = 1.0f - 1.0f / kSide;
    ExpectColour(Texel(32, 0), mix(v.horizon, v.zenith, top * top), "orthographic top");
    ExpectColour(Texel(32, kSide - 1), Rgb{below[0], below[1], below[2]}, "orthographic bottom");
    // A camera looking level: the top row's ray climbs by the half field of view.
    v.viewProj = Multiply4(Perspective(1.2f, 1, 0.5f, 100), LookAt({0, 1, 0}, {0, 1, -10}, {0, 1, 0}));
    v.sunDir = {0, -1, 0};  // no sun disc in sight
    Frame();
    const Matrix4 inverse = InvertMatrix4(v.viewProj);
    const float ndcY = 1.0f - 1.0f / kSide;
    const float ndcX = (32.5f / kSide) * 2 - 1;
    const Float4 near = Transform4(inverse, {ndcX, ndcY, 0, 1});
    const Float4 far = Transform4(inverse, {ndcX, ndcY, 1, 1});
    const Float3 ray = Normalize3({far[0] / far[3] - near[0] / near[3], far[1] / far[3] - near[1] / near[3],
                                   far[2] / far[3] - near[2] / near[3]});
    ASSERT_GT(ray[1], 0.4f);
    ExpectColour(Texel(32, 0), mix(v.horizon, v.zenith, std::pow(ray[1], 2.0f)), "perspective top");
    ExpectColour(Texel(32, kSide - 1), Rgb{below[0], below[1], below[2]}, "perspective bottom");
}

TEST_F(SceneRendererTest, TransparentItemsAreDrawnFarthestFirstOverTheOpaqueOnes) {
    // Two half-transparent panes over the ground: the lower (farther) red one first, then
    // the higher blue one over it, whichever order they are listed in.
    SceneItem ground;
    ground.meshIndex = kGround;
    ground.Place(kIdentity4, {1, 1, 1, 1});
    SceneItem red;
    red.meshIndex = kPane;
    red.transparent = true;
    red.Place(Placement({0, 1, 0}, {1, 1, 1}, 0), {1, 0, 0, 0.5f});
    SceneItem blue = red;
    blue.Place(Placement({0, 2, 0}, {1, 1, 1}, 0), {0, 0, 1, 0.5f});
    const Rgb grey = Lit({0.8f, 0.8f, 0.8f}, 1);
    const Rgb r = Lit({1, 0, 0}, 1);
    const Rgb b = Lit({0, 0, 1}, 1);
    Rgb want;
    for (int i = 0; i < 3; ++i) want[i] = 0.5f * b[i] + 0.5f * (0.5f * r[i] + 0.5f * grey[i]);
    for (bool blueFirst : {false, true}) {
        renderer->items = blueFirst ? std::vector<SceneItem>{blue, ground, red} : std::vector<SceneItem>{red, ground, blue};
        Frame();
        ExpectColour(At(1, 1), want, blueFirst ? "blue listed first" : "red listed first");
        EXPECT_GT(renderer->items[1].depth, renderer->items[2].depth);
        EXPECT_EQ(renderer->Stats().draws, 3u);
    }
}

TEST_F(SceneRendererTest, StaticBatchesDrawTheSameAndCacheTheirShadows) {
    ShadowScene({1, 0.25f, 0.5f, 1});
    // A second tinted box in the same cell, so the pair can be merged.
    SceneItem pair = renderer->items[2];
    pair.Place(Placement({3, 0, -3}, {1, 1, 1}, 0), {1, 0.25f, 0.5f, 1});
    renderer->items.push_back(pair);
    const std::vector<SceneItem> scene = renderer->items;
    struct Expect {
        int frame;
        uint32_t batches, rebuilds, uploads;
    };
    // Batched in the 30th frame; the shadow cache drawn then and once more in the next.
    const Expect expects[] = {{1, 0, 0, 0}, {29, 0, 0, 0}, {30, 1, 1, 1}, {31, 1, 1, 0}, {32, 1, 0, 0}};
    Rgb first{};
    for (int frame = 1; frame <= 32; ++frame) {
        renderer->items = scene;
        Frame();
        if (frame == 1) first = At(2, -2);
        for (const Expect& e : expects) {
            if (e.frame != frame) continue;
            SCOPED_TRACE(frame);
            const SceneStats& s = renderer->Stats();
            EXPECT_EQ(s.batches, e.batches);
            EXPECT_EQ(s.batchedItems, e.batches * 2);
            EXPECT_EQ(s.shadowRebuilds, e.rebuilds);
            EXPECT_EQ(s.batchUploads, e.uploads);
        }
    }
    ExpectColour(At(2, -2), first, "the batched box");
    ExpectColour(At(-2, -2), Lit({0.8f, 0.8f, 0.8f}, 0.15f), "still in the hidden box's shadow");
    // With batching off the same boxes are drawn one by one.
    renderer->batching = false;
    renderer->items = scene;
    Frame();
    EXPECT_EQ(renderer->Stats().batches, 0u);
    ExpectColour(At(2, -2), first, "unbatched");
}

TEST_F(SceneRendererTest, BatchesThatLookAlikeAreDrawnWithOneDrawWhateverTheirCells) {
    // Two boxes in each of the four cells around the origin: three quadrants with one tint,
    // the fourth with another. Four batches, but only two looks, so two draws besides the
    // ground where there used to be one draw a batch.
    const Float4 orange = {1, 0.5f, 0.25f, 1};
    const Float4 blue = {0.25f, 0.5f, 1, 1};
    SceneItem ground;
    ground.meshIndex = kGround;
    ground.Place(kIdentity4, {1, 1, 1, 1});
    std::vector<SceneItem> scene = {ground};
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-1.0f, 1.0f}) {
            for (float d : {1.5f, 2.5f}) {
                SceneItem box;
                box.meshIndex = kBox;
                box.Place(Placement({x * d, 0, z * d}, {1, 1, 1}, 0), x > 0 && z > 0 ? blue : orange);
                scene.push_back(box);
            }
        }
    }
    struct Expect {
        int frame;
        uint32_t draws, batches, uploads;
    };
    // Unbatched, the eight boxes are one instanced draw; batched, one draw for each look.
    const Expect expects[] = {{1, 2, 0, 0}, {kStableFrames, 3, 4, 2}, {kStableFrames + 1, 3, 4, 0}};
    Rgb before[2] = {};
    for (int frame = 1; frame <= kStableFrames + 1; ++frame) {
        renderer->items = scene;
        Frame();
        if (frame == 1) before[0] = At(-2.5f, -2.5f), before[1] = At(2.5f, 2.5f);
        for (const Expect& e : expects) {
            if (e.frame != frame) continue;
            SCOPED_TRACE(frame);
            const SceneStats& s = renderer->Stats();
            EXPECT_EQ(s.draws, e.draws);
            EXPECT_EQ(s.batches, e.batches);
            EXPECT_EQ(s.batchedItems, e.batches * 2);
            EXPECT_EQ(s.batchUploads, e.uploads);
            EXPECT_EQ(s.triangles, 2 + 8 * 12u);
        }
    }
    ExpectColour(At(-2.5f, -2.5f), before[0], "an orange batched box");
    ExpectColour(At(2.5f, 2.5f), before[1], "the blue batched box");
    ExpectColour(At(2.5f, 2.5f), Lit({0.25f, 0.5f, 1}, 1), "the blue box's top");
    // One box of an orange cell moves: its batch and the orange set are made again, the
    // blue set is kept, and the moved box is drawn on its own.
    scene[1].Place(Placement({-1.5f, 0, -3.5f}, {1, 1, 1}, 0), orange);
    renderer->items = scene;
    Frame();
    EXPECT_EQ(renderer->Stats().batches, 3u);
    EXPECT_EQ(renderer->Stats().batchUploads, 1u);
    EXPECT_EQ(renderer->Stats().draws, 4u);
}

TEST_F(SceneRendererTest, MembersOfABatchThatCouldNotBeUploadedAreStillDrawn) {
    // The batching copy of the box has no indices, so its batches make no device mesh:
    // their members stay in the item list and are drawn one by one instead of vanishing.
    BatchMesh noIndices = cpu[kBox];
    noIndices.indices.clear();
    renderer->batchingMeshes[kBox].mesh = &noIndices;
    ShadowScene({1, 0.25f, 0.5f, 1});
    SceneItem pair = renderer->items[2];
    pair.Place(Placement({3, 0, -3}, {1, 1, 1}, 0), {1, 0.25f, 0.5f, 1});
    renderer->items.push_back(pair);
    const std::vector<SceneItem> scene = renderer->items;
    for (int frame = 1; frame <= kStableFrames + 1; ++frame) {
        renderer->items = scene;
        Frame();
    }
    EXPECT_EQ(renderer->Stats().batches, 0u);
    EXPECT_EQ(renderer->Stats().batchedItems, 0u);
    EXPECT_EQ(renderer->items.size(), scene.size());
    ExpectColour(At(2, -2), Lit({1, 0.25f, 0.5f}, 1), "the tinted box");
}

TEST_F(SceneRendererTest, FiguresOfTheEdgeCases) {
    // An invisible item of the same mesh casts a shadow but is not drawn: one draw of one box.
    ShadowScene({1, 1, 1, 1});
    renderer->items.erase(renderer->items.begin());
    Frame();
    EXPECT_EQ(renderer->Stats().draws, 1u);
    EXPECT_EQ(renderer->Stats().triangles, 12u);
    EXPECT_EQ(renderer->Stats().visibleItems, 1u);
    EXPECT_EQ(renderer->Stats().hiddenItems, 1u);
    // No items: only the screens are counted (the sky and grid are drawn uncounted).
    renderer->items.clear();
    const std::vector<uint8_t> atlas(4 * 4 * 4, 200);
    gpu::TextureDesc desc;
    desc.width = desc.height = 4;
    renderer->screenAtlas = device_->CreateTexture(desc, atlas.data(), 0);
    renderer->screens.push_back({{-1, 0.5f, -1}, {2, 0, 0}, {0, 0, 2}, {0, 0, 1, 1}});
    renderer->view.grid = true;
    renderer->view.sky = true;
    Frame();
    EXPECT_EQ(renderer->Stats().draws, 1u);
    EXPECT_EQ(renderer->Stats().triangles, 2u);
    ExpectColour(At(0, 0), {200 / 255.0f, 200 / 255.0f, 200 / 255.0f}, "the screen");
    // Nothing pending: nothing drawn.
    renderer->Render();
}

TEST_F(SceneRendererTest, ScanlinesExtraViewsAndTheCapture) {
    ShadowScene({1, 0.25f, 0.5f, 1});
    SceneRenderer& r = *renderer;
    const float black[4] = {0, 0, 0, 1};
    // Scanlines: each scene row shown twice, the second time mixed with the next and darkened.
    r.scanlines = true;
    Frame();
    const gpu::TextureRef scan = r.targets.scanlines;
    const Rgb row = Texel(48, 8);       // the scene's row 8 holds the top half's row 16
    ExpectColour(Texel(48, 16, scan), row, "scanline even row");
    Rgb dark;
    for (int i = 0; i < 3; ++i) dark[i] = row[i] * 0.64f;
    ExpectColour(Texel(48, 17, scan), dark, "scanline odd row");
    // Too low for scanlines: drawn directly, the scanline output left alone.
    device_->ClearColor(scan, black);
    r.height = 3;
    Frame();
    ExpectColour(Texel(0, 0, scan), {0, 0, 0}, "no expansion at height 3");
    r.height = kSide;
    r.scanlines = false;

    // An extra view with the main targets' size draws; a multisampled one is skipped.
    r.extraViews = {r.view, r.view};
    r.extraViews[0].shadows = false;
    r.extraTargets.resize(2);
    ASSERT_TRUE(MakeSceneTargets(*device_, kSide, kSide, 1, false, r.extraTargets[0]));
    ASSERT_TRUE(MakeSceneTargets(*device_, kSide, kSide, 4, false, r.extraTargets[1]));
    device_->ClearColor(r.extraTargets[1].colour, black);
    ShadowScene({1, 0.25f, 0.5f, 1});
    Frame();
    EXPECT_EQ(r.Stats().draws, 4u);  // the ground and the box in the main view and the first extra view
    ExpectColour(At(-2, -2, r.extraTargets[0].colour), Lit({0.8f, 0.8f, 0.8f}, 1), "extra view without shadows");
    ExpectColour(At(-2, -2, r.extraTargets[1].colour), {0, 0, 0}, "multisampled extra view skipped");

    // The capture: its own items drawn at its size and copied out of the scene colour.
    r.extraViews.clear();
    r.captureSize = 32;
    gpu::TextureDesc capture;
    capture.width = capture.height = 32;
    capture.renderTarget = true;
    r.captureTexture = device_->CreateTexture(capture, nullptr, 0);
    r.captureView = r.view;
    SceneItem ground;
    ground.meshIndex = kGround;
    ground.Place(kIdentity4, {0, 1, 0, 1});
    r.captureItems = {ground};
    ShadowScene({1, 0.25f, 0.5f, 1});
    Frame();
    ExpectColour(Texel(16, 16, r.captureTexture), Lit({0, 0.8f, 0}, 1), "the capture");
    EXPECT_EQ(r.captureItems.size(), 1u);
    ExpectColour(At(-2, -2), Lit({0.8f, 0.8f, 0.8f}, 0.15f), "the main view after the capture");
}

}  // namespace
}  // namespace vesk
