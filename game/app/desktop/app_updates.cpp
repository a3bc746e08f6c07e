// The game's updates: the first-run data download before the game boots, the check at the
// end of start-up and on request, the download and install, and their windows.
#include <SDL.h>
#include <imgui.h>

#include "engine/app/main_window.h"
#include "engine/app/ui_style.h"
#include "engine/foundation/packs.h"
#include "engine/foundation/user_folders.h"
#include "engine/gpu/ui_font_atlas.h"
#include "engine/foundation/product_info.h"
#include "engine/update/install.h"
#include "game/app/data_versions.h"
#include "game/app/desktop/app.h"

namespace qz {

std::vector<vesk::update::RequiredPack> Updating::RequiredPacks() {
    std::vector<vesk::update::RequiredPack> required;
    for (const NeededPack& pack : NeededPacks()) required.push_back({pack.name, pack.version});
    return required;
}

vesk::updater::FirstRunData& App::FirstRun() {
    std::unique_ptr<vesk::updater::FirstRunData>& firstRun = updating.firstRun;
    if (!firstRun) firstRun = std::make_unique<vesk::updater::FirstRunData>(Updating::RequiredPacks());
    return *firstRun;
}

bool App::BeginFirstRun() {
    if (!FirstRun().Begin()) return false;
    // Only the small window is drawn until the data is here: it needs the fonts and the window.
    renderThread.Wait();
    vesk::app::LoadFonts((vesk::FindContentRoot() / "fonts").string());
    if (renderer.device) vesk::gpu::UploadFontAtlas(*renderer.device, fontTexture);
    if (vesk::app::MainWindow != nullptr) SDL_ShowWindow(vesk::app::MainWindow);
    return true;
}

bool App::GettingDataFrame() {
    const std::unique_ptr<vesk::updater::FirstRunData>& firstRun = updating.firstRun;
    if (!firstRun || !firstRun->gettingData) return false;
    if (firstRun->FinishDataDownload()) {
        // The data is here: the game boots, and this frame goes on as an ordinary one. Packs
        // mounted before a download began anyway are mounted again, once nothing reads from
        // them.
        if (startup.packsMounted) {
            artLoader.FinishDecoding();
            startup.packsMounted = false;
        }
        Boot();
        return false;
    }
    BeginUiFrame();
    DrawGettingDataWindow(*firstRun, kit.scale, [] { vesk::app::RequestQuit(); });
    const float clear[4] = {0.11f, 0.14f, 0.12f, 1};
    EndUiFrameAndPresent(clear);
    return true;
}

void Updating::Start() {
    vesk::updater::UpdateHost host;
    host.showNotice = [this](const std::string& text) { notices_.Notice(text); };
    host.showMessage = [this](const std::string& text) {
        notices_.message = notices_.message.empty() ? text : notices_.message + "\n\n" + text;
    };
    host.requestQuit = [] { vesk::app::RequestQuit(); };
    host.saveSettings = [this] { settings_.Save(); };
    host.loadHighest = &vesk::updater::LoadHighestSeen;
    host.saveHighest = &vesk::updater::SaveHighestSeen;
    updates = std::make_unique<vesk::updater::GameUpdates>(settings_, vesk::ProductInfo::Current().version,
                                                           std::move(host), updateWork ? *updateWork
                                                                                       : vesk::updater::DefaultWork());
    updates->CheckForUpdatesAtStart(vesk::updater::TodayUtc(), DataNewerThanGame());
}

void Updating::Frame() {
    if (!updates) return;
    updates->PollUpdates(vesk::updater::TodayUtc());
    restartWanted_ = restartWanted_ || updates->restartWanted;
}

void Updating::CheckNow() {
    if (updates) updates->StartUpdateCheck(true);
}

void Updating::DrawWindows() {
    if (!updates) return;
    DrawUpdateWindow(*updates, settings_, kit_, vesk::ProductInfo::Current().version, [this] { settings_.Save(); });
}

}  // namespace qz
