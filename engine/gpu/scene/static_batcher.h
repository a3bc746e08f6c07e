#pragma once
// The scene renderer's static-instance batcher. Called once a frame with every instance
// of the scene, it notices which instances stayed exactly the same for 30 frames running,
// groups those that share an 8-unit cell of the ground plane and the same tint and extra
// values, and merges each group of two or more into one mesh in world space, so that the
// renderer draws the group with one draw and can cache its shadows. A group's mesh is
// rebuilt only when its membership changes. CPU only: no device calls.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace vesk {

// Frames an instance must be seen unchanged before it may be batched.
inline constexpr int32_t kStableFrames = 30;

// One instance handed to the batcher. The pointers must stay valid for the call.
struct BatchInput {
    uint32_t meshIndex = 0;
    const float* world = nullptr;  // 16 floats, row-major, translation in elements 3, 7 and 11
    const float* tint = nullptr;   // 4 floats
    const float* extra = nullptr;  // 4 floats
    bool visible = true;
    bool eligible = true;  // decided by the caller
};

struct ColourSwap {
    float from[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
};

// The CPU copy of a mesh: 3 floats of position a vertex; normals, colours and texture
// coordinates are used only when their counts match the vertex count.
struct BatchMesh {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> colours;
    std::vector<float> texcoords;
    std::vector<uint32_t> indices;

    size_t VertexCount() const { return positions.size() / 3; }

    // Vertex j in the 12 floats of the mesh vertex layout (position, normal, colour,
    // texture coordinates), with the first matching colour swap and the multiplier applied.
    static void ReadVertex(const BatchMesh& mesh, size_t j, std::span<const ColourSwap> swaps,
                           const float* multiplier, float out[12]);
};

// One entry of the batching meshes: the mesh (null when it may not be batched) and an
// optional colour multiplier (3 floats).
struct BatchingMesh {
    const BatchMesh* mesh = nullptr;
    const float* colourMultiplier = nullptr;
};

struct StaticBatch {
    uint64_t groupKey = 0;
    std::vector<uint64_t> memberKeys;  // sorted
    std::vector<float> vertices;       // 12 floats a vertex
    std::vector<uint32_t> indices;
    int32_t indexCount = 0;  // of the last build; kept after the renderer frees the arrays
    float tint[4] = {0, 0, 0, 0};
    float extra[4] = {0, 0, 0, 0};
    bool visible = false;  // any member is visible
    bool rebuilt = false;  // the mesh was rebuilt in this call
    uint64_t instanceCount = 0;
};

// The batcher's state between calls.
struct StaticBatcher {
    std::unordered_map<uint64_t, std::unique_ptr<StaticBatch>> batches;  // by group key
    std::vector<uint64_t> keys;   // stability table: instance keys, 0 for an empty slot
    std::vector<int32_t> counts;  // frames each key has been seen running
    std::vector<StaticBatch*> batchList;  // this call's batches, in the order made
    int32_t rebuilds = 0;                 // batches rebuilt in this call

    // Empties the stability table, sized to 64 doubled until it holds at least 2n slots.
    void ResizeKeyTable(size_t n);
};

// The hash of everything that makes an instance look the way it does; never 0.
uint64_t InstanceKey(const BatchInput& input);
// The hash of the instance's 8-unit ground cell, tint and extra.
uint64_t BatchGroupKey(const BatchInput& input);

// One frame of batching: `outFlags` gets one entry a input, 1 where a batch covers it.
// Afterwards the state's batch list holds this frame's batches.
void BuildStaticBatches(StaticBatcher& state, std::span<const BatchInput> inputs,
                        std::span<const BatchingMesh> meshes, std::span<const ColourSwap> swaps,
                        std::vector<uint8_t>& outFlags);

}  // namespace vesk
