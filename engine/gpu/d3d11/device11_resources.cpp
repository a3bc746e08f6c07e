// The Direct3D 11 device's buffers and textures.
#include <algorithm>

#include "engine/gpu/d3d11/device11.h"

namespace vesk::gpu {

// Creates and updates buffers and textures, with each texture's views made along with it so that a
// caller gets a complete object or an empty reference. Formats go through DxgiFormat, both here
// and for the swap chain and read-back. CreateTexture hands volumes to CreateVolumeTexture, and
// the sizes, layers and mip count stored in the Texture11 are what UpdateTexture later checks
// regions against. Dynamic buffers are filled between MapBuffer and UnmapBuffer.
DXGI_FORMAT Device11::DxgiFormat(Format format) {
    switch (format) {
        case Format::RGBA8: return DXGI_FORMAT_R8G8B8A8_UNORM;
        case Format::RGBA8Srgb: return DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
        case Format::BGRA8: return DXGI_FORMAT_B8G8R8A8_UNORM;
        // Typeless storage lets one texture carry both a D32_FLOAT depth view and an R32_FLOAT
        // shader view.
        case Format::Depth32F: return DXGI_FORMAT_R32_TYPELESS;
        case Format::R8UInt: return DXGI_FORMAT_R8_UINT;
        case Format::R16UInt: return DXGI_FORMAT_R16_UINT;
        case Format::R16SInt: return DXGI_FORMAT_R16_SINT;
        case Format::R32UInt: return DXGI_FORMAT_R32_UINT;
        case Format::RG32UInt: return DXGI_FORMAT_R32G32_UINT;
        case Format::RGBA32SInt: return DXGI_FORMAT_R32G32B32A32_SINT;
        case Format::RGBA32Float: return DXGI_FORMAT_R32G32B32A32_FLOAT;
    }
    return DXGI_FORMAT_R8G8B8A8_UNORM;
}

BufferRef Device11::CreateBuffer(BufferKind kind, uint64_t size, const void* data, bool dynamic) {
    // The API takes 32-bit sizes, and an immutable buffer can't be filled later, so it must come
    // with its data.
    if (!device_ || size == 0 || size > UINT32_MAX || (!dynamic && !data)) return {};
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = static_cast<UINT>(size);
    desc.Usage = dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = kind == BufferKind::Index ? D3D11_BIND_INDEX_BUFFER : D3D11_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = dynamic ? D3D11_CPU_ACCESS_WRITE : 0;
    const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
    auto buffer = std::make_shared<Buffer11>();
    // A dynamic buffer starts with undefined contents even when data is given; MapBuffer is the
    // way to fill it.
    if (FAILED(device_->CreateBuffer(&desc, dynamic ? nullptr : &initial, &buffer->buffer))) return {};
    buffer->size = size;
    buffer->dynamic = dynamic;
    return buffer;
}

TextureRef Device11::CreateTexture(const TextureDesc& desc, const void* texels, uint32_t rowPitch) {
    if (!device_) return {};
    if (desc.volumeDepth >= 2) return CreateVolumeTexture(desc, texels, rowPitch);
    auto texture = std::make_shared<Texture11>();
    texture->width = std::max(desc.width, 1);
    texture->height = std::max(desc.height, 1);
    texture->samples = std::max(desc.samples, 1);
    texture->layers = std::max(desc.layers, 1);
    texture->format = desc.format;
    texture->isDepth = desc.format == Format::Depth32F;
    texture->renderTarget = desc.renderTarget;
    texture->sampled = desc.sampled;

    D3D11_TEXTURE2D_DESC td{};
    td.Width = static_cast<UINT>(texture->width);
    td.Height = static_cast<UINT>(texture->height);
    // Zero asks for the full chain down to 1 by 1, which is seven levels for a 64 by 64 texture.
    td.MipLevels = desc.mips ? 0 : 1;
    td.ArraySize = static_cast<UINT>(texture->layers);
    td.Format = DxgiFormat(desc.format);
    td.SampleDesc.Count = static_cast<UINT>(texture->samples);
    td.Usage = D3D11_USAGE_DEFAULT;
    if (desc.sampled) td.BindFlags |= D3D11_BIND_SHADER_RESOURCE;
    if (desc.renderTarget) td.BindFlags |= texture->isDepth ? D3D11_BIND_DEPTH_STENCIL : D3D11_BIND_RENDER_TARGET;
    // The API accepts this flag only together with the shader resource and render target binds, so
    // a mipped texture has to be asked for as both sampled and renderTarget.
    if (desc.mips) td.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;

    // A row pitch of 0 means tightly packed rows: 100 texels of four bytes give 400.
    const uint32_t pitch = rowPitch ? rowPitch : static_cast<uint32_t>(texture->width * BytesPerPixel(desc.format));
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    // Initial data needs one entry for each layer and mip level. The caller supplies no lower
    // levels, so a mipped texture is created empty and its top level is uploaded further down.
    if (texels && !desc.mips) {
        for (int32_t layer = 0; layer < texture->layers; ++layer) {
            // Layers follow each other without a gap: at 64 rows of 256 bytes, layer 2 starts at 2
            // * 64 * 256 = 32,768.
            const auto* start = static_cast<const uint8_t*>(texels) +
                                static_cast<size_t>(layer) * static_cast<size_t>(texture->height) * pitch;
            initial.push_back(D3D11_SUBRESOURCE_DATA{start, pitch, 0});
        }
    }
    if (FAILED(device_->CreateTexture2D(&td, initial.empty() ? nullptr : initial.data(), &texture->texture))) {
        return {};
    }
    // The description is read back because the driver has replaced a mip count of 0 by the real
    // one, which UpdateTexture needs to find a layer.
    texture->texture->GetDesc(&td);
    texture->mipLevels = static_cast<int32_t>(td.MipLevels);
    const bool multisampled = texture->samples > 1;

    bool ok = true;
    if (texture->isDepth) {
        if (desc.renderTarget) {
            D3D11_DEPTH_STENCIL_VIEW_DESC dv{};
            // The storage has no type of its own, so both depth views must name a format.
            dv.Format = DXGI_FORMAT_D32_FLOAT;
            dv.ViewDimension = multisampled ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
            ok = ok && SUCCEEDED(device_->CreateDepthStencilView(texture->texture.Get(), &dv, &texture->depthView));
        }
        if (desc.sampled) {
            D3D11_SHADER_RESOURCE_VIEW_DESC sv{};
            sv.Format = DXGI_FORMAT_R32_FLOAT;
            sv.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
            sv.Texture2D.MipLevels = 1;
            ok = ok && SUCCEEDED(device_->CreateShaderResourceView(texture->texture.Get(), &sv, &texture->shaderView));
        }
    } else {
        if (desc.renderTarget) {
            D3D11_RENDER_TARGET_VIEW_DESC rv{};
            rv.Format = td.Format;
            rv.ViewDimension = multisampled ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
            ok = ok && SUCCEEDED(device_->CreateRenderTargetView(texture->texture.Get(), &rv, &texture->targetView));
        }
        if (desc.sampled) {
            D3D11_SHADER_RESOURCE_VIEW_DESC sv{};
            // A null description gives a view of the whole resource in its natural shape.
            D3D11_SHADER_RESOURCE_VIEW_DESC* view = nullptr;
            // The natural view of a single layer is a plain 2D one, which a shader that declares a
            // texture array can't read. Asking for arrayView makes it an array of one, with all
            // its mips (-1).
            if (desc.arrayView && texture->layers == 1 && !multisampled) {
                sv.Format = td.Format;
                sv.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
                sv.Texture2DArray.MipLevels = static_cast<UINT>(-1);
                sv.Texture2DArray.ArraySize = 1;
                view = &sv;
            }
            ok = ok && SUCCEEDED(device_->CreateShaderResourceView(texture->texture.Get(), view, &texture->shaderView));
        }
        if (ok && texels && desc.mips) {
            context_->UpdateSubresource(texture->texture.Get(), 0, nullptr, texels, pitch, 0);
        }
    }
    if (!ok) return {};
    // Only plain 2D views are offered to the UI; array and multisampled views have another shape
    // in the shader.
    if (texture->shaderView && !multisampled && texture->layers == 1 && !desc.arrayView) {
        texture->uiTexture = texture->shaderView.Get();
    }
    return texture;
}

// CreateTexture has already checked the device and a depth of at least 2. A volume gets one mip
// level and a shader view, but no target view.
TextureRef Device11::CreateVolumeTexture(const TextureDesc& desc, const void* texels, uint32_t rowPitch) {
    auto texture = std::make_shared<Texture11>();
    texture->width = std::max(desc.width, 1);
    texture->height = std::max(desc.height, 1);
    texture->volumeDepth = desc.volumeDepth;
    texture->format = desc.format;
    texture->sampled = desc.sampled;

    D3D11_TEXTURE3D_DESC td{};
    td.Width = static_cast<UINT>(texture->width);
    td.Height = static_cast<UINT>(texture->height);
    td.Depth = static_cast<UINT>(desc.volumeDepth);
    td.MipLevels = 1;
    td.Format = DxgiFormat(desc.format);
    td.Usage = D3D11_USAGE_DEFAULT;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const uint32_t pitch = rowPitch ? rowPitch : static_cast<uint32_t>(texture->width * BytesPerPixel(desc.format));
    // The third value is the step between slices: 32 by 32 texels of four bytes give rows of 128
    // and slices of 4,096 bytes.
    const D3D11_SUBRESOURCE_DATA initial{texels, pitch, pitch * static_cast<uint32_t>(texture->height)};
    if (FAILED(device_->CreateTexture3D(&td, texels ? &initial : nullptr, &texture->volume)) ||
        FAILED(device_->CreateShaderResourceView(texture->volume.Get(), nullptr, &texture->shaderView))) {
        return {};
    }
    return texture;
}

// Halves the wanted count until the device supports it, and caches the answer under the wanted
// value. If 8 fails and 4 works, 8 maps to 4; zero or less gives 1. The test is made on the RGBA8
// format.
int32_t Device11::SupportedSamples(int32_t wanted) {
    if (auto found = sampleCache_.find(wanted); found != sampleCache_.end()) return found->second;
    int32_t count = wanted;
    while (count > 1 && device_) {
        UINT levels = 0;
        if (SUCCEEDED(device_->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, static_cast<UINT>(count),
                                                              &levels)) &&
            levels > 0) {
            break;
        }
        count /= 2;
    }
    count = std::max(count, 1);
    sampleCache_[wanted] = count;
    return count;
}

