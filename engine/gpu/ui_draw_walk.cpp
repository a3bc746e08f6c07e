/*
 * Flattens the interface library's draw lists into one vertex block and one index block, and turns
 * their commands into draws that address those blocks. PackUiGeometry and WalkUiCommands don't
 * call each other but must see the same draw data: both go through the lists in the same order, so
 * the offsets one counts match the places where the other put the geometry. UiScissor decides for
 * each command without a callback whether a draw comes of it.
 */
#include "engine/gpu/ui_draw_walk.h"

#include <algorithm>
#include <cstring>

namespace vesk::gpu {

void PackUiGeometry(const ImDrawData& data, void* vertices, void* indices) {
    auto* v = static_cast<uint8_t*>(vertices);
    auto* i = static_cast<uint8_t*>(indices);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        const size_t vb = static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert);
        const size_t ib = static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx);
        // An empty list may have a null Data pointer, which memcpy must not be given even for zero
        // bytes.
        if (vb) std::memcpy(v, list->VtxBuffer.Data, vb);
        if (ib) std::memcpy(i, list->IdxBuffer.Data, ib);
        v += vb;
        i += ib;
    }
}

bool UiScissor(const ImDrawData& data, const ImDrawCmd& cmd, float width, float height, UiDraw& draw) {
    const ImVec2 clipOffset = data.DisplayPos;
    const ImVec2 clipScale = data.FramebufferScale;
    // Clip rectangles are in display coordinates. With DisplayPos.x 100 and a scale of 2, a clip
    // from 150 to 300 becomes 100 to 400, and a target 300 wide cuts that to 100 to 300.
    const float x0 = std::max((cmd.ClipRect.x - clipOffset.x) * clipScale.x, 0.0f);
    const float y0 = std::max((cmd.ClipRect.y - clipOffset.y) * clipScale.y, 0.0f);
    const float x1 = std::min((cmd.ClipRect.z - clipOffset.x) * clipScale.x, width);
    const float y1 = std::min((cmd.ClipRect.w - clipOffset.y) * clipScale.y, height);
    // A clip rectangle wholly outside the target ends up with its edges equal or crossed after the
    // clamping, so this comparison catches it too.
    if (x1 <= x0 || y1 <= y0 || !cmd.TextureId || cmd.ElemCount == 0) return false;
    draw.x0 = static_cast<int32_t>(x0);
    draw.y0 = static_cast<int32_t>(y0);
    draw.x1 = static_cast<int32_t>(x1);
    draw.y1 = static_cast<int32_t>(y1);
    return true;
}

void WalkUiCommands(const ImDrawData& data, float width, float height, const std::function<void()>& reset,
                    const std::function<void(const UiDraw&)>& draw) {
    uint32_t globalIndex = 0;
    int32_t globalVertex = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                    reset();
                } else {
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            UiDraw d;
            if (!UiScissor(data, cmd, width, height, d)) continue;
            d.texture = cmd.TextureId;
            d.indexCount = cmd.ElemCount;
            // Command offsets count from the start of their own list. If the first list has 6
            // indices and 4 vertices, a command of the second with IdxOffset 3 and VtxOffset 0
            // gets firstIndex 9 and baseVertex 4.
            d.firstIndex = cmd.IdxOffset + globalIndex;
            d.baseVertex = static_cast<int32_t>(cmd.VtxOffset) + globalVertex;
            draw(d);
        }
        // Advances by the whole list, whether or not its commands were drawn, because
        // PackUiGeometry copies skipped geometry as well.
        globalIndex += static_cast<uint32_t>(list->IdxBuffer.Size);
        globalVertex += list->VtxBuffer.Size;
    }
}

}  // namespace vesk::gpu
