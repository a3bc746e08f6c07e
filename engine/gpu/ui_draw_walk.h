#pragma once
// Walking the interface library's draw data, the part every back end's interface renderer
// shares: the geometry packed into one vertex and one index block, and the commands turned
// into draws with their scissor rectangles in target pixels.
#include <imgui.h>

#include <cstdint>
#include <functional>

namespace vesk::gpu {

// One draw of the interface: indices from firstIndex, vertex numbers offset by baseVertex,
// both counted in the packed blocks; the scissor rectangle is inside the target.
struct UiDraw {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    ImTextureID texture = nullptr;
    uint32_t indexCount = 0;
    uint32_t firstIndex = 0;
    int32_t baseVertex = 0;
};

// The scissor rectangle (x0, y0, x1, y1 of draw) a command is drawn with in a width by height
// target; false when the command draws nothing there (no indices, no texture, or nothing of
// its clip rectangle inside the target).
bool UiScissor(const ImDrawData& data, const ImDrawCmd& cmd, float width, float height, UiDraw& draw);

// Copies every list's vertices, then indices, one list after another: TotalVtxCount
// vertices and TotalIdxCount indices.
void PackUiGeometry(const ImDrawData& data, void* vertices, void* indices);

// Goes through the commands in order: the reset callback for the library's reset-render-state
// command, a command's own callback for the others that carry one, and draw for each command
// with indices and a texture whose clip rectangle leaves something of the width by height
// target.
void WalkUiCommands(const ImDrawData& data, float width, float height, const std::function<void()>& reset,
                    const std::function<void(const UiDraw&)>& draw);

}  // namespace vesk::gpu
