// The Direct3D 11 device's pipelines: shaders, input layouts and fixed-function states.
#include <algorithm>
#include <vector>

#include "engine/gpu/d3d11/device11.h"

namespace vesk::gpu {
namespace {

// Turns a PipelineDesc into one object that holds shaders, an input layout and the rasteriser,
// depth and blend states, then binds them together. The helpers here map the layout and blend
// enums to Direct3D descriptions, which CreatePipeline hands to the device. SetPipeline keeps the
// bound pipeline in currentPipeline_, so that SetBlendFactor can later bind its blend state again
// with a new factor.
constexpr DXGI_FORMAT kFloat2 = DXGI_FORMAT_R32G32_FLOAT;
constexpr DXGI_FORMAT kFloat3 = DXGI_FORMAT_R32G32B32_FLOAT;
constexpr DXGI_FORMAT kFloat4 = DXGI_FORMAT_R32G32B32A32_FLOAT;

D3D11_INPUT_ELEMENT_DESC Element(const char* name, UINT index, DXGI_FORMAT format, UINT stream, UINT offset) {
    // Stream 0 advances with each vertex and stream 1 with each instance; the step rate must be 0
    // for the first kind and 1 for the second.
    const bool instance = stream == 1;
    return D3D11_INPUT_ELEMENT_DESC{name, index, format, stream, offset,
                                    instance ? D3D11_INPUT_PER_INSTANCE_DATA : D3D11_INPUT_PER_VERTEX_DATA,
                                    instance ? 1u : 0u};
}

// The offsets are a contract with the code that fills the vertex buffers, and the names have to
// match the inputs of the vertex shader. A change here needs the same change in both.
std::vector<D3D11_INPUT_ELEMENT_DESC> InputElements(VertexLayout layout) {
    switch (layout) {
        case VertexLayout::Mesh: {
            std::vector<D3D11_INPUT_ELEMENT_DESC> e = {
                Element("POSITION", 0, kFloat3, 0, 0), Element("NORMAL", 0, kFloat3, 0, 12),
                Element("COLOR", 0, kFloat4, 0, 24), Element("TEXCOORD", 0, kFloat2, 0, 40)};
            // A mesh vertex takes 48 bytes in stream 0. An instance takes 176 in stream 1: four
            // matrix rows at 0 to 63, four extras at 64 to 127 and three CLOTH rows at 128 to 175.
            // SKIN, for example, is extra 2 and sits at 64 + 2 * 16 = 96.
            for (UINT row = 0; row < 4; ++row) e.push_back(Element("WORLD", row, kFloat4, 1, row * 16));
            const char* extras[4] = {"TINT", "EXTRA", "SKIN", "HAIR"};
            for (UINT i = 0; i < 4; ++i) e.push_back(Element(extras[i], 0, kFloat4, 1, 64 + i * 16));
            for (UINT row = 0; row < 3; ++row) e.push_back(Element("CLOTH", row, kFloat4, 1, 128 + row * 16));
            return e;
        }
        case VertexLayout::Flat:
            // The colour is four bytes that the shader reads as values from 0 to 1, so a vertex
            // takes 20 bytes.
            return {Element("POSITION", 0, kFloat2, 0, 0), Element("TEXCOORD", 0, kFloat2, 0, 8),
                    Element("COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 16)};
        case VertexLayout::Segment:
            return {Element("CORNER", 0, kFloat2, 0, 0), Element("SEG", 0, kFloat4, 1, 0),
                    Element("SHAPE", 0, kFloat4, 1, 16), Element("TINT", 0, kFloat4, 1, 32)};
        case VertexLayout::None:
            break;
    }
    // An empty list makes CreatePipeline skip the input layout, for shaders that read no vertex
    // buffer.
    return {};
}

D3D11_RENDER_TARGET_BLEND_DESC TargetBlend(BlendMode mode) {
    D3D11_RENDER_TARGET_BLEND_DESC b{};
    // NoColor masks every channel, so a draw can still write depth while the colour target stays
    // as it was.
    b.RenderTargetWriteMask = mode == BlendMode::NoColor ? 0 : D3D11_COLOR_WRITE_ENABLE_ALL;
    b.BlendOp = b.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    b.SrcBlend = b.SrcBlendAlpha = D3D11_BLEND_ONE;
    b.DestBlend = b.DestBlendAlpha = D3D11_BLEND_ZERO;
    switch (mode) {
        case BlendMode::Alpha:
            b.BlendEnable = TRUE;
            b.SrcBlend = D3D11_BLEND_SRC_ALPHA;
            b.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
            // Alpha adds up as coverage instead of being scaled by itself: 0.5 drawn over 0.5
            // gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
            b.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
            break;
        case BlendMode::Factor:
            b.BlendEnable = TRUE;
            // The factor set by SetBlendFactor weighs the colours: 0.25 gives a quarter of the new
            // colour and three quarters of the old. Alpha keeps the one and zero weights, so the
            // new alpha replaces the old.
            b.SrcBlend = D3D11_BLEND_BLEND_FACTOR;
            b.DestBlend = D3D11_BLEND_INV_BLEND_FACTOR;
            break;
        case BlendMode::Additive:
            b.BlendEnable = TRUE;
            b.DestBlend = b.DestBlendAlpha = D3D11_BLEND_ONE;
            break;
        case BlendMode::Opaque:
        case BlendMode::NoColor:
            break;
    }
    return b;
}

}  // namespace

PipelineRef Device11::CreatePipeline(const PipelineDesc& desc) {
    if (!device_ || !desc.vertexCode || desc.vertexCodeSize == 0) return {};
    auto pipeline = std::make_shared<Pipeline11>();
    pipeline->desc = desc;
    if (FAILED(device_->CreateVertexShader(desc.vertexCode, desc.vertexCodeSize, nullptr, &pipeline->vertexShader))) {
        return {};
    }
    // The pixel shader is optional; without one the pipeline writes depth only.
    if (desc.pixelCode &&
        FAILED(device_->CreatePixelShader(desc.pixelCode, desc.pixelCodeSize, nullptr, &pipeline->pixelShader))) {
        return {};
    }
    if (const auto elements = InputElements(desc.layout); !elements.empty()) {
        // The device checks the elements against the input signature in the vertex shader's code,
        // so a shader input missing from the layout makes this fail.
        if (FAILED(device_->CreateInputLayout(elements.data(), static_cast<UINT>(elements.size()), desc.vertexCode,
                                              desc.vertexCodeSize, &pipeline->inputLayout))) {
            return {};
        }
    }

    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = desc.cull == CullMode::Back    ? D3D11_CULL_BACK
                      : desc.cull == CullMode::Front ? D3D11_CULL_FRONT
                                                     : D3D11_CULL_NONE;
    raster.FrontCounterClockwise = desc.frontCounterClockwise;
    raster.DepthBias = desc.depthBias;
    raster.DepthBiasClamp = desc.depthBiasClamp;
    raster.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    // The zeroed description would turn depth clipping off, unlike the API's default state.
    raster.DepthClipEnable = TRUE;
    raster.MultisampleEnable = desc.multisample;
    device_->CreateRasterizerState(&raster, &pipeline->rasterizer);

    // Off turns the depth test off, as on the other back ends; the API's default state
    // would test and write whenever a depth target is bound.
    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = desc.depthMode != DepthMode::Off;
    depth.DepthWriteMask = desc.depthMode == DepthMode::TestWrite ? D3D11_DEPTH_WRITE_MASK_ALL
                                                                  : D3D11_DEPTH_WRITE_MASK_ZERO;
    // Equal depth passes, so the same geometry can be drawn again over its own depth.
    depth.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    device_->CreateDepthStencilState(&depth, &pipeline->depthStencil);

    D3D11_BLEND_DESC blend{};
    blend.RenderTarget[0] = TargetBlend(desc.blend);
    // IndependentBlendEnable stays false, so entry 0 governs all targets; blending them
    // differently would need that flag as well.
    std::fill(std::begin(blend.RenderTarget) + 1, std::end(blend.RenderTarget), blend.RenderTarget[0]);
    device_->CreateBlendState(&blend, &pipeline->blend);
    return pipeline;
}

void Device11::SetPipeline(const PipelineRef& pipeline) {
    auto* p = static_cast<Pipeline11*>(pipeline.get());
    // A null pipeline is ignored and the one bound before stays in force.
    if (!p || !context_) return;
    context_->VSSetShader(p->vertexShader.Get(), nullptr, 0);
    context_->PSSetShader(p->pixelShader.Get(), nullptr, 0);
    context_->IASetInputLayout(p->inputLayout.Get());
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context_->RSSetState(p->rasterizer.Get());
    context_->OMSetDepthStencilState(p->depthStencil.Get(), 0);
    // This comes before BindBlendState, which reads currentPipeline_. The reference also keeps the
    // pipeline alive while it is bound.
    currentPipeline_ = pipeline;
    BindBlendState();
    ID3D11SamplerState* samplers[3] = {samplers_[0].Get(), samplers_[1].Get(), samplers_[2].Get()};
    context_->PSSetSamplers(0, 3, samplers);
}

void Device11::SetBlendFactor(float factor) {
    blendFactor_ = std::clamp(factor, 0.0f, 1.0f);
    // With no pipeline bound the factor is only stored, and the next SetPipeline picks it up.
    if (currentPipeline_) BindBlendState();
}

void Device11::BindBlendState() {
    auto* p = static_cast<Pipeline11*>(currentPipeline_.get());
    if (!p || !context_) return;
    const float factor[4] = {blendFactor_, blendFactor_, blendFactor_, blendFactor_};
    context_->OMSetBlendState(p->blend.Get(), factor, 0xffffffffu);
}

}  // namespace vesk::gpu
