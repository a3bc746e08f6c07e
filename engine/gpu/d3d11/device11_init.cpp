// The Direct3D 11 device's start-up, swap chain, frames and shut-down.
#include <algorithm>
#include <cfloat>

#include "engine/gpu/d3d11/device11_ui.h"
#include "engine/gpu/d3d11/make_device11.h"
#include "engine/gpu/dxgi/dxgi_support.h"

namespace vesk::gpu {

// Init brings the device up in a fixed order, as each step needs the one before: the device leads
// to its DXGI factory, the factory makes the swap chain, and the chain's buffer gets a render
// target view. BeginFrame binds and clears that view, and Present shows the result. Resize and
// Shutdown must drop the view before they touch the chain. Shutdown also runs from the destructor,
// so it copes with objects that are already gone.
std::unique_ptr<Device> MakeDevice11() {
    return std::make_unique<Device11>();
}

Device11::Device11() {
    info_.api = Api::Direct3D11;
}

Device11::~Device11() {
    Shutdown();
    for (GpuTimer& timer : timers_) timer = GpuTimer{};
}

// Init may call this twice, so the objects of a failed try are dropped first. The BGRA flag is
// there because the swap chain's buffers are BGRA8.
bool Device11::CreateDevice(D3D_DRIVER_TYPE type) {
    context_.Reset();
    device_.Reset();
    const D3D_FEATURE_LEVEL levels[2] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    return SUCCEEDED(D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 2,
                                       D3D11_SDK_VERSION, &device_, nullptr, &context_));
}

bool Device11::Init(const WindowTarget& target, std::string& error) {
    if (!target.hwnd) {
        error = "no window";
        return false;
    }
    HWND window = static_cast<HWND>(target.hwnd);
    if (!CreateDevice(D3D_DRIVER_TYPE_HARDWARE)) {
        // WARP is the software rasteriser, tried only when no hardware device can be made;
        // info_.software records that it is in use.
        if (!CreateDevice(D3D_DRIVER_TYPE_WARP)) {
            error = "no Direct3D 11 device";
            return false;
        }
        info_.software = true;
    }
    info_.api = Api::Direct3D11;

    ComPtr<IDXGIDevice> dxgiDevice;
    ComPtr<IDXGIAdapter> adapter;
    // The factory is reached through the device's own adapter, because a swap chain has to come
    // from the factory that the device belongs to.
    if (FAILED(device_.As(&dxgiDevice)) || FAILED(dxgiDevice->GetAdapter(&adapter)) ||
        FAILED(adapter->GetParent(IID_PPV_ARGS(&factory_)))) {
        error = "no DXGI factory";
        return false;
    }
    if (DXGI_ADAPTER_DESC desc{}; SUCCEEDED(adapter->GetDesc(&desc))) {
        FillAdapterInfo(desc.Description, desc.DedicatedVideoMemory, info_);
    }

    ClientSize(window, width_, height_);
    // The waitable chain is tried first. If it fails, the plain chain takes over, frameWaitable_
    // stays null and WaitForFrame returns at once.
    if (!CreateSwapChain(window, true) && !CreateSwapChain(window, false)) {
        error = "no swap chain";
        return false;
    }
    factory_->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    CreateBackBufferView();
    CreateFixedState();
    return true;
}

