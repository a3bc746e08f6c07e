// The texture in slot 0, read with point filtering (fixed sampler 2), times the vertex colour.
Texture2D picture : register(t0);
SamplerState pointClamp : register(s2);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0, float4 colour : COLOR0) : SV_Target {
    return colour * picture.Sample(pointClamp, uv);
}
