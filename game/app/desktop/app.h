#pragma once
// qz::App, the game's one application object. It owns every long-lived part of the running
// game (app_parts.h, which also answers the medals as their qz::MedalHost) and is how the
// engine reaches the game: the shell through vesk::app::Game, the command handlers through
// qz::GameHost. Every call comes on the main thread; only the loading task and the render
// worker run beside it, each through its own synchronisation.
//
// Each screen (screens/) is an object of its own that keeps its state, sees the application
// through one Services struct and changes the screen shown only through the Navigator.
// The application's other groups are small objects beside it, each keeping its own state:
// start-up (startup_state.h), frame times and still frames (frame_times.h, still_frames.h),
// sound (game_sound.h), updates (updating.h), the pad (pad_reader.h), art (art_loader.h),
// scripting (scripting_link.h), the friends service (friends_link.h), the saved game
// (saved_game_file.h) and the "Leave this game?" question (leave_question.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/game.h"
#include "game/app/desktop/app_parts.h"
#include "game/app/desktop/level_rules.h"
#include "game/app/desktop/save_reports.h"
#include "game/app/desktop/scripting_link.h"
#include "game/core/game_host.h"

namespace qz {

class App : public GameHost, public vesk::app::Game, public AppParts {
public:
    App();
    ~App() override;

    // vesk::TriggerHost.
    vesk::TriggerStore* Triggers() override { return &triggers; }
    std::uint8_t CallerAccess() override { return ai.callerAccess; }
    std::string CallerName() override { return ai.callerName; }
    bool CanAsk() override { return assistant.HasKey(); }
    // qz::ViewHost: there is no view to move; the picture is the board's.
    bool Follow(std::uint32_t id, std::string& error) override;
    bool Look(float x, float y, float zoom, std::string& error) override;
    bool Picture(std::uint32_t width, std::string& png, std::string& error) override;
    // qz::GameHost.
    qz::Session& Session() override { return session; }
    const std::vector<Level>& Levels() override { return levels; }
    using AppParts::Levels;  // the medals' own, for reading
    std::string WhyCantPlay(std::int32_t level) override;
    std::string WhyCantRun() override { return {}; }

    // vesk::host::Client.
    void WaitForFrame() override;
    void Frame() override;
    void Idle() override;
    int IdleWaitMs() override { return settings.aiAccess <= 0 ? 1000 : 50; }
    bool QuitRequested() override;
    void Resized(int width, int height) override;
    void ScaleChanged(float scale) override;
    void ThemeChanged() override { restyle = true; }
    void OpenFile(const std::filesystem::path& path) override;
    void FilesDropped(std::vector<std::filesystem::path> paths, float x, float y) override;
    bool WindowMessage(void*, uint32_t, uint64_t, int64_t, int64_t*) override { return false; }
    void OpenFromOutside(const std::filesystem::path& path) override { OpenFile(path); }
    void AppEvent(int kind) override;
    int StillWaitMs() override;
    void RedrawNeeded() override { still.redraw = true; }
    // vesk::app::Game.
    bool Init() override;
    void Shutdown() override;
    bool RunsOwnLoop() override { return false; }
    bool RestartWanted() override { return restartWanted; }
    int ExitCode() override { return 0; }

    // The first-run data download, drawn alone until the data is here (app_updates.cpp).
    bool BeginFirstRun();      // true when data is missing and the download started instead of booting
    bool GettingDataFrame();   // true when the frame was the first-run window's alone

    // Start-up and loading.
    void Boot();
    // Mounts the data's packs (once the data is here).
    void MountPacks();
    // The check and download of the game's data at its first start (made on first use).
    vesk::updater::FirstRunData& FirstRun();
    void StartLoading();
    // Takes the loading task's result on the main thread: the levels, demos, error and message.
    bool TakeGameData(GameData data);
    void FinishStartup();
    // Begins the update check and the friends service once start-up has made them due; the
    // frame calls it (StartOnlineBehindTitle) once the title has been shown.
    void StartOnline();
    void StartOnlineBehindTitle();
    void LoadingFrame(float progress, const char* text);
    void LoadingScreen();

    // The saved game (savedGame, saved_game_file.h), carried on with a notice, and the level's end.
    bool SaveGame() { return savedGame.Save(); }
    bool LoadGame();
    void FinishLevel();
    void StartAfresh();

    // The frame saw a new game start: a fresh undo history, the waiting score-block reason
    // taken up, the level marked played.
    void NewGameStarted();

