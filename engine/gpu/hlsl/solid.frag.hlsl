// Fills with the colour in constant slot 0.
cbuffer Fill : register(b0) {
    float4 colour;
};

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    return colour;
}
