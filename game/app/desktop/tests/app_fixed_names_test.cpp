// The names by which the rest of the game, its tools and its documents reach the application
// object: each member and operation below must stay reachable on qz::App, whatever object
// keeps it. A name that goes away stops this file from compiling.
#include <tuple>
#include <type_traits>
#include <utility>

#include "game/app/desktop/app.h"

namespace qz {

// A friend of App, so that the operations the frame keeps to itself are named too.
struct AppFixedNames {
    static App& A();
    // Data members, read through an object (a reference to another object's member counts).
    using Members = std::tuple<decltype(A().screen), decltype(A().pauseMenuOpen), decltype(A().optionsOpen),
                               decltype(A().joypadOpen), decltype(A().aboutOpen), decltype(A().resultShown),
                               decltype(A().achievementsBack), decltype(A().speedBeforeMenu), decltype(A().demos),
                               decltype(A().demoRunning), decltype(A().demoStart), decltype(A().nextDemo),
                               decltype(A().lastActivity), decltype(A().medalHover), decltype(A().toastStart),
                               decltype(A().fadeLeft), decltype(A().padButtonDown), decltype(A().padCapture),
                               decltype(A().padCaptureRelease), decltype(A().padCaptureTime),
                               decltype(A().padCursorActive), decltype(A().padCursorSent), decltype(A().padCursorX),
                               decltype(A().padCursorY)>;
    // Start-up, the frame, the saved game, menus and layout.
    using Running = std::tuple<decltype(&App::Init), decltype(&App::Boot), decltype(&App::StartLoading),
                               decltype(&App::FinishStartup), decltype(&App::LoadingFrame),
                               decltype(&App::LoadingScreen), decltype(&App::Frame), decltype(&App::Idle),
                               decltype(&App::Shutdown), decltype(&App::LogHitches), decltype(&App::SaveGame),
                               decltype(&App::LoadGame), decltype(&App::FinishLevel), decltype(&App::StartAfresh),
                               decltype(&App::MenuBar), decltype(&App::Shortcuts), decltype(&App::SendKeyEvents),
                               decltype(&App::MessagePopup), decltype(&App::StatsOverlay), decltype(&App::SaveLayout),
                               decltype(&App::AdvancedMenu), decltype(&App::RequiredPacks)>;
    // Scripting, art and the game's facts.
    using Wiring = std::tuple<decltype(&App::InitScripting), decltype(&App::InitAssistant), decltype(&App::FireEvents),
                              decltype(&App::RunTrigger), decltype(&App::WriteScriptingReference),
                              decltype(&App::LoadUiArt), decltype(&App::LoadMapArt), decltype(&App::LoadUiAtlases),
                              decltype(&App::SplashArt), decltype(&App::GameSummary), decltype(&App::FurthestLevelWon),
                              decltype(&App::NextLevelToPlay), decltype(&App::StartLevel),
                              decltype(&App::OpenLevelMap)>;
    // The screens and the windows over them.
    using Screens = std::tuple<
        decltype(&App::DrawTitleScreen), decltype(&App::UpdateTitleDemo), decltype(&App::DrawPauseMenu),
        decltype(&App::PauseMenuButton), decltype(&App::DrawOptions), decltype(&App::DrawAbout),
        decltype(&App::DrawSplashFade), decltype(&App::DrawAchievements), decltype(&App::DrawBadge),
        decltype(&App::DrawMedalToasts), decltype(&App::DrawLevelMap), decltype(&App::DrawPlayView),
        decltype(&App::DrawJoypadSettings), decltype(&App::PlayIsCovered), decltype(&App::PadNavigation),
        decltype(&App::PadSpeedKeys), decltype(&App::Rumble), decltype(&App::DrawFriendsWindow),
        decltype(&App::DrawFriendsTab), decltype(&App::DrawJoinScreen), decltype(&App::DrawDetails),
        decltype(&App::DrawBoards), decltype(&App::DrawBoardTable), decltype(&App::DrawWhoPopup),
        decltype(&App::DrawReportPopup)>;
};

namespace {

// Naming a tuple's size makes each of its types be formed, and so each name be looked up.
static_assert(std::tuple_size_v<AppFixedNames::Members> == 24);
static_assert(std::tuple_size_v<AppFixedNames::Running> == 22);
static_assert(std::tuple_size_v<AppFixedNames::Wiring> == 14);
static_assert(std::tuple_size_v<AppFixedNames::Screens> == 25);

// The screen byte's values are fixed: 0 title, 1 play, 2 friends, 3 achievements, 4 level map.
static_assert(std::is_same_v<std::remove_cvref_t<decltype(AppFixedNames::A().screen)>, std::uint8_t>);

}  // namespace
}  // namespace qz
