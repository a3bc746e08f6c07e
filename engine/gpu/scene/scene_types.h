#pragma once
// What the scene renderer draws: items (instances of meshes), the mesh table, camera
// views with their lighting, in-world screens, the targets of a view and the statistics.
#include <array>
#include <cstdint>

#include "engine/gpu/device.h"

namespace vesk {

using Matrix4 = std::array<float, 16>;  // row-major, applied to column vectors
using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

inline constexpr Matrix4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Floats of one instance in the mesh layout's instance stream (176 bytes): the world
// matrix's four rows, then TINT, EXTRA, SKIN, HAIR and CLOTH 0 to 2.
inline constexpr int kInstanceFloats = 44;
inline constexpr uint32_t kInstanceBytes = kInstanceFloats * 4;
inline constexpr uint32_t kMeshVertexBytes = 48;
inline constexpr int kTintAt = 16;
inline constexpr int kExtraAt = 20;
inline constexpr int kSkinAt = 24;
inline constexpr int kHairAt = 28;
inline constexpr int kClothAt = 32;

// One drawable instance.
struct SceneItem {
    uint32_t meshIndex = 0;
    bool visible = true;  // drawn in the colour pass; invisible items still cast shadows
    bool transparent = false;
    bool twoSided = false;  // transparent, drawn with both two-sided passes
    float depth = 0;        // set by DrawView for transparent items
    std::array<float, kInstanceFloats> instance{};

    // The world matrix becomes `world` and the tint `tint`; the rest is left as it is.
    void Place(const Matrix4& world, const Float4& tint);
};

struct SceneMesh {
    gpu::BufferRef vertices;  // mesh vertices, 48 bytes each
    gpu::BufferRef indices;   // 32-bit indices
    uint32_t indexCount = 0;
    Float4 baseColor = {1, 1, 1, 1};
    bool face = false;  // drawn with the face atlas
    float faceParam = 0;
};

// One camera with its lighting, sky and grid.
struct SceneView {
    Matrix4 viewProj = kIdentity4;
    Matrix4 lightViewProj = kIdentity4;
    Float3 sunDir = {0, 1, 0};  // towards the sun
    Float3 sunColor = {1, 1, 1};
    Float3 skyColor = {0.5f, 0.6f, 0.8f};
    Float3 groundColor = {0.3f, 0.25f, 0.2f};
    float ambientScale = 0.4f;
    bool shadows = true;
    bool toon = false;
    float vibrance = 0;
    Float4 clearColor = {0, 0, 0, 1};  // also the sky below the horizon
    bool sky = false;
    Float3 zenith = {0.2f, 0.4f, 0.8f};
    Float3 horizon = {0.8f, 0.9f, 1.0f};
    // The fourth components of the sky constants: the sun disc's radius in radians, the
    // gradient's exponent, the width of the fade below the horizon, the glow around the
    // sun, and the strength of the banding dither.
    float skySun = 0.03f;
    float skyZenith = 1.0f;
    float skyHorizon = 0.1f;
    float skyBelow = 0.0f;
    float skyTarget = 0.0f;
    bool grid = false;
    Float4 gridExtent = {-50, -50, 50, 50};  // min x, min z, max x, max z
    std::array<float, 2> gridOrigin = {0, 0};
    float gridCellSize = 1;
    float gridHeight = 0;
    Float4 gridLineColor = {0, 0, 0, 0.3f};
    bool gridMark = false;
    Float4 gridMarkRect = {0, 0, 0, 0};  // min x, min z, max x, max z
    Float4 gridMarkColor = {1, 1, 0, 0.3f};
};

// One in-world screen: a parallelogram textured from a tile of the screen atlas.
struct ScreenQuad {
    Float3 origin = {0, 0, 0};  // the top-left corner
    Float3 uEdge = {1, 0, 0};   // along the top edge
    Float3 vEdge = {0, -1, 0};  // down the left edge
    Float4 tileRect = {0, 0, 1, 1};  // u, v, width, height in the atlas
};

// The targets of one view.
struct SceneTargets {
    gpu::TextureRef msaaColour;  // optional
    gpu::TextureRef depth;
    gpu::TextureRef colour;     // the scene colour
    gpu::TextureRef scanlines;  // the scanline output, optional
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
};

struct SceneStats {
    uint32_t visibleItems = 0;
    uint32_t hiddenItems = 0;
    uint32_t draws = 0;
    uint32_t triangles = 0;
    uint32_t batchedItems = 0;
    uint32_t batches = 0;
    uint32_t batchUploads = 0;
    float batchMs = 0;
    float sortMs = 0;
    float uploadMs = 0;
    float passMs = 0;
    uint32_t shadowRebuilds = 0;
};

}  // namespace vesk
