// One triangle that covers the whole target, made from the vertex index (no vertex input).
struct Output {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

Output main(uint id : SV_VertexID) {
    float2 corner = float2((float)((id << 1) & 2), (float)(id & 2));
    Output output;
    output.position = float4(corner * 2.0 - 1.0, 0.0, 1.0);
    output.uv = corner;
    return output;
}
