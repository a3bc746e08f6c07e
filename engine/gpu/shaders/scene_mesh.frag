#version 450
// Scene meshes: the base colour times the vertex colour and tint (and the face atlas for
// face meshes), lit by a hemisphere ambient and the sun, shadowed through the shadow map.
// EXTRA's first component makes the surface glow by that much of its own colour.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(set = 0, binding = 1, std140) uniform DrawCB {
    vec4 BaseColor;
    vec4 DrawFlags;  // 1 for a face mesh, the face parameter (the atlas column), 0, 0
} draw;
layout(set = 0, binding = 16) uniform texture2D ShadowMap;
layout(set = 0, binding = 17) uniform texture2D FaceAtlas;
layout(set = 0, binding = 12) uniform samplerShadow ShadowSampler;
layout(set = 0, binding = 13) uniform sampler FaceSampler;

layout(location = 0) in vec3 normal;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 shadowPos;
layout(location = 4) in float glow;
layout(location = 0) out vec4 outColour;

// How much sunlight reaches the point: four comparisons half a texel apart.
float SunLight() {
    if (frame.ShadowStrength <= 0.0 || shadowPos.w <= 0.0) return 1.0;
    vec3 s = shadowPos.xyz / shadowPos.w;
    vec2 at = vec2(s.x * 0.5 + 0.5, 0.5 - s.y * 0.5);
    float depth = s.z - 0.002;
    float d = 0.5 * frame.ShadowTexel;
    float lit = texture(sampler2DShadow(ShadowMap, ShadowSampler), vec3(at + vec2(-d, -d), depth))
              + texture(sampler2DShadow(ShadowMap, ShadowSampler), vec3(at + vec2(d, -d), depth))
              + texture(sampler2DShadow(ShadowMap, ShadowSampler), vec3(at + vec2(-d, d), depth))
              + texture(sampler2DShadow(ShadowMap, ShadowSampler), vec3(at + vec2(d, d), depth));
    return mix(1.0, lit * 0.25, frame.ShadowStrength);
}

void main() {
    vec4 base = draw.BaseColor * colour;
    if (draw.DrawFlags.x > 0.5) {
        vec2 tile = vec2(frame.FaceTileU, frame.FaceTileV);
        base *= texture(sampler2D(FaceAtlas, FaceSampler), (vec2(draw.DrawFlags.y, 0.0) + uv) * tile);
    }
    vec3 n = length(normal) > 1e-6 ? normalize(normal) : vec3(0.0, 1.0, 0.0);
    float sun = max(dot(n, frame.SunDir), 0.0);
    if (frame.Toon > 0.5) sun = sun > 0.5 ? 1.0 : (sun > 0.1 ? 0.5 : 0.0);
    vec3 ambient = mix(frame.GroundColor, frame.SkyColor, n.y * 0.5 + 0.5) * frame.AmbientScale;
    vec3 c = base.rgb * (ambient + frame.SunColor * sun * SunLight() + glow);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    outColour = vec4(mix(vec3(grey), c, 1.0 + frame.Vibrance), base.a);
}
