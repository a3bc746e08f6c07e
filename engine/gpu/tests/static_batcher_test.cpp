// The static-instance batcher on plain data: when instances become stable, how they group
// by cell, tint and extra, the merged meshes, and when a batch is rebuilt.
#include "engine/gpu/scene/static_batcher.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace vesk {
namespace {

struct Instance {
    uint32_t mesh = 0;
    std::array<float, 16> world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 4> tint = {1, 1, 1, 1};
    std::array<float, 4> extra = {0, 0, 0, 0};
    bool visible = true;
    bool eligible = true;
};

Instance At(float x, float z, uint32_t mesh = 0) {
    Instance i;
    i.mesh = mesh;
    i.world[3] = x;
    i.world[11] = z;
    return i;
}

BatchInput Input(const Instance& i) {
    return BatchInput{i.mesh, i.world.data(), i.tint.data(), i.extra.data(), i.visible, i.eligible};
}

// A triangle (mesh 0) and a quad (mesh 1), with per-vertex colours on the triangle only.
struct Meshes {
    BatchMesh triangle{{0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 0, 1, 0},
                       {1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 1}, {0, 0, 1, 0, 0, 1}, {0, 1, 2}};
    BatchMesh quad{{0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}, {}, {1, 1, 1}, {}, {0, 1, 2, 0, 2, 3}};
    float half[3] = {0.5f, 0.5f, 0.5f};
    std::vector<BatchingMesh> table{{&triangle, nullptr}, {&quad, half}, {nullptr, nullptr}};
};

class Batcher : public ::testing::Test {
protected:
    // One call with the scene as it is now.
    void Call() {
        inputs.clear();
        for (const Instance& i : scene) inputs.push_back(Input(i));
        BuildStaticBatches(state, inputs, meshes.table, swaps, flags);
    }
    void Calls(int n) {
        for (int k = 0; k < n; ++k) Call();
    }
    std::vector<uint8_t> Flags() const { return flags; }

