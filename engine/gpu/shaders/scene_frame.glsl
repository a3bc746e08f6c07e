// The scene renderer's per-view constants (slot 0), shared by its shaders.
layout(set = 0, binding = 0, std140, row_major) uniform FrameCB {
    mat4 ViewProj;
    mat4 LightViewProj;
    vec3 SunDir;  // towards the sun
    float ShadowStrength;
    vec3 SunColor;
    float ShadowTexel;
    vec3 SkyColor;
    float AmbientScale;
    vec3 GroundColor;
    float Toon;
    float Vibrance;
    float FaceTileU;
    float FaceTileV;
    float FramePad;
} frame;