bool Device11::CreateSwapChain(HWND window, bool waitable) {
    DXGI_SWAP_CHAIN_DESC1 desc{};
    // A minimised window has a client area of 0 by 0, so each side is raised to at least 1.
    desc.Width = static_cast<UINT>(std::max(width_, 1));
    desc.Height = static_cast<UINT>(std::max(height_, 1));
    desc.Format = DxgiFormat(Format::BGRA8);
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // The flip model needs at least two buffers and takes no multisampled ones, so multisampled
    // drawing has to go to another texture and be resolved.
    desc.BufferCount = 2;
    desc.Scaling = DXGI_SCALING_NONE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
    desc.Flags = waitable ? DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT : 0;
    tearing_ = TearingSupported(factory_.Get());
    if (tearing_) desc.Flags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;

    swapChain2_.Reset();
    swapChain_.Reset();
    if (FAILED(factory_->CreateSwapChainForHwnd(device_.Get(), window, &desc, nullptr, nullptr, &swapChain_))) {
        // Not every system takes unscaled presentation, so the same chain is asked for once more
        // with stretching.
        desc.Scaling = DXGI_SCALING_STRETCH;
        if (FAILED(factory_->CreateSwapChainForHwnd(device_.Get(), window, &desc, nullptr, nullptr, &swapChain_))) {
            return false;
        }
    }
    // ResizeBuffers must be given the flags the chain was made with, so they are kept for Resize.
    swapFlags_ = desc.Flags;
    // A chain's own latency can be set only if it was made waitable; otherwise the limit goes on
    // the whole device. SetFrameLatency makes the same choice by testing swapChain2_.
    if (waitable) {
        if (FAILED(swapChain_.As(&swapChain2_))) {
            swapChain_.Reset();
            return false;
        }
        swapChain2_->SetMaximumFrameLatency(static_cast<UINT>(frameLatency_));
        frameWaitable_ = swapChain2_->GetFrameLatencyWaitableObject();
    } else if (ComPtr<IDXGIDevice1> dxgiDevice; SUCCEEDED(device_.As(&dxgiDevice))) {
        dxgiDevice->SetMaximumFrameLatency(static_cast<UINT>(frameLatency_));
    }
    return true;
}

void Device11::CreateBackBufferView() {
    backBufferView_.Reset();
    ComPtr<ID3D11Texture2D> buffer;
    if (swapChain_ && SUCCEEDED(swapChain_->GetBuffer(0, IID_PPV_ARGS(&buffer)))) {
        device_->CreateRenderTargetView(buffer.Get(), nullptr, &backBufferView_);
    }
}

void Device11::CreateFixedState() {
    D3D11_SAMPLER_DESC shadow{};
    shadow.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
    shadow.AddressU = shadow.AddressV = shadow.AddressW = D3D11_TEXTURE_ADDRESS_BORDER;
    // Outside the shadow map the stored depth reads as 1, so the comparison passes: a reference of
    // 0.7 gives 0.7 <= 1.0, which counts as unshadowed.
    std::fill(std::begin(shadow.BorderColor), std::end(shadow.BorderColor), 1.0f);
    shadow.ComparisonFunc = D3D11_COMPARISON_LESS_EQUAL;
    shadow.MaxLOD = FLT_MAX;
    device_->CreateSamplerState(&shadow, &samplers_[0]);

    D3D11_SAMPLER_DESC linear{};
    linear.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    linear.AddressU = linear.AddressV = linear.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    linear.ComparisonFunc = D3D11_COMPARISON_NEVER;
    device_->CreateSamplerState(&linear, &samplers_[1]);

    D3D11_SAMPLER_DESC point = linear;
    point.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    device_->CreateSamplerState(&point, &samplers_[2]);

    for (int slot = 0; slot < kConstantSlots; ++slot) {
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = 256;
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        device_->CreateBuffer(&desc, nullptr, &constants_[slot]);
        // The capacity has to match the buffer in the same slot, since ConstantCapacity reports it
        // to callers.
        constantCapacity_[slot] = 256;
    }

    // Shaders that read a slot with no texture get white, as on the other back ends.
    const uint32_t white = 0xFFFFFFFFu;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = 1;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA data{&white, 4, 4};
    ComPtr<ID3D11Texture2D> texture;
    if (SUCCEEDED(device_->CreateTexture2D(&desc, &data, &texture))) {
        device_->CreateShaderResourceView(texture.Get(), nullptr, &whiteView_);
    }
    // This has to follow the creation of whiteView_, which fills the slots.
    BindDefaultTextures(0, kTextureSlots);
}

