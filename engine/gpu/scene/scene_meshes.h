#pragma once
// Simple meshes for scenes made in code (boxes and flat quads), and their upload to the
// device as scene meshes.
#include "engine/gpu/device.h"
#include "engine/gpu/scene/scene_types.h"
#include "engine/gpu/scene/static_batcher.h"

namespace vesk {

// A box from (-half) to (+half) around (0, half y, 0), so that it stands on y = 0, with
// outward normals, one colour and texture coordinates over each face.
BatchMesh BoxMesh(const Float3& half, const Float4& colour);
// A square of that half size in the x-z plane at y = 0, facing up.
BatchMesh GroundMesh(float half, const Float4& colour);
// A square of that half size in the x-y plane, facing +z.
BatchMesh UprightQuadMesh(float half, const Float4& colour);

// The mesh's vertices in the mesh layout and its indices, made on the device. The result
// has no buffers when the device refused them.
SceneMesh UploadMesh(gpu::Device& device, const BatchMesh& mesh, const Float4& baseColor);

// A world matrix: scaled by `scale`, turned by `yaw` radians about y, then moved to `at`.
Matrix4 Placement(const Float3& at, const Float3& scale, float yaw);

}  // namespace vesk
