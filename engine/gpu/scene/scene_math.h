#pragma once
// The little matrix arithmetic of the scene renderer and of whoever sets up its cameras.
// Matrices are row-major and applied to column vectors; clip space has y up and depth
// from 0 (near) to 1 (far).
#include "engine/gpu/scene/scene_types.h"

namespace vesk {

// The vector scaled to length 1, or zero when its length is not above 1e-12.
Float3 Normalize3(const Float3& v);
// The inverse by cofactors, with the determinant; the identity when the determinant's
// magnitude is below 1e-20.
Matrix4 InvertMatrix4(const Matrix4& m, float* determinant = nullptr);
// a times b: b is applied first.
Matrix4 Multiply4(const Matrix4& a, const Matrix4& b);
// m applied to (x, y, z, w).
Float4 Transform4(const Matrix4& m, const Float4& v);

// A camera at `eye` looking at `target` (right-handed: the camera looks down its -z).
Matrix4 LookAt(const Float3& eye, const Float3& target, const Float3& up);
// A perspective projection with the vertical field of view in radians.
Matrix4 Perspective(float fovY, float aspect, float nearZ, float farZ);
// An orthographic projection of the box from (left, bottom, near) to (right, top, far).
Matrix4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);

}  // namespace vesk
