#include "engine/app/ui_backdrop.h"

#include <algorithm>
#include <cmath>

namespace vesk::app {

namespace {

// The commands before `end` are drawn only outside `hole`: each becomes up to four, the same
// triangles under the strips of its clip rectangle above, below, left and right of the hole.
void ClipAround(ImDrawList& list, int end, const ImVec4& hole) {
    ImVector<ImDrawCmd> commands;
    for (int i = 0; i < list.CmdBuffer.Size; ++i) {
        const ImDrawCmd& cmd = list.CmdBuffer[i];
        const ImVec4 r = cmd.ClipRect;
        const bool overlaps = r.x < hole.z && hole.x < r.z && r.y < hole.w && hole.y < r.w;
        if (i >= end || cmd.UserCallback != nullptr || !overlaps) {
            commands.push_back(cmd);
            continue;
        }
        const float top = std::max(r.y, hole.y), bottom = std::min(r.w, hole.w);
        const ImVec4 strips[4] = {{r.x, r.y, r.z, hole.y},
                                  {r.x, hole.w, r.z, r.w},
                                  {r.x, top, hole.x, bottom},
                                  {hole.z, top, r.z, bottom}};
        for (const ImVec4& strip : strips) {
            if (strip.z <= strip.x || strip.w <= strip.y) continue;
            ImDrawCmd part = cmd;
            part.ClipRect = strip;
            commands.push_back(part);
        }
    }
    list.CmdBuffer.swap(commands);
}

}  // namespace

UiBackdrop::UiBackdrop() = default;
UiBackdrop::~UiBackdrop() = default;

ImDrawList* UiBackdrop::Begin(const ImDrawList& like) {
    if (paste_ == nullptr || ImGui::GetCurrentContext() == nullptr) return nullptr;
    if (!list_) list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    list_->_ResetForNewFrame();
    list_->Flags = like.Flags;
    list_->PushTextureID(ImGui::GetIO().Fonts->TexID);
    list_->PushClipRect(like.GetClipRectMin(), like.GetClipRectMax());
    begun_ = true;
    return list_.get();
}

void UiBackdrop::Paste(ImDrawList& target, ImVec2 min, ImVec2 max) {
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const ImVec2 clipMin = target.GetClipRectMin(), clipMax = target.GetClipRectMax();
    // A pixel is drawn when its centre is inside the rectangle; the clip rectangle becomes
    // a scissor by dropping the fractions, as the interface renderer does.
    auto centres = [](float edge) { return int32_t(std::ceil(edge - 0.5f)); };
    auto scissor = [](float edge) { return int32_t(std::max(edge, 0.0f)); };
    auto x = [&](float at) { return (at - origin.x) * scale.x; };
    auto y = [&](float at) { return (at - origin.y) * scale.y; };
    next_.x0 = std::max(centres(x(min.x)), scissor(x(clipMin.x)));
    next_.y0 = std::max(centres(y(min.y)), scissor(y(clipMin.y)));
    next_.x1 = std::min(centres(x(max.x)), scissor(x(clipMax.x)));
    next_.y1 = std::min(centres(y(max.y)), scissor(y(clipMax.y)));
    target.AddCallback(paste_, &shown_);
    // What the list drew before (a window's background and border) is now drawn only around
    // the paste: inside it, it would be overwritten anyway, after costing a pass over the
    // pixels. Each edge of the hole lies a quarter pixel past the pixel edge it stands for,
    // so that the clip rectangles around it, cut back to whole pixels as scissors are, end
    // and start exactly on the paste's edges, whatever the rounding: no line is left between
    // them, and none of them reaches into the paste (which lets the device paste first).
    auto back = [](int32_t pixel, float o, float s) { return (float(pixel) + 0.25f) / s + o; };
    hole_ = ImVec4(back(next_.x0, origin.x, scale.x), back(next_.y0, origin.y, scale.y),
                   back(next_.x1, origin.x, scale.x), back(next_.y1, origin.y, scale.y));
    ClipAround(target, target.CmdBuffer.Size - 2, hole_);
    pastedInto_ = &target;
    pasteFrame_ = ImGui::GetFrameCount();
}

void UiBackdrop::HideUnderPaste(ImDrawData& data) const {
    if (pastedInto_ == nullptr || pasteFrame_ != ImGui::GetFrameCount()) return;
    for (int i = 0; i < data.CmdListsCount && data.CmdLists[i] != pastedInto_; ++i) {
        ClipAround(*data.CmdLists[i], data.CmdLists[i]->CmdBuffer.Size, hole_);
    }
}

ImDrawData UiBackdrop::StillPart() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImDrawData data;
    data.Valid = true;
    lists_[0] = list_.get();
    data.CmdLists = lists_;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list_->VtxBuffer.Size;
    data.TotalIdxCount = list_->IdxBuffer.Size;
    data.DisplayPos = viewport->Pos;
    data.DisplaySize = viewport->Size;
    data.FramebufferScale = ImGui::GetIO().DisplayFramebufferScale;
    return data;
}

bool UiBackdrop::Changed() {
    if (!begun_) return false;
    const ImDrawData data = StillPart();
    return !drawn_.SameAs(&data);
}

void UiBackdrop::HandOver(gpu::Device& device) {
    if (&device != device_) {
        // A new device: what the old one made is of no use to it.
        texture_.reset();
        drawn_.Clear();
        device_ = &device;
    }
    paste_ = device.UiPasteCallback();
    const bool begun = begun_;
    begun_ = false;
    if (!begun || paste_ == nullptr) return;
    const ImDrawData data = StillPart();
    const int32_t width = device.Width(), height = device.Height();
    if (!texture_ || texture_->width != width || texture_->height != height) {
        gpu::TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = gpu::Format::BGRA8;  // the window's own format, so a copy moves the pixels unchanged
        desc.renderTarget = true;
        texture_ = device.CreateTexture(desc, nullptr, 0);
        drawn_.Clear();
        // Refused: this frame goes without its still part, the next ones draw it themselves.
        if (!texture_) paste_ = nullptr;
    }
    if (!drawn_.SameAs(&data)) {
        drawn_.CopyFrom(&data);
        renderNeeded_ = true;
    }
    shown_ = next_;
    shown_.source = texture_;
}

void UiBackdrop::Render(gpu::Device& device) {
    if (!renderNeeded_ || !texture_) return;
    renderNeeded_ = false;
    const float clear[4] = {0, 0, 0, 0};
    device.SetRenderTarget(texture_, nullptr);
    device.ClearColor(texture_, clear);
    device.RenderUi(drawn_.Data());
    // Nothing else lands in the texture, even when the frame gets no picture of the window.
    device.SetRenderTarget(nullptr, nullptr);
}

void UiBackdrop::Release() {
    shown_ = gpu::UiPaste();
    texture_.reset();
    drawn_.Clear();
    device_ = nullptr;
    paste_ = nullptr;
}

}  // namespace vesk::app
