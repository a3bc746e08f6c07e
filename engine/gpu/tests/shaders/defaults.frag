#version 450
// Reads one image of each shape and component at texture bindings nothing is bound to:
// the device's default textures make the result opaque white.
layout(set = 0, binding = 16) uniform texture3D volume;
layout(set = 0, binding = 17) uniform utexture2D counts;
layout(set = 0, binding = 18) uniform itexture2DArray layersOf;
layout(set = 0, binding = 19) uniform texture2D picture;
layout(set = 0, binding = 20) uniform utexture2DArray moreCounts;
layout(set = 0, binding = 21) uniform itexture3D offsets;
layout(set = 0, binding = 14) uniform sampler pointClamp;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    uint zeros = texelFetch(usampler2D(counts, pointClamp), ivec2(0), 0).x
               + texelFetch(usampler2DArray(moreCounts, pointClamp), ivec3(0), 0).x;
    int signedZeros = texelFetch(isampler2DArray(layersOf, pointClamp), ivec3(0), 0).x
                    + texelFetch(isampler3D(offsets, pointClamp), ivec3(0), 0).x;
    outColour = texture(sampler3D(volume, pointClamp), vec3(0.5)) * texture(sampler2D(picture, pointClamp), uv)
              * (1.0 + float(zeros) + float(signedZeros));
}
