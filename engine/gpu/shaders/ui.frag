#version 450
// The interface renderer: the vertex colour times the texture (one sampled image per
// texture, read with the renderer's own linear sampler). The interface is flat (every w is
// 1), so its values are interpolated without the perspective division, which a software
// chip would otherwise make for every pixel.
layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 1, binding = 0) uniform sampler linearClamp;

layout(location = 0) noperspective in vec4 colour;
layout(location = 1) noperspective in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    outColour = colour * texture(sampler2D(picture, linearClamp), uv);
}
