#version 450
// The ground grid: one quad over the grid's extent at its height, from the vertex index.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"
#include "scene_grid.glsl"

layout(location = 0) out vec2 outGround;

const vec2 kCorners[6] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(1, 0));

void main() {
    vec2 c = kCorners[gl_VertexIndex];
    outGround = mix(grid.Extent.xy, grid.Extent.zw, c);
    gl_Position = frame.ViewProj * vec4(outGround.x, grid.Height, outGround.y, 1.0);
}
