#include "game/app/desktop/app.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/app/board_picture.h"

namespace qz {

App::App()
    : AppParts({[this] { return time.clock; }, [this] { return GameSummary(); },
                [this](const std::string& text) { Notice(text); }}) {
    // What the navigator asks of the windows it doesn't keep; nothing here touches the
    // interface, since the application is made before the program entry.
    Navigator::Others& others = navigator.others;
    others.resultShown = [this] { return play.result.resultShown; };
    others.updatesOpen = [this] { return updating.WindowOpen(); };
    others.closeUpdates = [this] { updating.CloseWindow(); };
    others.modalOpen = [] { return ImGui::GetCurrentContext() != nullptr && ImGui::GetTopMostPopupModal() != nullptr; };
    others.leaveAny = [this] { startAfreshRequested = false; };
    // The level result belongs to the game it ended: it closes as the play screen is left.
    navigator.hooks[std::size_t(ScreenId::kPlay)].leave = [this] { play.result.resultShown = false; };
    artLoader.refused = [this](const std::string& why) { PictureRefused(why); };
    // The application's operations the screens ask for.
    Services::Operations& ops = services.operations;
    ops.runAsPlayer = [this](const std::string& line) { RunAsPlayer(line); };
    ops.startLevel = [this](std::int32_t level) { StartLevel(level); };
    ops.rumble = [this](float low, float high, float seconds) { Rumble(low, high, seconds); };
    ops.openLevelMap = [this](std::int32_t level) { OpenLevelMap(level); };
    ops.openFriends = [this] { friendsScreen.Open(); };
    ops.checkForUpdates = [this] { updating.CheckNow(); };
    ops.furthestLevelWon = [this] { return FurthestLevelWon(); };
    ops.levelToPlay = [this] { return PlayButtonLevel(levels, settings.records, nextLevel); };
    ops.nextLevelToPlay = [this] { return NextLevelToPlay(); };
    ops.whyCantPlay = [this](std::int32_t level) { return WhyCantPlay(level); };
    ops.friendsPictures = [this] { return friendsLink.Pictures(); };
    ops.levelBest = [this] { return BestScore(session.world.level, settings.records); };
    ops.demoRunning = [this] { return titleScreen.demoRunning; };
    ops.padRewind = [this] { return !padReader.BusyWithInterface() && padReader.Pressed("prev"); };
}

// The render worker is declared before the art, the screens and the draw data it draws with,
// so left to the members' own order it would be ended only after they had gone. A program
// that leaves without Shutdown (a benchmark, a tool) destroys the application at its exit,
// perhaps while a frame is still being drawn: the worker finishes that frame and ends first.
App::~App() { renderThread.Stop(); }

App& TheApp() {
    static App app;
    return app;
}

namespace {

// The one application object is made by a static initialiser, before the program entry.
[[maybe_unused]] App& made = TheApp();

}  // namespace

bool App::Follow(std::uint32_t, std::string& error) {
    error = "there's no view";
    return false;
}

bool App::Look(float, float, float, std::string& error) {
    error = "there's no view";
    return false;
}

bool App::Picture(std::uint32_t width, std::string& png, std::string& error) {
    return BoardPicture(session.world, int(width), png, error);
}

std::string App::WhyCantPlay(std::int32_t level) {
    const std::int32_t furthest = FurthestLevelWon();
    if (level > furthest + 1) return "it's not been reached yet (win level " + std::to_string(furthest + 1) + " first).";
    return {};
}

std::string App::GameSummary() const {
    if (!Playing()) return "no game";
    return "level " + std::to_string(session.world.level.number) + ", score " + std::to_string(session.world.score);
}

std::uint64_t App::Counter() { return SDL_GetPerformanceCounter(); }

double App::Seconds() const { return double(Counter()) / frequency_; }

void App::WaitForFrame() {
    if (!renderer.device) return;
    const std::uint64_t start = Counter();
    renderer.device->WaitForFrame();
    // The title's demo is drawn at the world's own rate: a frame between two of its ticks
    // would show the same picture again.
    pacer.cap = demoRunning ? 30 : 0;
    pacer.Wait();
    frameTimes.frameWaitMs = float(double(Counter() - start) / frequency_ * 1000.0);
    Smooth(frameTimes.frameWaitAverage, frameTimes.frameWaitMs);
}

bool App::QuitRequested() {
    settings.Save();
    return true;
}

void App::Resized(int width, int height) {
    still.redraw = true;
    renderThread.Wait();
    if (renderer.device) renderer.device->Resize(width, height);
}

void App::ScaleChanged(float scale) {
    displayScale = scale;
    restyle = true;
}

void App::OpenFile(const std::filesystem::path& path) {
    // The last component after any '/' or '\', so a path written the other way round
    // still shows only its file name.
    const std::string text = path.string();
    const std::size_t slash = text.find_last_of("/\\");
    Notice("That isn't a file this game opens: " + (slash == std::string::npos ? text : text.substr(slash + 1)));
}

void App::FilesDropped(std::vector<std::filesystem::path> paths, float, float) {
    for (const std::filesystem::path& path : paths) OpenFile(path);
}

void App::AppEvent(int kind) {
    if (kind == 1) {
        SaveGame();
        settings.Save();
    }
    RestartFrameTimer();
}

}  // namespace qz
