#version 450
// Scene meshes: mesh vertices placed by each instance's world matrix and tinted.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 uv;
layout(location = 4) in vec4 world0;
layout(location = 5) in vec4 world1;
layout(location = 6) in vec4 world2;
layout(location = 7) in vec4 world3;
layout(location = 8) in vec4 tint;
layout(location = 9) in vec4 extra;

layout(location = 0) out vec3 outNormal;
layout(location = 1) out vec4 outColour;
layout(location = 2) out vec2 outUv;
layout(location = 3) out vec4 outShadow;
layout(location = 4) out float outGlow;

void main() {
    vec4 p = vec4(position, 1.0);
    vec4 placed = vec4(dot(world0, p), dot(world1, p), dot(world2, p), 1.0);
    outNormal = vec3(dot(world0.xyz, normal), dot(world1.xyz, normal), dot(world2.xyz, normal));
    outColour = colour * tint;
    outUv = uv;
    outShadow = frame.LightViewProj * placed;
    outGlow = extra.x;
    gl_Position = frame.ViewProj * placed;
}
