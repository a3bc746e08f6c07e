// The game's work for one turn of the shell's loop, the reduced work while the window is
// minimised, and the orderly shutdown.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/app/hand_over.h"
#include "engine/app/held_presses.h"
#include "engine/app/main_window.h"
#include "engine/app/menu_icons.h"
#include "engine/app/ui_style.h"
#include "engine/app/window_bounds.h"
#include "engine/foundation/packs.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_documents.h"
#include "engine/foundation/user_folders.h"
#include "engine/foundation/user_saves.h"
#include "game/app/desktop/app.h"
#include "game/app/startup_log.h"

namespace qz {
namespace {

// Whether the player touched the mouse or the keyboard this frame.
bool PlayerIsActive() {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.MouseWheel != 0 || io.MouseWheelH != 0) return true;
    for (const bool down : io.MouseDown) {
        if (down) return true;
    }
    const ImVec2 moved = io.MouseDelta;
    if (ImGui::IsMousePosValid() && moved.x * moved.x + moved.y * moved.y > 4) return true;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) {
        if (io.KeysDown[key]) return true;
    }
    return false;
}

double Ms(std::uint64_t from, std::uint64_t to, double frequency) { return double(to - from) / frequency * 1000.0; }

}  // namespace

void App::ApplyStyle() {
    renderThread.Wait();
    vesk::app::ApplyTheme(settings.theme, nativeWindow, displayScale * settings.uiScale);
    restyle = false;
}

void App::BeginUiFrame() {
    if (renderer.device) renderer.device->NewUiFrame();
    if (sdlBackend_) {
        // The game reads the pad itself (PadNavigation); with the gamepad flag off the SDL back
        // end leaves the controllers alone.
        ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
        ImGui_ImplSDL2_NewFrame();
        // While a button is held the interface captures the pointer, and on X11 the global
        // pointer position the interface reads can then stand still until the button is let
        // go, which would make a line drawn across the board stop at its first cell. The
        // window's own pointer position follows the motion events and keeps moving.
        if (ImGui::IsAnyMouseDown() && ImGui::IsMousePosValid()) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            ImGui::GetIO().MousePos = ImVec2(float(x), float(y));
        }
        // A click or key tap that began and ended since the last frame is held for this one.
        vesk::app::BeginPressFrame();
    } else if (renderer.device) {
        ImGui::GetIO().DisplaySize = ImVec2(float(renderer.device->Width()), float(renderer.device->Height()));
    }
    PadNavigation();
    ImGui::NewFrame();
    // Sizes and places come back from layout.ini in pixels: one saved at a larger interface
    // scale, or on a larger screen, is brought within this one before any window is drawn.
    vesk::app::KeepWindowsOnScreen();
}

void App::EndUiFrameAndPresent(const float clear[4], bool dropWhileBusy) {
    ImGui::Render();
    if (!renderer.device) return;
    front.splashStill.HideUnderPaste(*ImGui::GetDrawData());
    // The render worker draws and shows the frame while start-up goes on here. A loading
    // frame that comes while the worker still draws the one before is left out: it could
    // only be shown after that one, and waiting for it would hold start-up up. So is one
    // that would show the picture on screen already (the loading screen while the game's
    // data is read): drawing it again would only cost the processor.
    if (dropWhileBusy && (renderThread.Busy() || !LoadingFrameNeeded(clear))) return;
    std::copy(clear, clear + 4, clearHandedOver_.begin());
    vesk::app::HandOver handOver;
    handOver.clear = clear;
    handOver.afterWait = [this] { front.splashStill.HandOver(*renderer.device); };
    handOver.beforeScene = [this] { front.splashStill.Render(*renderer.device); };
    handOver.afterUi = frameDrawn;
    if (!firstFrameHandedOver_) {
        firstFrameHandedOver_ = true;
        handOver.afterPresent = [] { LogStartupMoment("first frame shown"); };
    }
    vesk::app::HandOverFrame(renderer, nullptr, renderThread, drawData, settings, handOver);
}

const char* App::MusicScene() const {
    return screen == 0 || demoRunning    ? "title"
           : screen == 1 && Playing()    ? (session.world.outcome != 0 ? "gameover" : "game")
           : screen == 2 && friendsScreen.music ? "friends"
                                         : "menu";
}

void App::NewGameStarted() {
    lastGameCounter = session.starts;
    // A game started from anywhere (a screen, a shortcut, a script or an AI) is shown.
    if (carriedOnBehindTitle) {
        carriedOnBehindTitle = false;
    } else if (!demoRunning) {
        // The title holds the game still; a game started over it (by an AI or a script) is
        // played, as one started from the title's own buttons is.
        if (screen == 0 && session.speed == 0) session.speed = 1;
        navigator.Show(ScreenId::kPlay);
    }
    undo.Clear();
    scoreBlock.gameReason = std::move(scoreBlock.nextGameReason);
    scoreBlock.nextGameReason.clear();
    play.NewGame(session.world);
    lastOutcome = session.world.outcome;
    const Level& level = session.world.level;
    if (!level.user && !session.watching && !level.id.empty()) settings.records.GetOrAdd(level.id).played = true;
}

