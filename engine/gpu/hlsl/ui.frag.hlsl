// The interface renderer: the vertex colour times the texture, read with linear filtering.
Texture2D picture : register(t0);
SamplerState linearClamp : register(s0);

float4 main(float4 position : SV_Position, float4 colour : COLOR0, float2 uv : TEXCOORD0) : SV_Target {
    return colour * picture.Sample(linearClamp, uv);
}
