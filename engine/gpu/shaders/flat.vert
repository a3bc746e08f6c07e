#version 450
// Flat vertices: a position in clip space, texture coordinates and a colour.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;

layout(location = 0) out vec2 outUv;
layout(location = 1) out vec4 outColour;

void main() {
    outUv = uv;
    outColour = colour;
    gl_Position = vec4(position, 0.0, 1.0);
}