    Meshes meshes;
    std::vector<ColourSwap> swaps;
    std::vector<Instance> scene;
    std::vector<BatchInput> inputs;
    std::vector<uint8_t> flags;
    StaticBatcher state;
};

TEST_F(Batcher, InstancesAreFirstBatchedInTheThirtiethUnchangedCall) {
    scene = {At(1, 1), At(2, 2)};
    Calls(29);
    EXPECT_TRUE(state.batchList.empty());
    EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 0}));
    Call();
    ASSERT_EQ(state.batchList.size(), 1u);
    EXPECT_EQ(Flags(), (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(state.rebuilds, 1);
    EXPECT_TRUE(state.batchList[0]->rebuilt);
    // Further unchanged calls keep the mesh as it is.
    Calls(5);
    ASSERT_EQ(state.batchList.size(), 1u);
    EXPECT_EQ(state.rebuilds, 0);
    EXPECT_FALSE(state.batchList[0]->rebuilt);
    EXPECT_EQ(state.batchList[0]->instanceCount, 2u);
}

TEST_F(Batcher, GroupsFollowCellsTintAndExtra) {
    struct Case {
        const char* name;
        Instance a, b;
        size_t batches;
    };
    Instance tinted = At(2, 2);
    tinted.tint = {1, 0, 0, 1};
    Instance extra = At(2, 2);
    extra.extra = {0, 0, 0, 1};
    Instance other = At(3, 3, 1);
    Instance hidden = At(4, 4);
    hidden.visible = false;
    Instance ineligible = At(4, 4);
    ineligible.eligible = false;
    const Case cases[] = {
        {"identical instances share one key and batch together", At(1, 1), At(1, 1), 1},
        {"same cell, different meshes", At(1, 1), other, 1},
        {"x -0.5 and 0.5 lie in cells -1 and 0", At(-0.5f, 1), At(0.5f, 1), 0},
        {"z -0.5 and 0.5 lie in cells -1 and 0", At(1, -0.5f), At(1, 0.5f), 0},
        {"7.9 and 0 share the cell", At(7.9f, 0), At(0, 7.9f), 1},
        {"8 starts the next cell", At(8, 0), At(7.9f, 0), 0},
        {"different tint", At(1, 1), tinted, 0},
        {"different extra", At(1, 1), extra, 0},
        {"hidden members are still batched", At(1, 1), hidden, 1},
        {"an ineligible instance is left alone", At(1, 1), ineligible, 0},
        {"a mesh without a batching copy is left alone", At(1, 1), At(2, 2, 2), 0},
        {"a mesh index beyond the table is left alone", At(1, 1), At(2, 2, 9), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = StaticBatcher{};
        scene = {c.a, c.b};
        Calls(kStableFrames);
        EXPECT_EQ(state.batchList.size(), c.batches);
        const uint8_t flag = c.batches ? 1 : 0;
        EXPECT_EQ(Flags(), (std::vector<uint8_t>{flag, flag}));
    }
}

TEST_F(Batcher, ThreeMembersMergeTheirMeshesInWorldSpace) {
    scene = {At(1, 1), At(2, 1, 1), At(3, 1)};
    scene[1].world[0] = 2;  // the quad is stretched along x
    Calls(kStableFrames);
    ASSERT_EQ(state.batchList.size(), 1u);
    const StaticBatch& batch = *state.batchList[0];
    EXPECT_EQ(batch.instanceCount, 3u);
    EXPECT_EQ(batch.vertices.size(), (3u + 4u + 3u) * 12u);
    EXPECT_EQ(batch.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6, 7, 8, 9}));
    EXPECT_EQ(batch.indexCount, 12);
    // The quad's second vertex (1, 0, 0) stretched and moved: (2 * 1 + 2, 0, 1).
    const float* v = &batch.vertices[4 * 12];
    EXPECT_FLOAT_EQ(v[0], 4);
    EXPECT_FLOAT_EQ(v[1], 0);
    EXPECT_FLOAT_EQ(v[2], 1);
    // Its colour array is not 4 floats a vertex: white times the multiplier.
    EXPECT_FLOAT_EQ(v[6], 0.5f);
    EXPECT_FLOAT_EQ(v[9], 1.0f);
    // It has no normals and no texture coordinates.
    EXPECT_FLOAT_EQ(v[3], 0);
    EXPECT_FLOAT_EQ(v[10], 0);
    // The third triangle's second vertex keeps its colour and texture coordinates.
    const float* t = &batch.vertices[8 * 12];
    EXPECT_FLOAT_EQ(t[0], 4);
    EXPECT_FLOAT_EQ(t[4], 1);  // normal y
    EXPECT_FLOAT_EQ(t[7], 1);  // green
    EXPECT_FLOAT_EQ(t[10], 1);
}

TEST_F(Batcher, AStableInstanceAloneInItsCellIsNotBatched) {
    scene = {At(1, 1), At(20, 20), At(21, 21)};
    Calls(kStableFrames);
    ASSERT_EQ(state.batchList.size(), 1u);
    EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 1, 1}));
}

TEST_F(Batcher, AMovedMemberLeavesItsBatchWhichIsRebuiltOnce) {
    scene = {At(1, 1), At(2, 2), At(3, 3)};
    Calls(kStableFrames);
    ASSERT_EQ(state.batchList.size(), 1u);
    EXPECT_EQ(state.batchList[0]->indexCount, 9);
    scene[1].world[3] = 2.5f;
    Call();
    ASSERT_EQ(state.batchList.size(), 1u);
    EXPECT_TRUE(state.batchList[0]->rebuilt);
    EXPECT_EQ(state.rebuilds, 1);
    EXPECT_EQ(state.batchList[0]->indexCount, 6);
    EXPECT_EQ(Flags(), (std::vector<uint8_t>{1, 0, 1}));
    Call();
    EXPECT_EQ(state.rebuilds, 0);
    // Once the moved instance has stood still for long enough it joins again.
    Calls(kStableFrames - 2);
    EXPECT_EQ(state.rebuilds, 1);
    EXPECT_EQ(state.batchList[0]->instanceCount, 3u);
}

