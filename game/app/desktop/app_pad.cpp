// The game controller in the game: read once a frame and handed to the interface, which
// navigates its windows with it; on the board a pointer of its own that the stick and the
// D-pad move and whose "click" button holds the interface's left mouse button, so a line
// drawn with the pad is the one the mouse would draw; the speed and pause buttons; the
// rumble; and the capture of a new button for an action that the joypad window starts.
//
// This interface library takes the platform's mouse afresh every frame (there is no event
// queue), so the pad's pointer and button are handed over every frame while they are in use.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "game/app/desktop/app.h"
#include "game/app/pad_map_repair.h"
#include "game/core/level.h"

namespace qz {
namespace {

// The game's stick shape for the pointer and the interface.
constexpr float kStickInner = 0.25f, kStickOuter = 0.95f, kStickCurve = 1.6f;
// The pointer's speed at full deflection, in display-scaled pixels a second; just past the
// dead zone it moves at 0.35 of it.
constexpr float kPointerSpeed = 900;
// The pointer may go this far below the board (display-scaled), where the buttons are.
constexpr float kRoomBelow = 90;
constexpr std::uint16_t kAllButtons = (1u << vesk::app::kPadButtons) - 1;

bool Down(const vesk::app::PadState& state, int button) {
    return button >= 0 && button < vesk::app::kPadButtons && (state.current.buttons & (1u << button)) != 0;
}

bool Pressed(const vesk::app::PadState& state, int button) {
    return button >= 0 && button < vesk::app::kPadButtons && (state.pressed & (1u << button)) != 0;
}

// The buttons the interface navigates with, down while the pad is held on them; Start and
// Select have no navigation input in this interface library.
void FeedNavigation(ImGuiIO& io, const vesk::app::PadState& state, vesk::app::StickXY stick, bool nav) {
    const auto held = [&](int button) { return nav && Down(state, button) ? 1.0f : 0.0f; };
    float* in = io.NavInputs;
    in[ImGuiNavInput_Activate] = held(0);
    in[ImGuiNavInput_Cancel] = held(1);
    in[ImGuiNavInput_Menu] = held(2);
    in[ImGuiNavInput_Input] = held(3);
    in[ImGuiNavInput_FocusPrev] = in[ImGuiNavInput_TweakSlow] = held(4);
    in[ImGuiNavInput_FocusNext] = in[ImGuiNavInput_TweakFast] = held(5);
    in[ImGuiNavInput_DpadUp] = held(10);
    in[ImGuiNavInput_DpadDown] = held(11);
    in[ImGuiNavInput_DpadLeft] = held(12);
    in[ImGuiNavInput_DpadRight] = held(13);
    in[ImGuiNavInput_LStickLeft] = nav ? std::max(-stick.x, 0.0f) : 0;
    in[ImGuiNavInput_LStickRight] = nav ? std::max(stick.x, 0.0f) : 0;
    in[ImGuiNavInput_LStickUp] = nav ? std::max(stick.y, 0.0f) : 0;
    in[ImGuiNavInput_LStickDown] = nav ? std::max(-stick.y, 0.0f) : 0;
}

int LowestButton(std::uint16_t mask) {
    for (int i = 0; i < vesk::app::kPadButtons; ++i) {
        if ((mask & (1u << i)) != 0) return i;
    }
    return -1;
}

bool RealMouseValid(const ImVec2& mouse) { return mouse.x > -1e6f && mouse.y > -1e6f; }

}  // namespace

bool App::PlayIsCovered() const {
    return navigator.PlayIsCovered();
}

void App::LoadPadMap() {
    padInput.map = vesk::app::DefaultPadMap();
    if (IsBrokenPadMap(settings.padMap)) {
        settings.padMap.clear();
        settings.Save();
    }
    vesk::app::ParsePadMap(padInput.map, settings.padMap);
}

int App::PadButtonOf(const char* action) const {
    const std::vector<vesk::app::PadAction>& actions = vesk::app::PadActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].id && *actions[i].id == action) return i < padInput.map.size() ? padInput.map[i] : 0;
    }
    return -1;
}

bool App::PadPressed(const char* action) const {
    return padInput.state.current.connected && Pressed(padInput.state, PadButtonOf(action));
}

bool App::PadFreshPress(int button) const { return padInput.FreshPress(button); }

bool App::PadBusyWithInterface() const { return PlayIsCovered() || padCapture >= 0 || padCaptureRelease; }

