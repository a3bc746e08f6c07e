#version 450
// A float 2D array at binding 18 (kind 3) and nothing else.
layout(set = 0, binding = 18) uniform texture2DArray pictures;
layout(set = 0, binding = 13) uniform sampler linearClamp;
layout(location = 0) out vec4 outColour;

void main() {
    outColour = texture(sampler2DArray(pictures, linearClamp), vec3(0.5, 0.5, 0.0));
}
