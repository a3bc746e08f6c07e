#version 450
// The interface renderer: interface vertices (position and texture coordinates in
// pixels and texels, colour as four bytes) placed on the target by a scale and offset.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;

layout(push_constant) uniform Placement {
    vec2 scale;
    vec2 offset;
} placement;

layout(location = 0) noperspective out vec4 outColour;
layout(location = 1) noperspective out vec2 outUv;

void main() {
    outColour = colour;
    outUv = uv;
    gl_Position = vec4(position * placement.scale + placement.offset, 0.0, 1.0);
}
