#pragma once
// The still part of a window's picture (a background picture and what stands on it without
// moving) drawn once into a texture of its own and pasted into every frame that shows it. On
// a software renderer each full-window layer costs a pass over every pixel, far more than
// a copy; here the layers under the moving pictures are drawn again only when they change.
#include <imgui.h>

#include <memory>

#include "engine/app/render_thread.h"
#include "engine/gpu/device.h"

namespace vesk::app {

class UiBackdrop {
public:
    UiBackdrop();
    ~UiBackdrop();
    UiBackdrop(const UiBackdrop&) = delete;
    UiBackdrop& operator=(const UiBackdrop&) = delete;

    // Main thread, building a frame: the list to draw the still part into, starting with the
    // flags and clip rectangle `like` has now, or null when the device can't paste (then the
    // caller draws the still part into its own list, as before).
    ImDrawList* Begin(const ImDrawList& like);
    // Puts the paste into `target` (the still part appears there, over what target drew
    // before): the pixels whose centres lie in min..max and in target's clip rectangle,
    // which the still part must cover without holes.
    void Paste(ImDrawList& target, ImVec2 min, ImVec2 max);
    // After the interface's Render: the commands of the lists drawn before the one this
    // frame's paste went into are drawn only outside the paste too, since inside it the paste
    // overwrites them. Nothing when this frame pasted nothing.
    void HideUnderPaste(ImDrawData& data) const;
    // Whether this frame's still part differs from the one the texture holds: the frame
    // must be drawn even if nothing else changed.
    bool Changed();
    // Main thread, once the previous frame's job has finished: takes this frame's still part
    // and learns whether the device can paste.
    void HandOver(gpu::Device& device);
    // Render thread, before the frame: draws the still part into the texture if it changed.
    void Render(gpu::Device& device);
    // Drops the texture, before the device shuts down.
    void Release();

private:
    // This frame's still part as draw data over the whole window.
    ImDrawData StillPart();

    std::unique_ptr<ImDrawList> list_;
    ImDrawList* lists_[1] = {nullptr};
    bool begun_ = false;          // a still part was drawn since the last hand-over
    DrawDataCopy drawn_;          // the still part the texture holds, or will once rendered
    bool renderNeeded_ = false;   // read and written by whichever thread holds the frame
    gpu::Device* device_ = nullptr;
    gpu::TextureRef texture_;
    ImDrawCallback paste_ = nullptr;
    gpu::UiPaste shown_;          // what the frame being drawn pastes
    gpu::UiPaste next_;           // what this frame will paste
    const ImDrawList* pastedInto_ = nullptr;  // the list the paste went into, in frame pasteFrame_
    int pasteFrame_ = -1;
    ImVec4 hole_;                 // the paste's place, as the commands under it are clipped around
};

}  // namespace vesk::app
