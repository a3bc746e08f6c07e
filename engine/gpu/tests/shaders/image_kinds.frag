#version 450
// Declares one image of several kinds at the device's texture bindings, for reflection.
layout(set = 0, binding = 16) uniform texture3D volume;           // float 3D: kind 6
layout(set = 0, binding = 17) uniform utexture2D counts;          // unsigned 2D: kind 1
layout(set = 0, binding = 20) uniform itexture2DArray layersOf;   // signed 2D array: kind 5
layout(set = 0, binding = 21) uniform textureCube sky;            // a cube counts as 2D: kind 0
layout(set = 0, binding = 32) uniform utexture3D last;            // unsigned 3D: kind 7
layout(set = 0, binding = 9) uniform texture2D outside;           // not a texture binding
layout(set = 0, binding = 13) uniform sampler linearClamp;
layout(set = 0, binding = 14) uniform sampler pointClamp;

layout(location = 0) out vec4 outColour;

void main() {
    outColour = texture(sampler3D(volume, linearClamp), vec3(0.5))
              + vec4(texelFetch(usampler2D(counts, pointClamp), ivec2(0), 0))
              + vec4(texelFetch(isampler2DArray(layersOf, pointClamp), ivec3(0), 0))
              + texture(samplerCube(sky, linearClamp), vec3(1.0))
              + vec4(texelFetch(usampler3D(last, pointClamp), ivec3(0), 0))
              + texture(sampler2D(outside, linearClamp), vec2(0.5));
}
