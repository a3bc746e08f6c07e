#pragma once
// Static batches are made per 8-unit ground cell, so a scene of many cells has many small
// batches. Batches that share their tint, extra and visibility look alike to the shaders, so
// the scene renderer lays their meshes end to end in one device mesh and draws them with one
// draw: a draw set. CPU only.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/gpu/scene/static_batcher.h"

namespace vesk {

// Vertices in a draw set at most, so that a batch that changes makes its set upload a
// bounded amount again. A larger batch gets a set of its own.
inline constexpr uint64_t kDrawSetVertices = uint64_t{1} << 16;

// The mesh of one batch kept on the CPU (12 floats a vertex), so that its set can be
// joined again when another batch of it changes.
struct BatchMeshData {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
};

struct BatchDrawSet {
    std::vector<uint64_t> groupKeys;  // of its batches, in drawing order
    size_t first = 0;                 // its first batch in the ordered batch list
    size_t count = 0;
    bool visible = false;
    bool rebuilt = false;  // a batch of it was rebuilt in this frame
    uint64_t vertices = 0;
};

// Orders `batches` so that those of equal visibility (visible first), tint and extra follow
// each other, keeping their order otherwise, and cuts them into draw sets of at most
// kDrawSetVertices vertices; `vertexCount` gives a batch's vertex count.
std::vector<BatchDrawSet> GroupBatchesForDrawing(std::vector<StaticBatch*>& batches,
                                                 const std::function<uint64_t(const StaticBatch&)>& vertexCount);

// The meshes of a set's batches one after another, each batch's indices moved past the
// vertices before it. Batches without a mesh in `meshes` add nothing.
BatchMeshData JoinBatchMeshes(const BatchDrawSet& set, const std::unordered_map<uint64_t, BatchMeshData>& meshes);

}  // namespace vesk
