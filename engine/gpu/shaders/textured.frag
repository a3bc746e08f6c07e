#version 450
// The texture in slot 0, read with point filtering, times the vertex colour.
layout(set = 0, binding = 16) uniform texture2D picture;
layout(set = 0, binding = 14) uniform sampler pointClamp;

layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 colour;
layout(location = 0) out vec4 outColour;

void main() {
    outColour = colour * texture(sampler2D(picture, pointClamp), uv);
}