void App::Frame() {
    if (inFrame) return;
    if (renderer.CheckLost(settings, vesk::ProductInfo::Current().title, lossReported)) return;
    inFrame = true;
    const std::uint64_t now = Counter();
    time.Step(double(now - lastCounter_) / frequency_, settings.GetText("smoothFrames") != "0");
    lastCounter_ = now;
    ImGui::GetIO().DeltaTime = float(time.smoothed);
    if (restyle) ApplyStyle();
    if (GettingDataFrame()) {
        // The first-run window and the loading screen draw every frame themselves; the first
        // frame after them is drawn whatever it shows.
        still.redraw = true;
        still.stillFrames = 0;
        inFrame = false;
        return;
    }

    if (startup.loading) {
        if (startup.loadingTask.valid() && startup.loadingTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            TakeGameData(startup.loadingTask.get());
            const double start = Seconds();
            FinishStartup();
            LogStartupTime("the rest (art, scripting, the game)", Seconds() - start);
            LogStartupTime("in all, from the start of loading", Seconds() - startup.loadingStart);
        }
        if (startup.loading) {
            still.redraw = true;
            still.stillFrames = 0;
            sound.LoadingFrame(float(time.smoothed));
            LoadingScreen();
            inFrame = false;
            return;
        }
    }

    if (resetLayoutRequested) {
        resetLayoutRequested = false;
        ResetLayout();
    }
    BeginUiFrame();
    if (PlayerIsActive()) {
        ai.PlayerActed();
        lastActivity = time.clock;
    }

    const std::uint64_t updateStart = Counter();
    if (!WhyCantRun().empty() && session.speed != 0) session.speed = 0;
    const std::uint64_t ticksStart = Counter();
    session.Advance(time.smoothed);
    // Commands whose work runs over frames (game.advance) run this frame's share, before the
    // AI's calls are answered, so that a call answered now is stored this frame.
    registry.stepsLater = true;
    registry.StepLater();
    frameTimes.lastTicksMs = Ms(ticksStart, Counter(), frequency_);
    Smooth(frameTimes.ticksMs, frameTimes.lastTicksMs);
    if (Playing() && session.starts != lastGameCounter) NewGameStarted();
    UpdateTitleDemo();

    const std::uint64_t scriptsStart = Counter();
    aiAccess.Pump();
    FireEvents();
    scripts.Update(time.smoothed, vesk::script::kCallSeconds);
    frameTimes.lastScriptsMs = Ms(scriptsStart, Counter(), frequency_);
    Smooth(frameTimes.scriptsMs, frameTimes.lastScriptsMs);

    updating.Frame();
    friendsLink.Step();
    FinishLevel();
    play.Cues();
    if (autosave.Due(time.clock)) {
        vesk::RetryFailedSaves();
        SaveGame();
    }
    TellFailedSaves(notices);

    const std::uint64_t soundStart = Counter();
    sound.director.key = MusicScene();
    sound.UpdateMusic(float(time.smoothed), session.speed == 0);
    sound.audio.SetPaused(Playing() && session.speed == 0);
    sound.audio.Update(float(time.smoothed));
    frameTimes.lastSoundMs = Ms(soundStart, Counter(), frequency_);
    Smooth(frameTimes.soundMs, frameTimes.lastSoundMs);
    Smooth(frameTimes.updateMs, Ms(updateStart, Counter(), frequency_));

    // The art the title doesn't draw is decoded behind it once it has shown; the play view's
    // is made into textures when a screen that draws it first comes.
    if (spriteLoader) {
        artLoader.DecodeAfterTitle();
        if (!art.spritesLoaded && screen != 0) artLoader.LoadPlay();
    }
    StartOnlineBehindTitle();
    const std::uint64_t uiStart = Counter();
    DrawInterface();
    const std::uint64_t renderStart = Counter();
    ImGui::Render();
    // Under the splash's layer pasted over the whole window nothing else shows.
    front.splashStill.HideUnderPaste(*ImGui::GetDrawData());
    Smooth(frameTimes.uiRenderMs, Ms(renderStart, Counter(), frequency_));
    SaveLayout(false);
    Smooth(frameTimes.uiMs, Ms(uiStart, Counter(), frequency_));

    static const bool timesWanted = vesk::GetEnv("QZ_TIMES") != nullptr;
    if (timesWanted && time.clock - frameTimes.lastTimesLine > 5) {
        frameTimes.lastTimesLine = time.clock;
        std::fprintf(stderr, "times update %.2f ui %.2f fps %.1f\n", frameTimes.updateMs, frameTimes.uiMs,
                     ImGui::GetIO().Framerate);
        std::fflush(stderr);
    }

    if (renderer.device && FrameNeedsDrawing()) {
        ++still.framesDrawn;
        vesk::app::HandOver handOver;
        handOver.times = frameTimes.renderTimes;
        handOver.afterWait = [this, updateStart, uiStart] {
            LogHitches(updateStart, uiStart);
            play.view.backdrop.HandOver(*renderer.device);
            // Once the fade is over the splash's layer is of no more use.
            if (fadeLeft <= 0) front.splashStill.Release();
            front.splashStill.HandOver(*renderer.device);
        };
        handOver.beforeScene = [this] {
            play.view.backdrop.Render(*renderer.device);
            front.splashStill.Render(*renderer.device);
        };
        handOver.afterUi = frameDrawn;
        if (screen == 0 && !titleHandedOver_) {
            titleHandedOver_ = true;
            handOver.afterPresent = [this] {
                artLoader.TitleShown();
                TitleShown();
            };
        }
        const vesk::app::HandOverTimes times =
            vesk::app::HandOverFrame(renderer, nullptr, renderThread, drawData, settings, handOver);
        Smooth(frameTimes.handOverMs, times.wait * 1000.0);
    }
    inFrame = false;
}

