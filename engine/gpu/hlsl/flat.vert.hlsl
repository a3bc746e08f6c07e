// Flat vertices: a position in clip space, texture coordinates and a colour.
struct Input {
    float2 position : POSITION;
    float2 uv : TEXCOORD;
    float4 colour : COLOR;
};

struct Output {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

Output main(Input input) {
    Output output;
    output.position = float4(input.position, 0.0, 1.0);
    output.uv = input.uv;
    output.colour = input.colour;
    return output;
}
