// Shows which constants reach the pixel stage: red from constant slot 1 (root constants on
// Direct3D 12), green from constant slot 0 (in a descriptor table there).
cbuffer FromTable : register(b0) {
    float4 fromTable;
};

cbuffer FromRoot : register(b1) {
    float4 fromRoot;
};

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    return float4(fromRoot.x, fromTable.y, 0.0, 1.0);
}
