#pragma once
// The interface renderer's objects on the Direct3D 11 device (internal to the back end).
#include "engine/gpu/d3d11/device11.h"

namespace vesk::gpu {

struct Device11::UiRenderer {
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ComPtr<ID3D11InputLayout> inputLayout;
    ComPtr<ID3D11Buffer> placement;
    ComPtr<ID3D11SamplerState> sampler;
    ComPtr<ID3D11BlendState> blend;
    // The extra blends the callback selects: additive and multiply.
    ComPtr<ID3D11BlendState> additive;
    ComPtr<ID3D11BlendState> multiply;
    ComPtr<ID3D11RasterizerState> rasterizer;
    ComPtr<ID3D11DepthStencilState> depth;
    ComPtr<ID3D11Buffer> vertices;
    ComPtr<ID3D11Buffer> indices;
    UINT vertexCapacity = 0;
    UINT indexCapacity = 0;
};

}  // namespace vesk::gpu
