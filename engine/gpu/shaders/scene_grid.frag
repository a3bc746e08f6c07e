#version 450
// The ground grid: lines one pixel wide along the cell edges over the marked rectangle.
#extension GL_GOOGLE_include_directive : require
#include "scene_grid.glsl"

layout(location = 0) in vec2 ground;
layout(location = 0) out vec4 outColour;

void main() {
    vec2 cell = (ground - grid.Origin) / max(grid.CellSize, 1e-4);
    vec2 away = abs(fract(cell - 0.5) - 0.5) / max(fwidth(cell), vec2(1e-6));
    float line = grid.LineColor.a * (1.0 - clamp(min(away.x, away.y), 0.0, 1.0));
    bool marked = all(greaterThanEqual(ground, grid.MarkRect.xy)) && all(lessThan(ground, grid.MarkRect.zw));
    vec4 mark = marked ? grid.MarkColor : vec4(0.0);
    float alpha = line + mark.a * (1.0 - line);
    vec3 c = (grid.LineColor.rgb * line + mark.rgb * mark.a * (1.0 - line)) / max(alpha, 1e-5);
    outColour = vec4(c, alpha);
}
