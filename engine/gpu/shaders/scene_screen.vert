#version 450
// An in-world screen: a parallelogram from its top-left corner and two edges, textured
// from its tile of the screen atlas. Six vertices, from the vertex index.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(set = 0, binding = 3, std140) uniform ScreenCB {
    vec4 ScreenOrigin;
    vec4 ScreenU;
    vec4 ScreenV;
    vec4 TileRect;  // u, v, width, height in the atlas
} screen;

layout(location = 0) out vec2 outUv;

const vec2 kCorners[6] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(1, 0));

void main() {
    vec2 c = kCorners[gl_VertexIndex];
    vec3 p = screen.ScreenOrigin.xyz + screen.ScreenU.xyz * c.x + screen.ScreenV.xyz * c.y;
    outUv = screen.TileRect.xy + c * screen.TileRect.zw;
    gl_Position = frame.ViewProj * vec4(p, 1.0);
}
