#pragma once
// The long-lived parts of the running game that qz::App owns, in the order they are made:
// the friends service, the requests of the menus, the settings and records, the session and
// the level list, the command registry, the triggers, the undo history, scripting, the AI
// servers, the clocks, the graphics front end and render thread, the screens' art, sound,
// the services the screens see, the screens themselves and the small objects that work
// beside them (the friends service's link, the "Leave this game?" question, the saved game).
// Each reference is declared after what it refers to. Nothing here touches SDL or the interface library when made: the
// application is made before the program entry.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ai/ai_access.h"
#include "engine/ai/ai_access_window.h"
#include "engine/ai/assistant_window.h"
#include "engine/ai/away_report.h"
#include "engine/ai/mcp_server.h"
#include "engine/app/render_thread.h"
#include "engine/app/renderer.h"
#include "engine/commands/registry.h"
#include "engine/commands/triggers.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/undo.h"
#include "engine/gpu/device.h"
#include "engine/gpu/picture_texture.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/script_engine.h"
#include "engine/script/tools/script_tools.h"
#include "game/app/ai_activity.h"
#include "game/app/frame_clock.h"
#include "game/app/frame_pacer.h"
#include "game/app/game_data.h"
#include "game/app/score_rules.h"
#include "game/core/medals.h"
#include "game/core/session.h"
#include "game/screens/level_map.h"
#include "game/screens/level_result_panel.h"
#include "game/screens/play_art.h"
#include "game/screens/play_cues.h"
#include "game/screens/play_input.h"
#include "game/screens/play_view.h"
#include "game/screens/screen_kit.h"
#include "game/app/desktop/navigator.h"
#include "game/app/desktop/notices.h"
#include "game/app/desktop/art_loader.h"
#include "game/app/desktop/frame_times.h"
#include "game/app/desktop/friends_link.h"
#include "game/app/desktop/game_sound.h"
#include "game/app/desktop/leave_question.h"
#include "game/app/desktop/pad_input.h"
#include "game/app/desktop/pad_reader.h"
#include "game/app/desktop/saved_game_file.h"
#include "game/app/desktop/screens/about_screen.h"
#include "game/app/desktop/screens/achievements_screen.h"
#include "game/app/desktop/screens/friends_screen.h"
#include "game/app/desktop/screens/joypad_screen.h"
#include "game/app/desktop/screens/level_map_screen.h"
#include "game/app/desktop/screens/options_screen.h"
#include "game/app/desktop/screens/pause_screen.h"
#include "game/app/desktop/screens/play_screen.h"
#include "game/app/desktop/screens/pad_cancel.h"
#include "game/app/desktop/screens/services.h"
#include "game/app/desktop/screens/title_screen.h"
#include "game/app/desktop/startup_state.h"
#include "game/app/desktop/still_frames.h"
#include "game/app/desktop/updating.h"
#include "game/app/friends_form.h"
#include "game/app/friends_service.h"
#include "game/screens/player_pictures.h"
#include "game/screens/update_windows.h"
#include "game/screens/ui_art.h"

namespace qz {

// The parts are the medals' host too: the records, the settings file, the friends service,
// the application clock and the level pack are all theirs.
struct AppParts : public MedalHost {
    // The AI activity's hooks reach the application's clock, its summary of the game and its
    // notices.
    explicit AppParts(AiActivity::Hooks aiHooks) : ai(undo, awayReport, std::move(aiHooks)) {}
    AppParts(const AppParts&) = delete;
    AppParts& operator=(const AppParts&) = delete;

    // qz::MedalHost.
    vesk::Records& Records() override { return settings.records; }
    void SaveSettings() override { settings.Save(); }
    bool FriendsJoined() const override { return friends.Joined(); }
    std::int32_t FriendCount() const override { return std::int32_t(friends.friends.size()); }
    void RefreshFriends() override { friends.RefreshFriends(time.clock); }
    double ClockSeconds() const override { return time.clock; }
    const std::vector<Level>& Levels() const override { return levels; }

    // The player service (friends_link.h keeps it in step); the friends screen shows it.
    FriendsService friends;
    PictureCache pictureCache;

    // The screen shown and the windows open over it: the one place that changes them.
    Navigator navigator;
    // Requests of the menus and popups.
    bool startAfreshRequested = false;
    bool controlsRequested = false;
    bool resetLayoutRequested = false;
    // On while the play screen has the keyboard: scripts hear its keys then.
    bool keyEvents = false;
    float uiScaleSlider = 0;
    float screensMs = 0;
    double lastActivity = 0;  // the application clock when the player last touched the mouse or keys
    // The game carried on at start-up waits behind the title; any other new game is shown.
    bool carriedOnBehindTitle = false;
    std::int32_t eventsStarts = 0;  // the session's game count the event cursor belongs to