void Device11::Shutdown() {
    currentPipeline_.reset();
    // The context holds references to whatever is bound, so it is cleared before the objects are
    // released.
    if (context_) context_->ClearState();
    backBufferView_.Reset();
    if (frameWaitable_) {
        // The waitable handle belongs to the application, and releasing the chain doesn't close
        // it.
        CloseHandle(frameWaitable_);
        frameWaitable_ = nullptr;
    }
    whiteView_.Reset();
    for (auto& buffer : constants_) buffer.Reset();
    for (auto& sampler : samplers_) sampler.Reset();
    swapChain2_.Reset();
    swapChain_.Reset();
    factory_.Reset();
    context_.Reset();
    device_.Reset();
}

void Device11::Resize(int32_t width, int32_t height) {
    if (!swapChain_ || width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    // ResizeBuffers fails while anything still refers to a back buffer. The view is unbound and
    // released, and the flush lets the context finish letting go. A texture from BackBuffer holds
    // such a reference too, so callers must drop it before a resize.
    context_->OMSetRenderTargets(0, nullptr, nullptr);
    backBufferView_.Reset();
    context_->Flush();
    width_ = width;
    height_ = height;
    swapChain_->ResizeBuffers(0, static_cast<UINT>(width), static_cast<UINT>(height), DXGI_FORMAT_UNKNOWN,
                              swapFlags_);
    CreateBackBufferView();
}

void Device11::WaitForFrame() {
    // The wait ends after 100 ms at the latest, so a chain that never signals can't hang the loop.
    if (frameWaitable_) WaitForSingleObjectEx(frameWaitable_, 100, TRUE);
}

void Device11::SetFrameLatency(int32_t frames) {
    frames = std::clamp(frames, 1, 3);
    if (frames == frameLatency_ || !swapChain_) {
        // With no swap chain yet the value is only stored, and CreateSwapChain applies it later.
        frameLatency_ = frames;
        return;
    }
    frameLatency_ = frames;
    if (swapChain2_) {
        swapChain2_->SetMaximumFrameLatency(static_cast<UINT>(frames));
    } else if (ComPtr<IDXGIDevice1> dxgiDevice; SUCCEEDED(device_.As(&dxgiDevice))) {
        dxgiDevice->SetMaximumFrameLatency(static_cast<UINT>(frames));
    }
}

void Device11::BeginFrame(const float clearColour[4]) {
    if (!context_) return;
    ID3D11RenderTargetView* view = backBufferView_.Get();
    // Presenting a flip-model chain unbinds its back buffer, so the view is bound again for each
    // frame.
    context_->OMSetRenderTargets(1, &view, nullptr);
    SetViewport(width_, height_);
    if (view) context_->ClearRenderTargetView(view, clearColour);
}

void Device11::Present(bool vsync) {
    if (!swapChain_) return;
    // Tearing is allowed only with a sync interval of 0 and on a chain made with the tearing flag,
    // hence both tests.
    swapChain_->Present(vsync ? 1 : 0, !vsync && tearing_ ? DXGI_PRESENT_ALLOW_TEARING : 0);
}

void Device11::Flush() {
    if (context_) context_->Flush();
}

// Wraps the current buffer in a new Texture11 on each call, so that ReadPixels can take it like
// another texture. Present discards the contents, so read them before it.
TextureRef Device11::BackBuffer() {
    ComPtr<ID3D11Texture2D> buffer;
    if (!swapChain_ || FAILED(swapChain_->GetBuffer(0, IID_PPV_ARGS(&buffer)))) return {};
    auto texture = std::make_shared<Texture11>();
    D3D11_TEXTURE2D_DESC desc{};
    buffer->GetDesc(&desc);
    texture->width = static_cast<int32_t>(desc.Width);
    texture->height = static_cast<int32_t>(desc.Height);
    texture->format = Format::BGRA8;
    texture->renderTarget = true;
    texture->sampled = false;
    texture->texture = buffer;
    texture->targetView = backBufferView_;
    return texture;
}

uint32_t Device11::ConstantCapacity(int32_t slot) const {
    return slot >= 0 && slot < kConstantSlots ? constantCapacity_[slot] : 0;
}

}  // namespace vesk::gpu
