#version 450
// The scanline look: the scene drawn at half height, each row shown twice, the second
// time mixed with the row below and darkened.
layout(set = 0, binding = 16) uniform texture2D Scene;
layout(set = 0, binding = 14) uniform sampler PointSampler;
layout(set = 0, binding = 4, std140) uniform ScanCB {
    vec4 Scan;  // darkening, mix with the next row, width, rows of the scene
} scan;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int row = p.y / 2;
    vec4 c = texelFetch(sampler2D(Scene, PointSampler), ivec2(p.x, row), 0);
    if ((p.y & 1) == 1) {
        int next = min(row + 1, int(scan.Scan.w) - 1);
        c = mix(c, texelFetch(sampler2D(Scene, PointSampler), ivec2(p.x, next), 0), scan.Scan.y) * (1.0 - scan.Scan.x);
    }
    outColour = vec4(c.rgb, 1.0);
}