    // "level 3, score 120" while a level is being played, else "no game".
    std::string GameSummary() const;
    // The highest level number won (0 when none) and the one after it within the pack.
    std::int32_t FurthestLevelWon() const { return FurthestWon(levels, settings.records); }
    std::int32_t NextLevelToPlay() const { return NextToPlay(levels, settings.records); }
    // Shows a one-line notice for 6 s of the application clock, replacing any other.
    void Notice(std::string text) { notices.Notice(std::move(text)); }
    // Adds a paragraph to the message shown until dismissed.
    void AddMessage(const std::string& text) { notices.AddMessage(text); }
    // Whether a level is being played.
    bool Playing() const { return session.world.running; }
    // Runs a line for the interface through the scripting tools, which show a failure.
    void RunAsPlayer(const std::string& line) { RunLine(line); }
    // Shows the level map with a level selected (below 1: the next to play) and closes the result.
    void OpenLevelMap(std::int32_t level);

    // The desktop's face: the menu bar with the advanced menu on, the keyboard shortcuts, the
    // three modal popups, the stats overlay and the layout host that pins the "Game" window
    // under the menu bar and keeps the floating windows' places in "layout.ini".
    bool AdvancedMenu() const;
    void MenuBar();
    void Shortcuts();
    // Fires "key" to the scripts for each key pressed this frame; true when a handler took one.
    bool SendKeyEvents();
    void MessagePopup();
    void StatsOverlay();
    void PinGameWindow();
    void SaveLayout(bool force);
    // Reads "layout.ini" through the checks, or keeps the default layout and says why.
    void LoadLayout();
    void ResetLayout();
    // Everything one normal frame draws, from the shortcuts to the notice over every window.
    void DrawInterface();
    // Runs a line for the interface: a failure shows its text and plays the error sound.
    vesk::cmd::Result RunLine(const std::string& line);

    // What every screen asks of the game: a level started.
    void StartLevel(std::int32_t level);
    // The music's scene for the frame: "title" on the title screen and during its demo,
    // "game" or "gameover" while a level is played, "friends" or "menu" elsewhere.
    const char* MusicScene() const;

    // A picture of the game's art that is there and was refused: named on standard error and
    // in a line on screen.
    void PictureRefused(const std::string& sentence);
    bool FrameNeedsDrawing();
    // Whether the loading frame just built, over this clear colour, would show a picture other
    // than the one the frame handed over last shows.
    bool LoadingFrameNeeded(const float clear[4]);

    // The commands, triggers, scripts, plugins and AI access joined to the game.
    ScriptingLink scripting{*this, *this, [this] { return GameSummary(); }};

