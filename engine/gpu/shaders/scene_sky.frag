#version 450
// The sky: a gradient from the horizon to the zenith above, fading to the clear colour
// below, with the sun's disc and glow. An orthographic view has no rays to follow, so
// its sky runs from the zenith at the top of the target to the horizon at its middle.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(set = 0, binding = 5, std140, row_major) uniform SkyCB {
    mat4 InvViewProj;
    vec4 Sun;      // direction towards the sun; disc radius in radians
    vec4 Zenith;   // colour; exponent of the gradient
    vec4 Horizon;  // colour; width of the fade below the horizon
    vec4 Below;    // colour; glow around the sun
    vec4 Target;   // width, height, 1 for an orthographic view, dither strength
} sky;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 outColour;

void main() {
    vec2 ndc = vec2(gl_FragCoord.x / sky.Target.x * 2.0 - 1.0, 1.0 - gl_FragCoord.y / sky.Target.y * 2.0);
    float up = ndc.y;
    vec3 ray = vec3(0.0);
    if (sky.Target.z < 0.5) {
        vec4 near = sky.InvViewProj * vec4(ndc, 0.0, 1.0);
        vec4 far = sky.InvViewProj * vec4(ndc, 1.0, 1.0);
        ray = normalize(far.xyz / far.w - near.xyz / near.w);
        up = ray.y;
    }
    vec3 c;
    if (up >= 0.0) {
        c = mix(sky.Horizon.rgb, sky.Zenith.rgb, pow(up, max(sky.Zenith.w, 1e-3)));
    } else {
        c = mix(sky.Horizon.rgb, sky.Below.rgb, clamp(-up / max(sky.Horizon.w, 1e-4), 0.0, 1.0));
    }
    float towards = dot(ray, sky.Sun.xyz);
    c += frame.SunColor * sky.Below.w * pow(max(towards, 0.0), 64.0);
    if (sky.Target.z < 0.5 && towards > cos(sky.Sun.w)) c = frame.SunColor;
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    outColour = vec4(c + noise * sky.Target.w / 255.0, 1.0);
}
