// The ground grid's constants (slot 2).
layout(set = 0, binding = 2, std140) uniform GridCB {
    vec4 Extent;  // min x, min z, max x, max z
    vec2 Origin;
    float CellSize;
    float Height;
    vec4 LineColor;
    vec4 MarkRect;  // min x, min z, max x, max z
    vec4 MarkColor;
} grid;
