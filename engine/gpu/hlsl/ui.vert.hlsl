// The interface renderer: interface vertices (position and texture coordinates in pixels
// and texels, colour as four bytes) placed on the target by a scale and offset.
cbuffer Placement : register(b0) {
    float2 scale;
    float2 offset;
};

struct Input {
    float2 position : POSITION;
    float2 uv : TEXCOORD;
    float4 colour : COLOR;
};

struct Output {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

Output main(Input input) {
    Output output;
    output.position = float4(input.position * scale + offset, 0.0, 1.0);
    output.colour = input.colour;
    output.uv = input.uv;
    return output;
}
