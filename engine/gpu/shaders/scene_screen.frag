#version 450
// An in-world screen: its tile of the screen atlas, filtered.
layout(set = 0, binding = 18) uniform texture2D ScreenAtlas;
layout(set = 0, binding = 13) uniform sampler ScreenSampler;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    outColour = texture(sampler2D(ScreenAtlas, ScreenSampler), uv);
}
