#version 450
// Fills with the colour in constant slot 0.
layout(set = 0, binding = 0) uniform Fill {
    vec4 colour;
} fill;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    outColour = fill.colour;
}