void* Device11::MapBuffer(const BufferRef& buffer, uint64_t bytes) {
    auto* b = static_cast<Buffer11*>(buffer.get());
    if (!b || !b->buffer || !context_) return nullptr;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Discard hands out fresh memory while the GPU may still read the old, so there is no wait.
    // The old contents are lost, and the caller must write all that it will draw. Only a dynamic
    // buffer can be mapped this way.
    if (FAILED(context_->Map(b->buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return nullptr;
    return mapped.pData;
}

void Device11::UnmapBuffer(const BufferRef& buffer) {
    auto* b = static_cast<Buffer11*>(buffer.get());
    if (b && b->buffer && context_) context_->Unmap(b->buffer.Get(), 0);
}

bool Device11::UpdateTexture(const TextureRef& texture, const TextureRegion& region, const void* data,
                             uint32_t rowPitch, uint32_t slicePitch) {
    auto* t = static_cast<Texture11*>(texture.get());
    // Depth and multisampled textures can't be written by UpdateSubresource, so they are refused
    // here.
    if (!t || !data || !context_ || t->samples > 1 || t->isDepth) return false;
    const bool volume = t->volume != nullptr;
    // A size below 1 means the rest of the texture: with a width of 256 and x at 64 it becomes
    // 192. A start at or past the edge gives zero or less and is refused below.
    const int32_t width = region.width >= 1 ? region.width : t->width - region.x;
    const int32_t height = region.height >= 1 ? region.height : t->height - region.y;
    const int32_t depth = volume ? t->volumeDepth : 1;
    const int32_t first = volume ? region.z : 0;
    const int32_t slices = volume ? (region.volumeDepth >= 1 ? region.volumeDepth : depth - first) : 1;
    if (region.x < 0 || region.y < 0 || first < 0 || width <= 0 || height <= 0 || slices <= 0) return false;
    // The sums are made in 64 bits, so a large offset plus a size can't wrap round and pass the
    // test.
    if (int64_t{region.x} + width > t->width || int64_t{region.y} + height > t->height ||
        int64_t{first} + slices > depth) {
        return false;
    }
    if (region.layer < 0 || region.layer >= t->layers) return false;
    const uint32_t pitch = rowPitch ? rowPitch : static_cast<uint32_t>(width * BytesPerPixel(t->format));
    // The far edges of the box are exclusive: x 64 with width 32 ends at 96.
    const D3D11_BOX box{static_cast<UINT>(region.x), static_cast<UINT>(region.y), static_cast<UINT>(first),
                        static_cast<UINT>(region.x + width), static_cast<UINT>(region.y + height),
                        static_cast<UINT>(first + slices)};
    if (volume) {
        const uint32_t slice = slicePitch ? slicePitch : pitch * static_cast<uint32_t>(height);
        context_->UpdateSubresource(t->volume.Get(), 0, &box, data, pitch, slice);
    } else if (t->texture) {
        // Subresources run through all mips of a layer before the next layer, so with seven levels
        // the top of layer 2 is number 14. Only the top level is written.
        const UINT subresource = static_cast<UINT>(region.layer * t->mipLevels);
        context_->UpdateSubresource(t->texture.Get(), subresource, &box, data, pitch, 0);
    } else {
        return false;
    }
    return true;
}

}  // namespace vesk::gpu