    // The names the rest of the game, its tools and its tests reach the screens by, each kept
    // here as a reference or a one-line forwarder; each group's first line names where it lives.
    void InitScripting() { scripting.Init(); }  // -> scripting (scripting_link.h)
    void InitAssistant() { scripting.InitAssistant(); }
    void FireEvents() { scripting.FireEvents(); }
    void RunTrigger(const vesk::Trigger& trigger, const std::string& text) { scripting.RunTrigger(trigger, text); }
    void WriteScriptingReference(const std::filesystem::path& to, bool open) { scripting.WriteReference(to, open); }
    // -> navigator (navigator.h), read only: Show, Open and Close change them. The screen byte
    // is 0 title, 1 play, 2 friends, 3 achievements, 4 level map.
    const std::uint8_t& screen = navigator.ScreenByte();
    const bool &pauseMenuOpen = navigator.Flag(Panel::kPause), &optionsOpen = navigator.Flag(Panel::kOptions),
               &joypadOpen = navigator.Flag(Panel::kJoypad), &aboutOpen = navigator.Flag(Panel::kAbout);
    bool PlayIsCovered() const { return navigator.PlayIsCovered(); }
    const bool& resultShown = play.result.resultShown;  // -> play (screens/play_screen.h): its result's
    void DrawPlayView() { play.Draw(); }
    std::vector<vesk::json::Value>& demos = titleScreen.demos;  // -> titleScreen (screens/title_screen.h)
    std::uint64_t& nextDemo = titleScreen.nextDemo;
    bool& demoRunning = titleScreen.demoRunning;
    double& demoStart = titleScreen.demoStart;
    void DrawTitleScreen() { titleScreen.Draw(); }
    void UpdateTitleDemo() { titleScreen.UpdateDemo(); }
    std::uint8_t& speedBeforeMenu = pause.speedBeforeMenu;  // -> pause (screens/pause_screen.h)
    void DrawPauseMenu() { pause.Draw(); }
    bool PauseMenuButton(const char* label, bool enabled) { return pause.Button(label, enabled); }
    void OpenPauseMenu() { pause.Open(); }
    void ClosePauseMenu() { pause.Close(); }
    void DrawOptions() { options.Draw(); }              // -> options (screens/options_screen.h)
    void DrawJoypadSettings() { joypad.Draw(); }        // -> joypad (screens/joypad_screen.h)
    std::int32_t& padCapture = padInput.capture;        // -> padInput (pad_input.h): a new button's capture
    bool& padCaptureRelease = padInput.captureRelease;
    float& padCaptureTime = padInput.captureTime;
    std::array<float, 2>& padCursorSent = padReader.cursorSent;  // -> padReader (pad_reader.h)
    bool &padButtonDown = padReader.buttonDown, &padCursorActive = padReader.cursorActive;
    float &padCursorX = padReader.cursorX, &padCursorY = padReader.cursorY;
    void PadNavigation() { padReader.Navigation(); }
    void PadSpeedKeys() { padReader.SpeedKeys(); }
    void Rumble(float low, float high, float seconds) { padReader.Rumble(low, high, seconds); }
    double& fadeLeft = about.fadeLeft;  // -> about (screens/about_screen.h)
    void DrawAbout() { about.Draw(); }
    void DrawSplashFade() { about.DrawSplashFade(); }
    std::uint8_t& achievementsBack = achievements.backTo;  // -> achievements (screens/achievements_screen.h)
    double& toastStart = achievements.toastStart;
    std::map<std::string, float>& medalHover = achievements.medalHover;
    void DrawAchievements() { achievements.Draw(); }
    void DrawBadge(ImDrawList* list, const std::string& id, ImVec2 centre, float half, bool earned, bool secret,
                   float shine) {
        achievements.DrawBadge(list, id, centre, half, earned, secret, shine);
    }
    void DrawMedalToasts() { achievements.DrawToasts(); }
    void DrawLevelMap() { levelMapScreen.Draw(); }  // -> levelMapScreen (screens/level_map_screen.h)
    void DrawFriendsWindow() { friendsScreen.DrawWindow(); }  // -> friendsScreen (screens/friends_screen.h)
    void DrawFriendsTab() { friendsScreen.DrawFriendsTab(); }
    void DrawJoinScreen() { friendsScreen.DrawJoinScreen(); }
    void DrawDetails() { friendsScreen.DrawDetails(); }
    void DrawBoards() { friendsScreen.DrawBoards(); }
    void DrawBoardTable(const char* id, const std::vector<FriendEntry>& rows, bool isWorld) {
        friendsScreen.DrawBoardTable(id, rows, isWorld);
    }
    void DrawWhoPopup(const FriendEntry& entry, bool isFriend) { friendsScreen.DrawWhoPopup(entry, isFriend); }
    void DrawReportPopup() { friendsScreen.DrawReportPopup(); }
    std::string &notice = notices.notice, &message = notices.message;  // -> notices (notices.h)
    void ReportSavingAtStart() { TellSavingAtStart(notices); }  // -> save_reports.h
    void StartFriends() { friendsLink.Start(); }                // -> friendsLink (friends_link.h)
    double& noticeUntil = notices.noticeUntil;
    static auto RequiredPacks() { return Updating::RequiredPacks(); }  // -> updating (updating.h)
    void LoadUiArt() { artLoader.LoadUi(); }  // -> artLoader (art_loader.h)
    void LoadMapArt() { artLoader.LoadMap(); }
    void LoadUiAtlases() { artLoader.LoadAtlases(); }
    vesk::app::SplashScreen SplashArt() const { return artLoader.Splash(); }

private:
    friend struct AppFixedNames;  // the check that every fixed name stays reachable
    double Seconds() const;
    void RestartFrameTimer() { lastCounter_ = Counter(); }
    static std::uint64_t Counter();
    void ApplyStyle();
    void BeginUiFrame();
    // Hands the interface frame to the render worker; a frame to drop while the worker is
    // still busy is not drawn then.
    void EndUiFrameAndPresent(const float clear[4], bool dropWhileBusy = false);
    void DrawLoading(float progress, const char* text);
    void DrawNotice();
    // With QZ_HITCHES set, two lines on standard error after the previous frame's drawing:
    // the font atlas and this frame's phases, then the smoothed frame and its parts.
    void LogHitches(std::uint64_t updateStart, std::uint64_t uiStart);

    std::uint64_t lastCounter_ = 0;
    double frequency_ = 1.0;
    bool sdlBackend_ = false;
    // The first frame and the first title frame handed over: with QZ_TIMES each says when
    // it was shown.
    bool firstFrameHandedOver_ = false;
    bool titleHandedOver_ = false;
    std::array<float, 4> clearHandedOver_{};  // the clear colour of the frame handed over last
};

// The one application object, made before the program entry and destroyed after it.
App& TheApp();

}  // namespace qz