void App::LogHitches(std::uint64_t updateStart, std::uint64_t uiStart) {
    static const bool wanted = vesk::GetEnv("QZ_HITCHES") != nullptr;
    if (wanted) {
        const ImGuiIO& io = ImGui::GetIO();
        const int baked = io.Fonts->Fonts.Size > 0 ? io.Fonts->Fonts[0]->Glyphs.Size : 0;
        std::fprintf(stderr, "frame baked %d atlas %dx%d view %.2f ticks %.2f scripts %.2f sound %.2f ", baked,
                     io.Fonts->TexWidth, io.Fonts->TexHeight, 0.0, frameTimes.lastTicksMs, frameTimes.lastScriptsMs,
                     frameTimes.lastSoundMs);
        const ImDrawData* data = ImGui::GetDrawData();
        std::fprintf(stderr, "dt %.2f gpuwait %.2f update %.2f ui %.2f send %.2f show %.2f vtx %d screen %d\n",
                     time.smoothed * 1000.0, frameTimes.frameWaitMs, Ms(updateStart, uiStart, frequency_),
                     Ms(uiStart, Counter(), frequency_), frameTimes.renderTimes[0], frameTimes.renderTimes[1],
                     data != nullptr ? data->TotalVtxCount : 0, int(screen));
    }
    Smooth(frameTimes.renderMs, frameTimes.renderTimes[0]);
    Smooth(frameTimes.presentMs, frameTimes.renderTimes[1]);
}

void App::Idle() {
    if (startup.loading) return;
    const std::uint64_t now = Counter();
    time.IdleStep(double(now - lastCounter_) / frequency_);
    lastCounter_ = now;
    aiAccess.Pump();
    // Minimised, the game runs on only when the player lets AIs keep it running; work of
    // commands that runs over frames waits with it.
    if (settings.aiAccess > 0 && settings.aiKeepRunning) {
        session.Advance(time.smoothed);
        registry.StepLater();
        FireEvents();
        scripts.Update(time.smoothed, vesk::script::kCallSeconds);
        // A trigger may have woken the assistant: its replies and tool calls go on too.
        assistant.HandleReply();
    }
}

void App::Shutdown() {
    if (!initialised) return;
    padInput.pad.StopProbe();
    renderThread.Stop();
    const std::unique_ptr<vesk::updater::FirstRunData>& firstRun = updating.firstRun;
    const bool wasLoading = startup.loadingTask.valid() || (firstRun && firstRun->gettingData);
    if (firstRun) firstRun->progress.dataCancel = true;
    if (startup.loadingTask.valid()) startup.loadingTask.wait();
    sound.Started(true);
    if (!wasLoading && !startup.loading) {
        vesk::RetryFailedSaves();
        SaveGame();
        settings.Save();
        // Work running over frames ends now, and an AI waiting for it hears how far it got.
        registry.StopLater();
        aiAccess.Pump();
        aiAccess.listener.Stop();
        scripts.StopAll();
        for (vesk::script::Plugin& plugin : plugins.List()) plugins.Unload(plugin);
        SaveLayout(true);
    }
    sound.audio.Stop();
    // The pictures go back to the device before it shuts down.
    art = PlayArt();
    play.view.backdrop.Release();
    front.splashStill.Release();
    uiArt = UiArt();
    mapArt = MapArt();
    artLoader.ReleaseAtlas();
    front.aboutBanner = Sprite();
    front.splashPicture = Sprite();
    front.logo = Sprite();
    spriteLoader = nullptr;
    if (renderer.device) {
        renderer.device->Flush();
        fontTexture.status = vesk::gpu::UiTextureData::Status::WantDestroy;
        renderer.device->UpdateUiTexture(fontTexture);
        renderer.device->ShutdownUi();
    }
    if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
    sdlBackend_ = false;
    vesk::app::UiPlatformReady = false;
    drawData.Clear();
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (renderer.device) {
        std::string reason;
        if (renderer.device->Info().api == vesk::gpu::Api::Vulkan && !renderer.device->IsLost(&reason)) {
            std::error_code ignored;
            std::filesystem::remove(renderer.MarkerPath(), ignored);
        }
        renderer.device->Flush();
        renderer.device->Shutdown();
        renderer.device.reset();
    }
    artLoader.FinishDecoding();
    vesk::Packs::Instance().Unmount();
    initialised = false;
}

}  // namespace qz