    vesk::Settings settings;
    qz::Session session;
    std::vector<Level> levels;
    vesk::cmd::Registry registry;
    vesk::TriggerStore triggers;
    vesk::UndoStack undo;
    vesk::script::ScriptEngine scripts{&registry};
    vesk::script::Plugins plugins{scripts, registry};
    // The scripting windows' shared block and the interface's command runner.
    vesk::app::ScriptTools scriptTools;
    std::string scriptingStartError;  // why scripting didn't start; empty when it did
    ScoreBlock scoreBlock;
    std::string resultWhyNot;
    bool resultCounts = true;
    std::uint8_t lastOutcome = 0;
    std::int32_t lastGameCounter = 0;
    std::uint64_t eventsCursor = 0;

    // The AI servers: clients over MCP, the in-game assistant, fired triggers.
    vesk::mcp::Server mcpServer{registry};
    vesk::mcp::Server assistantServer{registry};
    vesk::mcp::Server triggerServer{registry};
    vesk::mcp::AiAccess aiAccess{settings, mcpServer};
    vesk::app::AiAccessWindow aiWindow;
    vesk::app::AssistantWindow assistant;
    vesk::app::AwayReport awayReport;
    AiActivity ai;
    Medals medals{*this};

    // Timing.
    FrameClock time;
    FramePacer pacer;  // no more frames than the display shows
    // The one-line notice and until when it stands; the longer message shown until dismissed.
    Notices notices{time.clock};
    AutosaveTimer autosave;
    FrameTimes frameTimes;

    // Flags.
    bool initialised = false;
    bool inFrame = false;
    StillFrames still;
    bool restyle = true;
    bool restartWanted = false;
    bool lossReported = false;
    float displayScale = 1;
    void* nativeWindow = nullptr;

    StartupState startup;  // loading and what went wrong on the way

    // Graphics.
    vesk::Renderer renderer;
    vesk::RenderThread renderThread;
    vesk::DrawDataCopy drawData;
    vesk::gpu::UiTextureData fontTexture;
    // Called on the drawing thread once a frame is drawn and before it is shown; the
    // screenshot tool reads the picture back there. Empty in the game.
    std::function<void(vesk::gpu::Device&)> frameDrawn;

    // The screens' pictures and the kit they draw with.
    PlayArt art;
    SpriteLoader spriteLoader;
    UiKit kit;
    UiArt uiArt;
    MapArt mapArt;
    FrontArt front;  // the splash art (loaded at boot), the logo and the About banner
    // The update check, the download and install, and their windows.
    Updating updating{settings, notices, kit, restartWanted};
    // The level the "Play" button starts: 0 for the one after the furthest won.
    std::int32_t nextLevel = 0;

    // The game controller: the pad and its poll, the button map and a new button's capture.
    PadInput padInput;
    // Sound, started on a task of its own while loading.
    GameSound sound;

    // What the screens see of the application, and the screens, each keeping its own state.
    Services services{settings, session,   levels,       registry,     friends, pictureCache, medals,
                      kit,      uiArt,     art,          spriteLoader, mapArt,  front,        renderer,     displayScale,
                      time,     lastActivity, notices,   sound.audio,  navigator,  scoreBlock, startAfreshRequested,
                      padInput, {}};
    AboutScreen about{services};
    AchievementsScreen achievements{services};
    LevelMapScreen levelMapScreen{services};
    JoypadScreen joypad{services};
    TitleScreen titleScreen{services};
    PauseScreen pause{services};
    OptionsScreen options{services};
    PlayScreen play{services};
    FriendsScreen friendsScreen{services};
    // The screens' art loaded as each is first needed. The play view's sprites and icons
    // aren't the title's: they load in the frame after the title's first, or before any other
    // screen is drawn.
    ArtLoader artLoader{services, renderThread};
    // The game controller read once a frame, its pointer on the board and its buttons.
    PadReader padReader{services, play.view.layout, [this] { pause.Open(); }};
    // The player service kept in step with the game, and the pictures it shows players with.
    FriendsLink friendsLink{services};
    // The question before a key or menu item throws away a game with the player's moves in it.
    LeaveQuestion leaveQuestion{services};
    // The game carried on between runs in "game.json".
    SavedGameFile savedGame{*this};
};

}  // namespace qz
