// The Direct3D 11 device's read-back and GPU timers.
#include <cstring>

#include "engine/gpu/d3d11/device11.h"

namespace vesk::gpu {

// Brings results back from the GPU in two ways. ReadPixels copies the top left part of a texture
// into a staging texture and waits for it, so it stalls the caller. The timers never wait:
// BeginGpuTimer and EndGpuTimer bracket the work with queries, and a set's result is collected
// when the ring of sets comes round to it again. The two must be called in pairs, as EndGpuTimer
// moves the ring on.
bool Device11::ReadPixels(const TextureRef& texture, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    auto* t = static_cast<Texture11*>(texture.get());
    if (!t || !t->texture || !device_ || width < 1 || height < 1 || width > t->width || height > t->height) {
        return false;
    }
    // The bytes come out four a texel: a texture with other texels would be read past its
    // rows or cut short. A multisampled texture can't be copied into a plain one.
    if (BytesPerPixel(t->format) != 4 || t->samples > 1) return false;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DxgiFormat(t->format);
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device_->CreateTexture2D(&desc, nullptr, &staging))) return false;
    const D3D11_BOX box{0, 0, 0, static_cast<UINT>(width), static_cast<UINT>(height), 1};
    context_->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, t->texture.Get(), 0, &box);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // With no flags, Map blocks until the GPU has done the copy. The output is resized only after
    // this, so a failed read leaves it untouched.
    if (FAILED(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    out.resize(row * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // The driver may pad its rows, so they are copied one by one. With 100 texels a row is 400
        // bytes; if RowPitch is 512, row 2 is read at 1024 and written at 800.
        std::memcpy(&out[row * static_cast<size_t>(y)], static_cast<const uint8_t*>(mapped.pData) + mapped.RowPitch * y,
                    row);
    }
    context_->Unmap(staging.Get(), 0);
    return true;
}

void Device11::BeginGpuTimer() {
    if (!device_) return;
    GpuTimer& timer = timers_[timerIndex_];
    if (timer.pending) {
        D3D11_QUERY_DATA_TIMESTAMP_DISJOINT disjoint{};
        UINT64 begin = 0;
        UINT64 end = 0;
        const UINT flags = D3D11_ASYNC_GETDATA_DONOTFLUSH;
        // A result that isn't ready or is disjoint is dropped, and the average stays as it was.
        if (context_->GetData(timer.disjoint.Get(), &disjoint, sizeof disjoint, flags) == S_OK &&
            context_->GetData(timer.begin.Get(), &begin, sizeof begin, flags) == S_OK &&
            context_->GetData(timer.end.Get(), &end, sizeof end, flags) == S_OK && !disjoint.Disjoint &&
            disjoint.Frequency != 0 && begin < end) {
            // Ticks become milliseconds: 24,000 ticks at 12,000,000 a second give 2.0. The first
            // sample is taken whole and later ones move the average by a tenth, so 4.0 goes to
            // 3.8.
            const float sample = static_cast<float>(static_cast<double>(end - begin) * 1000.0 /
                                                    static_cast<double>(disjoint.Frequency));
            gpuMilliseconds_ = gpuMilliseconds_ <= 0 ? sample : gpuMilliseconds_ + (sample - gpuMilliseconds_) * 0.1f;
        }
        timer.pending = false;
    }
    if (!timer.disjoint) {
        D3D11_QUERY_DESC disjoint{D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
        D3D11_QUERY_DESC stamp{D3D11_QUERY_TIMESTAMP, 0};
        if (FAILED(device_->CreateQuery(&disjoint, &timer.disjoint)) ||
            FAILED(device_->CreateQuery(&stamp, &timer.begin)) || FAILED(device_->CreateQuery(&stamp, &timer.end))) {
            // A half-made set is cleared whole, because EndGpuTimer takes a non-null disjoint
            // query as the sign that timing began.
            timer = GpuTimer{};
            return;
        }
    }
    context_->Begin(timer.disjoint.Get());
    // A timestamp query has no Begin; End records the moment. Both stamps must lie inside the
    // disjoint query, which is why that one ends last.
    context_->End(timer.begin.Get());
}

void Device11::EndGpuTimer() {
    GpuTimer& timer = timers_[timerIndex_];
    if (!timer.disjoint || !context_) return;
    context_->End(timer.end.Get());
    context_->End(timer.disjoint.Get());
    timer.pending = true;
    timerIndex_ = (timerIndex_ + 1) % kTimerSets;
}

}  // namespace vesk::gpu
