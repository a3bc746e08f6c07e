#pragma once
// One frame of interface draw data made by hand, for the Windows probe: the interface
// library's widgets are not in that build, but its draw lists are plain records the device
// draws, so the probe writes them itself.
#include <imgui.h>

namespace vesk::gpu::probe {

class UiFrame {
public:
    UiFrame(float width, float height);
    UiFrame(const UiFrame&) = delete;
    UiFrame& operator=(const UiFrame&) = delete;
    ~UiFrame();

    // A rectangle from (x0, y0) to (x1, y1) in pixels with the texture's (u0, v0) to (u1, v1)
    // times the colour, clipped to the clip rectangle (the whole frame unless set).
    void AddRect(ImVec2 p0, ImVec2 p1, ImU32 colour, ImTextureID texture, ImVec2 uv0 = ImVec2(0, 0),
                 ImVec2 uv1 = ImVec2(1, 1));
    void AddCallback(ImDrawCallback callback, void* data);
    void SetClip(ImVec4 clip) { clip_ = clip; }
    ImDrawData* Data();

private:
    // The list is kept in a union so that its destructor, which lives in the interface
    // library's code, is never called; ~UiFrame frees its containers itself.
    union {
        ImDrawList list_;
    };
    ImDrawList* lists_[1] = {&list_};
    ImDrawData data_;
    ImVec4 clip_;
};

}  // namespace vesk::gpu::probe