TEST_F(Batcher, AnInstanceMissingForOneCallStartsAgain) {
    scene = {At(1, 1), At(2, 2)};
    Calls(kStableFrames - 1);
    const Instance gone = scene.back();
    scene.pop_back();
    Call();
    scene.push_back(gone);
    Calls(kStableFrames - 1);
    EXPECT_TRUE(state.batchList.empty());
    Call();
    EXPECT_EQ(state.batchList.size(), 1u);
}

TEST_F(Batcher, ABatchWhoseGroupIsGoneIsDeleted) {
    scene = {At(1, 1), At(2, 2)};
    Calls(kStableFrames);
    EXPECT_EQ(state.batches.size(), 1u);
    scene.pop_back();
    Call();
    EXPECT_TRUE(state.batchList.empty());
    EXPECT_TRUE(state.batches.empty());
}

TEST_F(Batcher, TheFirstMatchingColourSwapReplacesTheColourAndKeepsAlpha) {
    swaps = {{{0, 1, 0}, {0.25f, 0.25f, 0.25f}}, {{0, 1, 0}, {9, 9, 9}}, {{1, 0, 0.0001f}, {0, 0, 1}}};
    float out[12];
    const float third[3] = {1, 2, 3};
    struct Case {
        size_t vertex;
        const float* multiplier;
        float r, g, b, a;
    };
    const Case cases[] = {
        {0, nullptr, 0, 0, 1, 1},          // red matches the third swap within 0.0002
        {1, nullptr, 0.25f, 0.25f, 0.25f, 0.5f},  // green: the first of two matches
        {2, nullptr, 0, 0, 1, 1},          // blue: no swap
        {1, third, 0.25f, 0.5f, 0.75f, 0.5f},  // the multiplier after the swap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        BatchMesh::ReadVertex(meshes.triangle, c.vertex, swaps, c.multiplier, out);
        EXPECT_FLOAT_EQ(out[6], c.r);
        EXPECT_FLOAT_EQ(out[7], c.g);
        EXPECT_FLOAT_EQ(out[8], c.b);
        EXPECT_FLOAT_EQ(out[9], c.a);
    }
}

TEST_F(Batcher, KeysAreNeverZeroAndTheTableIsAtMostHalfFull) {
    const Instance plain = At(1, 1);
    EXPECT_NE(InstanceKey(Input(plain)), 0u);
    Instance moved = plain;
    moved.world[7] = 1;
    EXPECT_NE(InstanceKey(Input(plain)), InstanceKey(Input(moved)));
    // Height does not change the cell.
    EXPECT_EQ(BatchGroupKey(Input(plain)), BatchGroupKey(Input(moved)));
    struct Size {
        size_t n, slots;
    };
    for (const Size s : {Size{0, 64}, Size{32, 64}, Size{33, 128}, Size{1000, 2048}}) {
        state.ResizeKeyTable(s.n);
        EXPECT_EQ(state.keys.size(), s.slots) << s.n;
    }
}

TEST_F(Batcher, PositionsTooFarOutForACellShareTheOuterCell) {
    // Cells are 32-bit: a coordinate beyond them (or not a number) is held to the nearest
    // cell instead of overflowing the conversion.
    const float far = 1e30f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(BatchGroupKey(Input(At(far, 0))), BatchGroupKey(Input(At(2 * far, 0))));
    EXPECT_EQ(BatchGroupKey(Input(At(-far, 0))), BatchGroupKey(Input(At(-std::ldexp(1.0f, 40), 0))));
    EXPECT_EQ(BatchGroupKey(Input(At(nan, 0))), BatchGroupKey(Input(At(0, 0))));
}

}  // namespace
}  // namespace vesk
