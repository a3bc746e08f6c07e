#pragma once
// What a screen sees of the application: the long-lived parts it reads and writes, and the
// few operations of the application it asks for. A screen keeps its own state and reaches
// everything else through this, never through another screen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/renderer.h"
#include "engine/app/ui_backdrop.h"
#include "engine/audio/audio_engine.h"
#include "engine/commands/registry.h"
#include "engine/foundation/settings.h"
#include "game/app/desktop/navigator.h"
#include "game/app/desktop/notices.h"
#include "game/app/desktop/pad_input.h"
#include "game/app/frame_clock.h"
#include "game/app/score_rules.h"
#include "game/app/friends_service.h"
#include "game/core/medals.h"
#include "game/core/session.h"
#include "game/screens/level_map.h"
#include "game/screens/play_art.h"
#include "game/screens/player_pictures.h"
#include "game/screens/screen_kit.h"
#include "game/screens/ui_art.h"

namespace qz {

// The front's pictures: the splash (loaded at boot), the game's logo and the About banner.
struct FrontArt {
    Sprite splashPicture;  // "loading.png", else the title picture, else the framed "splash.png"
    Sprite logo;
    Sprite aboutBanner;
    float splashFooterTop = 1;
    bool splashFramed = true;
    // The splash's picture and logo, drawn once and pasted into the loading frames and the
    // fade's first frames while they stay the same.
    vesk::app::UiBackdrop splashStill;
};

struct Services {
    vesk::Settings& settings;
    qz::Session& session;
    std::vector<Level>& levels;
    vesk::cmd::Registry& registry;
    FriendsService& friends;
    PictureCache& pictures;
    Medals& medals;
    // The kit the screens draw with and their pictures.
    UiKit& kit;
    UiArt& uiArt;
    PlayArt& art;
    SpriteLoader& spriteLoader;  // empty until the device can take pictures
    MapArt& mapArt;
    FrontArt& front;
    const vesk::Renderer& renderer;
    const float& displayScale;
    FrameClock& time;
    double& lastActivity;  // the application clock when the player last touched the mouse or keys
    Notices& notices;
    vesk::AudioEngine& audio;
    Navigator& navigator;
    ScoreBlock& scoreBlock;        // why the game being played doesn't count for the best score
    bool& startAfreshRequested;    // the "Start afresh" question is asked in the next frame
    PadInput& pad;  // the controller; the frame reads it, the Joypad settings change its buttons

    // The application's operations a screen asks for.
    struct Operations {
        std::function<void(const std::string& line)> runAsPlayer;  // a line run as the player's, a failure shown
        std::function<void(std::int32_t level)> startLevel;        // a level afresh, on the play screen
        std::function<void(float low, float high, float seconds)> rumble;
        std::function<void(std::int32_t level)> openLevelMap;      // the map with a level selected (below 1: the next)
        std::function<void()> openFriends;                         // the friends screen, its lists asked for afresh
        std::function<void()> checkForUpdates;                     // the update check the player asked for
        std::function<std::int32_t()> furthestLevelWon;
        std::function<std::int32_t()> levelToPlay;                 // the level the "Play" button starts
        std::function<std::int32_t()> nextLevelToPlay;             // the one after the furthest won
        std::function<std::string(std::int32_t level)> whyCantPlay;
        std::function<PictureSource()> friendsPictures;
        std::function<std::int64_t()> levelBest;    // the level being played's best score; 0 for none
        std::function<bool()> demoRunning;          // the title's demo is being watched
        std::function<bool()> padRewind;            // the pad's rewind held, the pad not busy elsewhere
    } operations;
};

}  // namespace qz
