#version 450
// The sun's shadow map: mesh instances placed in the light's projection, depth only.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(location = 0) in vec3 position;
layout(location = 4) in vec4 world0;
layout(location = 5) in vec4 world1;
layout(location = 6) in vec4 world2;

void main() {
    vec4 p = vec4(position, 1.0);
    gl_Position = frame.LightViewProj * vec4(dot(world0, p), dot(world1, p), dot(world2, p), 1.0);
}