void App::PadNavigation() {
    ImGuiIO& io = ImGui::GetIO();
    const float dt = float(time.smoothed);
    padInput.pad.vibration = settings.padVibration;
    padInput.state.Update(padInput.pad.Poll(dt), dt);
    const ImVec2 real = io.MousePos;  // the platform's own mouse this frame

    if (!padInput.state.current.connected) {
        io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
        FeedNavigation(io, padInput.state, {}, false);
        padCursorActive = false;
        padButtonDown = false;  // a pad unplugged in the middle of a line lets go of it
        return;
    }
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    const vesk::app::StickXY stick =
        vesk::app::ApplyDeadZone(padInput.state.current.leftX, padInput.state.current.leftY, kStickInner, kStickOuter, kStickCurve);

    // A new button for an action: the first pressed, or none when the time runs out.
    if (padCapture >= 0 && !padCaptureRelease) {
        padCaptureTime -= dt;
        const int button = LowestButton(padInput.state.pressed);
        if (button >= 0) {
            if (padCapture < static_cast<std::int32_t>(padInput.map.size())) {
                const int old = padInput.map[static_cast<std::size_t>(padCapture)];
                for (int& entry : padInput.map) {
                    if (entry == button) entry = old;
                }
                padInput.map[static_cast<std::size_t>(padCapture)] = button;
            }
            settings.padMap = vesk::app::FormatPadMap(padInput.map);
            settings.Save();
            audio.Play("ui_click", 1);
        }
        if (button >= 0 || padCaptureTime <= 0) {
            padCapture = -1;
            padCaptureRelease = true;
        }
    }
    if (padCaptureRelease && (padInput.state.current.buttons & kAllButtons) == 0) padCaptureRelease = false;

    const bool covered = PlayIsCovered();
    const bool nav = covered && padCapture < 0 && !padCaptureRelease;
    FeedNavigation(io, padInput.state, stick, nav);
    // The interface hides its navigation focus until a navigation key moves it, and until
    // then takes no activation: any pad button shows it, so that A on a window that just
    // opened presses the item it put the focus on.
    if (nav && (padInput.state.current.buttons & ~padInput.state.previous.buttons) != 0) {
        ImGui::GetCurrentContext()->NavDisableHighlight = false;
    }
    if (covered) {
        padButtonDown = false;
        padCursorActive = false;
        return;
    }

    // The real mouse moved since the pointer was handed over: the mouse takes over.
    const auto far = [](const ImVec2& p, const std::array<float, 2>& q) {
        return std::fabs(p.x - q[0]) > 1 || std::fabs(p.y - q[1]) > 1;
    };
    if (padCursorActive && RealMouseValid(real) && far(real, padRealMouse) && far(real, padCursorSent)) {
        padCursorActive = false;
    }

    const PlayLayout& board = play.view.layout;
    const float s = displayScale;
    const auto turnOn = [&] {
        if (padCursorActive) return;
        padCursorActive = true;
        if (RealMouseValid(real)) {
            padCursorX = real.x;
            padCursorY = real.y;
        } else {
            padCursorX = board.boardX + board.boardWidth / 2;
            padCursorY = board.boardY + board.boardHeight / 2;
        }
    };
    const float m = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    if (m > 0) {
        turnOn();
        const float speed = (0.65f * m + 0.35f) * kPointerSpeed * s;
        padCursorX = std::clamp(padCursorX + speed * stick.x * dt, board.boardX + 2,
                                std::max(board.boardX + 2, board.boardX + board.boardWidth - 2));
        padCursorY = std::clamp(padCursorY - speed * stick.y * dt, board.boardY + 2,
                                board.boardY + board.boardHeight + kRoomBelow * s);
    }

    if (Playing()) {
        const int dx = Pressed(padInput.state, 13) ? 1 : Pressed(padInput.state, 12) ? -1 : 0;
        const int dy = Pressed(padInput.state, 11) ? 1 : Pressed(padInput.state, 10) ? -1 : 0;
        if (dx != 0 || dy != 0) {
            const float x = padCursorActive ? padCursorX : real.x;
            const float y = padCursorActive ? padCursorY : real.y;
            const float cell = std::max(board.cellSize, 1.0f);
            const float column = std::floor((x - board.boardX) / cell);
            const float row = std::floor((y - board.boardY) / cell);
            const bool inside = (padCursorActive || RealMouseValid(real)) && column >= 0 && column < kColumns && row >= 0 && row < kRows;
            const int newColumn = std::clamp((inside ? int(column) : 3) + dx, 0, kColumns - 1);
            const int newRow = std::clamp((inside ? int(row) : 4) + dy, 0, kRows - 1);
            padCursorActive = true;
            padCursorX = board.CellCentreX(float(newColumn));
            padCursorY = board.CellCentreY(float(newRow));
        }
    }

    const int click = PadButtonOf("click");
    if (Pressed(padInput.state, click)) turnOn();
    if (padCursorActive) {
        io.MousePos = ImVec2(padCursorX, padCursorY);
        padCursorSent = {padCursorX, padCursorY};
        padRealMouse = {real.x, real.y};
    }
    const bool held = Down(padInput.state, click);
    if (held != padButtonDown && (padCursorActive || !held)) padButtonDown = held;
    if (padButtonDown) io.MouseDown[ImGuiMouseButton_Left] = true;
}

void App::PadSpeedKeys() {
    // A press that chose a new button for an action is not also that action's.
    if (!padInput.state.current.connected || PadBusyWithInterface()) return;
    if (PadPressed("menu")) {
        OpenPauseMenu();  // it remembers the speed to go back to and pauses
        return;
    }
    if (!Playing()) return;
    const bool fast = PadPressed("fast");
    const bool pause = PadPressed("pause");
    if (fast) RunAsPlayer(session.speed == 2 ? "game.speed speed=1" : "game.speed speed=2");
    if (pause) RunAsPlayer(session.speed != 0 ? "game.speed speed=pause" : "game.speed speed=1");
}

void App::Rumble(float low, float high, float seconds) {
    if (screen != 1 || !padInput.state.current.connected || !padCursorActive) return;
    padInput.pad.Rumble(low, high, seconds);
}

}  // namespace qz
