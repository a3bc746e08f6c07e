// Still screens: the game draws a frame only when its picture changes. Every frame still runs
// the interface (that is how the game learns whether anything changed), but a picture that is
// the same as the one on screen is not handed to the device, and once a few frames in a row
// were the same the shell's loop waits for an event, or for the next look, before the next.
#include <algorithm>

#include "engine/app/hand_over.h"
#include "game/app/desktop/app.h"

namespace qz {
namespace {

// Whether an interface texture (the font atlas) waits to be made or changed by the next
// frame handed over.
bool TexturesWaiting() {
    for (const vesk::gpu::UiTextureData* texture : vesk::app::UiTextures()) {
        if (texture->status != vesk::gpu::UiTextureData::Status::Ok) return true;
    }
    return false;
}

}  // namespace

bool App::FrameNeedsDrawing() {
    // A changed backdrop is drawn again with the frame that pastes it.
    bool needed = still.redraw || frameDrawn != nullptr || play.view.backdrop.Changed() || front.splashStill.Changed();
    still.redraw = false;
    if (TexturesWaiting()) needed = true;
    if (!needed) needed = !drawData.SameAs(ImGui::GetDrawData());
    still.stillFrames = needed ? 0 : still.stillFrames + 1;
    return needed;
}

bool App::LoadingFrameNeeded(const float clear[4]) {
    if (!std::equal(clear, clear + 4, clearHandedOver_.begin()) || front.splashStill.Changed() || TexturesWaiting()) {
        return true;
    }
    return !drawData.SameAs(ImGui::GetDrawData());
}

int App::StillWaitMs() {
    if (startup.loading || !initialised || still.stillFrames < StillFrames::kFramesBeforeWaiting) return 0;
    // An AI client's requests are answered in frames: with access on the loop looks sooner.
    return settings.aiAccess > 0 ? StillFrames::kWaitWithAiMs : StillFrames::kWaitMs;
}

}  // namespace qz
