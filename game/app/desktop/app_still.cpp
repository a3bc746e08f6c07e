// Still screens: the game draws a frame only when its picture changes. Every frame still runs
// the interface (that is how the game learns whether anything changed), but a picture that is
// the same as the one on screen is not handed to the device, and once a few frames in a row
// were the same the shell's loop waits for an event, or for the next look, before the next.
#include "engine/app/hand_over.h"
#include "game/app/desktop/app.h"

namespace qz {

bool App::FrameNeedsDrawing() {
    // A changed backdrop is drawn again with the frame that pastes it.
    bool needed = still.redraw || frameDrawn != nullptr || play.view.backdrop.Changed();
    still.redraw = false;
    for (const vesk::gpu::UiTextureData* texture : vesk::app::UiTextures()) {
        if (texture->status != vesk::gpu::UiTextureData::Status::Ok) needed = true;
    }
    if (!needed) needed = !drawData.SameAs(ImGui::GetDrawData());
    still.stillFrames = needed ? 0 : still.stillFrames + 1;
    return needed;
}

int App::StillWaitMs() {
    if (startup.loading || !initialised || still.stillFrames < StillFrames::kFramesBeforeWaiting) return 0;
    // An AI client's requests are answered in frames: with access on the loop looks sooner.
    return settings.aiAccess > 0 ? StillFrames::kWaitWithAiMs : StillFrames::kWaitMs;
}

}  // namespace qz
