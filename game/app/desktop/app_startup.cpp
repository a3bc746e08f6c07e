// From a hidden window to the first playable frame: settings, graphics, the interface and
// the render worker, then the packs, fonts and sound, and the game's data read on a task
// of its own while the loading screen shows.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <future>
#include <system_error>

#include "engine/app/main_window.h"
#include "engine/app/window_layout.h"
#include "engine/app/ui_style.h"
#include "engine/foundation/packs.h"
#include "engine/foundation/set_aside.h"
#include "engine/foundation/user_documents.h"
#include "engine/foundation/user_folders.h"
#include "engine/foundation/user_saves.h"
#include "engine/gpu/ui_font_atlas.h"
#include "engine/gpu/window_target.h"
#include "engine/update/updater.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/icon_rules.h"
#include "game/app/data_versions.h"
#include "game/app/startup_log.h"
#include "engine/foundation/signal_stack.h"

namespace qz {
namespace {

constexpr const char* kLayoutFile = "layout.ini";

}  // namespace

bool App::Init() {
    startup.startingUp = true;
    nativeWindow = vesk::app::MainWindow != nullptr ? vesk::gpu::MakeWindowTarget(vesk::app::MainWindow).hwnd : nullptr;
    if (vesk::app::MainWindow != nullptr) {
        const float dpi = [] {
            float ddpi = 0;
            const int display = SDL_GetWindowDisplayIndex(vesk::app::MainWindow);
            return display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 ? ddpi / 96.0f : 0.0f;
        }();
        displayScale = dpi > 0 ? dpi : 1;
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(vesk::app::MainWindow, &mode) == 0) pacer.SetRefreshRate(mode.refresh_rate);
    }
    const std::string settingsProblem = settings.Load();
    startup.FileProblem(settingsProblem, vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"));
    padReader.LoadMap();
    ReportSavingAtStart();

    // The graphics device takes a good while to start (most on the software renderer) while
    // the processor's other threads wait: the packs are mounted and the splash's pictures
    // begin decoding first. Not when the game's data is still to be downloaded: the game
    // boots once it is here.
    const bool dataHere = !FirstRun().DataMissing();
    if (dataHere) {
        MountPacks();
        artLoader.DecodeAhead(vesk::FindContentRoot());
    }
    if (!renderer.Start(settings, nativeWindow)) return false;
    frequency_ = double(SDL_GetPerformanceFrequency());
    RestartFrameTimer();

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.IniFilename = nullptr;  // the game reads and writes "layout.ini" itself
    io.LogFilename = nullptr;
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    AddGameIconRules();

    if (settings.layoutVersion != 1) {
        // A settings file that was there and couldn't be read tells nothing of the
        // layout's age: the layout is kept.
        if (settingsProblem.empty()) vesk::RemoveUserFile(vesk::UserDataKind::Settings, kLayoutFile);
        settings.layoutVersion = 1;
    }
    LoadLayout();

    if (vesk::app::MainWindow != nullptr && !sdlBackend_) {
        sdlBackend_ = ImGui_ImplSDL2_InitForVulkan(vesk::app::MainWindow);
        vesk::app::UiPlatformReady = sdlBackend_;
    }
    if (renderer.device) renderer.device->InitUi();
    renderThread.Start(settings.renderThread);

    if (dataHere || !BeginFirstRun()) Boot();
    vesk::app::ApplyTheme(settings.theme, nativeWindow, displayScale * settings.uiScale);
    restyle = false;
    initialised = true;
    return true;
}

void StartupState::FileProblem(const std::string& sentence, const std::filesystem::path& path) {
    if (sentence.empty()) return;
    std::string said = sentence;
    const vesk::SetAside aside = path.empty() ? vesk::SetAside() : vesk::SetAsideEntry(path);
    if (aside.Moved()) {
        said += " (it is " + aside.KeptWords(false) + ")";
    } else if (!path.empty()) {
        // What can't be set aside stays, and no save goes over it: the player keeps it.
        vesk::KeepUnsaved(path);
        said += " (it couldn't be set aside: " + aside.error + "; nothing is saved over it)";
    }
    std::fprintf(stderr, "orbalune: %s\n", said.c_str());
    fileProblems += (fileProblems.empty() ? "" : "\n") + said + ".";
}

void App::PictureRefused(const std::string& sentence) {
    std::fprintf(stderr, "orbalune: %s\n", sentence.c_str());
    Notice("Some of the game's art can't be shown: " + sentence + ".");
}

void App::LoadLayout() {
    // A layout that can't be read, or that fails the checks, leaves the default one.
    std::string layout;
    const vesk::OutsideRead read =
        vesk::ReadUserDocument(vesk::UserDataKind::Settings, kLayoutFile, vesk::FileKind::Layout, layout);
    const std::filesystem::path path = vesk::UserDataPath(vesk::UserDataKind::Settings, kLayoutFile);
    startup.FileProblem(read.Sentence(), path);
    if (!read.Ok()) return;
    const std::string problem = vesk::app::LoadWindowLayout(layout);
    if (!problem.empty()) startup.FileProblem(std::string(kLayoutFile) + " can't be read: " + problem, path);
}

void App::MountPacks() {
    const std::filesystem::path root = vesk::FindContentRoot();
    vesk::Packs& packs = vesk::Packs::Instance();
    packs.Wanted().clear();
    for (const NeededPack& pack : NeededPacks()) packs.Wanted().push_back(pack.name);
    std::vector<std::filesystem::path> further;
    for (const std::filesystem::path& folder : vesk::updater::DataFolders()) {
        if (folder != root) further.push_back(folder);
    }
    startup.packProblems.clear();
    packs.Mount(root, further, startup.packProblems);
    startup.packsMounted = true;
}

void App::Boot() {
    const std::filesystem::path root = vesk::FindContentRoot();
    // Mounted before the graphics device started, unless the data had to be downloaded first.
    if (!startup.packsMounted) {
        MountPacks();
        if (renderer.device) artLoader.DecodeAhead(root);
    }

    renderThread.Wait();
    // A font that can't be read or fails the check is named; the interface's own takes its place.
    for (const std::string& refused : vesk::app::LoadFonts((root / "fonts").string())) startup.FileProblem(refused);
    // The fonts' glyphs are drawn into the atlas on a task of its own while the splash art
    // loads here; nothing else touches the atlas until its texture is made below.
    std::future<void> fontAtlas;
    if (renderer.device) {
        fontAtlas = std::async(std::launch::async, [atlas = ImGui::GetIO().Fonts] {
            const vesk::SignalStack signalStack;
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
        });
    }
    artLoader.LoadSplash();
    // The first loading frame already draws the splash's layer once, to be pasted after.
    if (renderer.device) front.splashStill.HandOver(*renderer.device);

    // Opening the output device can take a while: sound starts on a task of its own while the
    // first frames show.
    sound.Start(root, settings);
    if (fontAtlas.valid()) {
        fontAtlas.get();
        vesk::gpu::UploadFontAtlas(*renderer.device, fontTexture);
    }
    vesk::app::ApplyTheme(settings.theme, nativeWindow, displayScale * settings.uiScale);

    if (vesk::app::MainWindow != nullptr) SDL_ShowWindow(vesk::app::MainWindow);
    LoadingFrame(0.05f, "Starting");
    StartLoading();
}

void App::StartLoading() {
    startup.loading = true;
    startup.loadingStart = Seconds();
    const std::filesystem::path root = vesk::FindContentRoot();
    const std::string problems = startup.packProblems;
    const std::vector<vesk::PackHeader> mounted = vesk::Packs::Instance().Mounted();
    startup.loadingTask = std::async(std::launch::async, [this, root, problems, mounted] {
        const vesk::SignalStack signalStack;
        const double start = Seconds();
        GameData data = ReadGameData(root, problems, mounted);
        LogStartupTime("the game's data read", Seconds() - start);
        return data;
    });
}

bool App::TakeGameData(GameData data) {
    levels = std::move(data.levels);
    demos = std::move(data.demos);
    startup.loadingError = std::move(data.error);
    if (!data.message.empty()) AddMessage(data.message);
    return startup.loadingError.empty();
}

void App::FinishStartup() {
    sound.Started(true);
    LoadingFrame(0.45f, "Loading the art");
    if (renderer.device) {
        spriteLoader = artLoader.Loader();
        artLoader.LoadAtlases();
    }
    kit.art = &uiArt;
    kit.playSound = [this](std::string_view name) { sound.audio.Play(name, 1); };
    LoadingFrame(0.92f, "Nearly there");
    InitScripting();
    if (!startup.loadingError.empty()) AddMessage("Some of the game's data didn't load:\n" + startup.loadingError);
    carriedOnBehindTitle = LoadGame();
    if (!startup.fileProblems.empty()) AddMessage(startup.fileProblems);
    std::string text;
    vesk::json::Value replay;
    if (vesk::ReadUserFile(vesk::UserDataKind::Replays, "last.replay.json", text, vesk::FileKind::Records) && vesk::json::Parse(text, replay).ok &&
        replay.Find("schema").AsString() == "game-replay-1") {
        session.lastReplay = std::move(replay);
    }
    session.speed = 0;
    navigator.Show(ScreenId::kTitle);
    if (renderer.device && renderer.device->Info().software) {
        Notice("No GPU found: running on the software renderer");
    } else if (!renderer.message.empty()) {
        Notice(std::string("Using ") + renderer.ApiName() + ": " + renderer.message);
    }
    about.StartSplashFade(front.splashPicture.Loaded() || front.logo.Loaded() ? 1.2 : 0);
    startup.loading = false;
    startup.startingUp = false;
    startup.loadingFramesAllowed = false;
    startup.onlineDue = true;
    // Without a display no title is shown, so nothing waits for one.
    if (!renderer.device) StartOnline();
    RestartFrameTimer();
}

void App::StartOnline() {
    if (!startup.onlineDue) return;
    startup.onlineDue = false;
    if (!updating.updates) updating.Start();
    StartFriends();
}

void App::StartOnlineBehindTitle() {
    // The update check and the friends service begin once the title is on screen, or once
    // another screen has taken its place: their first requests open the web client's
    // libraries and would only have made the title come later.
    if (artLoader.TitleWasShown() || screen != 0) StartOnline();
}

void App::LoadingFrame(float progress, const char* text) {
    if (!startup.loadingFramesAllowed) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) vesk::app::HandleEvent(event, *this);
    vesk::app::DeliverDroppedFiles(*this);
    const double now = Seconds();
    if (!startup.LoadingFrameDue(now)) return;
    const double last = startup.lastLoadingFrame;
    const double step = last < 0 ? 0.0 : std::clamp(now - last, 0.0, 0.25);
    startup.lastLoadingFrame = now;
    sound.LoadingFrame(float(step));
    ImGui::GetIO().DeltaTime = float(std::max(step, 1e-4));
    BeginUiFrame();
    DrawLoading(progress, text);
    const float clear[4] = {0.02f, 0.02f, 0.03f, 1};
    EndUiFrameAndPresent(clear, true);
}

void App::LoadingScreen() {
    const bool ready = startup.loadingTask.valid() &&
                       startup.loadingTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    BeginUiFrame();
    DrawLoading(ready ? 0.95f : 0.4f, ready ? "Nearly there" : "Reading the game's data");
    const float clear[4] = {0.11f, 0.14f, 0.12f, 1};
    EndUiFrameAndPresent(clear, true);
}

}  // namespace qz
