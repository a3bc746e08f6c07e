// What the window shows until the game's own screens are drawn: the loading screen, a
// "Game" window with the board and a command line through which the game is played, and
// the notice over everything.
#include <imgui.h>

#include "engine/foundation/product_info.h"
#include "game/app/desktop/app.h"
#include "game/app/board_picture.h"

namespace qz {

void App::DrawLoading(float progress, const char* text) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const float width = std::min(480.0f, view->WorkSize.x * 0.8f);
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + view->WorkSize.x * 0.5f, view->WorkPos.y + view->WorkSize.y * 0.6f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Loading", nullptr, flags)) {
        ImGui::TextUnformatted(vesk::ProductInfo::Current().displayTitle);
        ImGui::ProgressBar(progress, ImVec2(-1, 0), text);
    }
    ImGui::End();
}

void App::DrawGameWindow() {
    screen = Playing() ? 1 : 0;
    const World& world = session.world;
    if (renderer.device && (world.tick != boardPictureTick || session.starts != boardPictureGame)) {
        boardPictureTick = world.tick;
        boardPictureGame = session.starts;
        MakePictureTexture(renderer.device.get(), kCanvasWidth, kCanvasHeight, DrawBoardCanvas(world), boardPicture);
    }

    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(view->WorkPos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(view->WorkSize.x * 0.5f, view->WorkSize.y * 0.9f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Game")) {
        ImGui::TextUnformatted(GameSummary().c_str());
        if (Playing()) {
            ImGui::SameLine();
            ImGui::Text("  moves %d, tick %llu%s", world.moves, static_cast<unsigned long long>(world.tick),
                        session.speed == 0 ? ", paused" : "");
        }
        if (boardPicture.texture && boardPicture.texture->uiTexture != nullptr) {
            const float scale = std::max(1.0f, (ImGui::GetContentRegionAvail().y - 80) / float(kCanvasHeight));
            ImGui::Image(boardPicture.texture->uiTexture, ImVec2(kCanvasWidth * scale, kCanvasHeight * scale));
        }
        ImGui::TextUnformatted("Command (for example: game.start level=1, game.line cells=\"0,8 1,8 2,8\"):");
        ImGui::SetNextItemWidth(-1);
        if (ImGui::InputText("##command", commandInput.data(), commandInput.size(),
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            const vesk::cmd::Result result = registry.RunLine(commandInput.data());
            if (result.ok && !result.text.empty()) Notice(result.text);
            commandInput.fill(0);
            ImGui::SetKeyboardFocusHere(-1);
        }
        if (!message.empty()) {
            ImGui::Separator();
            ImGui::TextWrapped("%s", message.c_str());
            if (ImGui::Button("OK")) message.clear();
        }
    }
    ImGui::End();
}

void App::DrawNotice() {
    if (notice.empty() || time.clock >= noticeUntil) return;
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + view->WorkSize.x * 0.5f, view->WorkPos.y + view->WorkSize.y - 16),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##notice", nullptr, flags)) ImGui::TextUnformatted(notice.c_str());
    ImGui::End();
}

}  // namespace qz
