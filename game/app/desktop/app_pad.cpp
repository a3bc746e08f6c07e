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

#include "game/app/desktop/pad_reader.h"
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

bool JustPressed(const vesk::app::PadState& state, int button) {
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

void PadReader::LoadMap() {
    s_.pad.map = vesk::app::DefaultPadMap();
    if (IsBrokenPadMap(s_.settings.padMap)) {
        s_.settings.padMap.clear();
        s_.settings.Save();
    }
    vesk::app::ParsePadMap(s_.pad.map, s_.settings.padMap);
}

int PadReader::ButtonOf(const char* action) const {
    const std::vector<vesk::app::PadAction>& actions = vesk::app::PadActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].id && *actions[i].id == action) return i < s_.pad.map.size() ? s_.pad.map[i] : 0;
    }
    return -1;
}

bool PadReader::Pressed(const char* action) const {
    return s_.pad.state.current.connected && JustPressed(s_.pad.state, ButtonOf(action));
}

bool PadReader::BusyWithInterface() const {
    return s_.navigator.PlayIsCovered() || s_.pad.capture >= 0 || s_.pad.captureRelease;
}

void PadReader::Navigation() {
    ImGuiIO& io = ImGui::GetIO();
    const float dt = float(s_.time.smoothed);
    s_.pad.pad.vibration = s_.settings.padVibration;
    s_.pad.state.Update(s_.pad.pad.Poll(dt), dt);
    const ImVec2 real = io.MousePos;  // the platform's own mouse this frame

    if (!s_.pad.state.current.connected) {
        io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
        FeedNavigation(io, s_.pad.state, {}, false);
        cursorActive = false;
        buttonDown = false;  // a pad unplugged in the middle of a line lets go of it
        return;
    }
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    const vesk::app::StickXY stick =
        vesk::app::ApplyDeadZone(s_.pad.state.current.leftX, s_.pad.state.current.leftY, kStickInner, kStickOuter, kStickCurve);

    // A new button for an action: the first pressed, or none when the time runs out.
    if (s_.pad.capture >= 0 && !s_.pad.captureRelease) {
        s_.pad.captureTime -= dt;
        const int button = LowestButton(s_.pad.state.pressed);
        if (button >= 0) {
            if (s_.pad.capture < static_cast<std::int32_t>(s_.pad.map.size())) {
                const int old = s_.pad.map[static_cast<std::size_t>(s_.pad.capture)];
                for (int& entry : s_.pad.map) {
                    if (entry == button) entry = old;
                }
                s_.pad.map[static_cast<std::size_t>(s_.pad.capture)] = button;
            }
            s_.settings.padMap = vesk::app::FormatPadMap(s_.pad.map);
            s_.settings.Save();
            s_.audio.Play("ui_click", 1);
        }
        if (button >= 0 || s_.pad.captureTime <= 0) {
            s_.pad.capture = -1;
            s_.pad.captureRelease = true;
        }
    }
    if (s_.pad.captureRelease && (s_.pad.state.current.buttons & kAllButtons) == 0) s_.pad.captureRelease = false;

    const bool covered = s_.navigator.PlayIsCovered();
    const bool nav = covered && s_.pad.capture < 0 && !s_.pad.captureRelease;
    FeedNavigation(io, s_.pad.state, stick, nav);
    // The interface hides its navigation focus until a navigation key moves it, and until
    // then takes no activation: any pad button shows it, so that A on a window that just
    // opened presses the item it put the focus on.
    if (nav && (s_.pad.state.current.buttons & ~s_.pad.state.previous.buttons) != 0) {
        ImGui::GetCurrentContext()->NavDisableHighlight = false;
    }
    if (covered) {
        buttonDown = false;
        cursorActive = false;
        return;
    }

    // The real mouse moved since the pointer was handed over: the mouse takes over.
    const auto far = [](const ImVec2& p, const std::array<float, 2>& q) {
        return std::fabs(p.x - q[0]) > 1 || std::fabs(p.y - q[1]) > 1;
    };
    if (cursorActive && RealMouseValid(real) && far(real, realMouse) && far(real, cursorSent)) {
        cursorActive = false;
    }

    const PlayLayout& board = board_;
    const float s = s_.displayScale;
    const auto turnOn = [&] {
        if (cursorActive) return;
        cursorActive = true;
        if (RealMouseValid(real)) {
            cursorX = real.x;
            cursorY = real.y;
        } else {
            cursorX = board.boardX + board.boardWidth / 2;
            cursorY = board.boardY + board.boardHeight / 2;
        }
    };
    const float m = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    if (m > 0) {
        turnOn();
        const float speed = (0.65f * m + 0.35f) * kPointerSpeed * s;
        cursorX = std::clamp(cursorX + speed * stick.x * dt, board.boardX + 2,
                             std::max(board.boardX + 2, board.boardX + board.boardWidth - 2));
        cursorY = std::clamp(cursorY - speed * stick.y * dt, board.boardY + 2,
                             board.boardY + board.boardHeight + kRoomBelow * s);
    }

    if (s_.session.world.running) {
        const int dx = JustPressed(s_.pad.state, 13) ? 1 : JustPressed(s_.pad.state, 12) ? -1 : 0;
        const int dy = JustPressed(s_.pad.state, 11) ? 1 : JustPressed(s_.pad.state, 10) ? -1 : 0;
        if (dx != 0 || dy != 0) {
            const float x = cursorActive ? cursorX : real.x;
            const float y = cursorActive ? cursorY : real.y;
            const float cell = std::max(board.cellSize, 1.0f);
            const float column = std::floor((x - board.boardX) / cell);
            const float row = std::floor((y - board.boardY) / cell);
            const bool inside = (cursorActive || RealMouseValid(real)) && column >= 0 && column < kColumns && row >= 0 && row < kRows;
            const int newColumn = std::clamp((inside ? int(column) : 3) + dx, 0, kColumns - 1);
            const int newRow = std::clamp((inside ? int(row) : 4) + dy, 0, kRows - 1);
            cursorActive = true;
            cursorX = board.CellCentreX(float(newColumn));
            cursorY = board.CellCentreY(float(newRow));
        }
    }

    const int click = ButtonOf("click");
    if (JustPressed(s_.pad.state, click)) turnOn();
    if (cursorActive) {
        io.MousePos = ImVec2(cursorX, cursorY);
        cursorSent = {cursorX, cursorY};
        realMouse = {real.x, real.y};
    }
    const bool held = Down(s_.pad.state, click);
    if (held != buttonDown && (cursorActive || !held)) buttonDown = held;
    if (buttonDown) io.MouseDown[ImGuiMouseButton_Left] = true;
}

void PadReader::SpeedKeys() {
    // A press that chose a new button for an action is not also that action's.
    if (!s_.pad.state.current.connected || BusyWithInterface()) return;
    if (Pressed("menu")) {
        openPauseMenu_();  // it remembers the speed to go back to and pauses
        return;
    }
    if (!s_.session.world.running) return;
    const bool fast = Pressed("fast");
    const bool pause = Pressed("pause");
    if (fast) s_.operations.runAsPlayer(s_.session.speed == 2 ? "game.speed speed=1" : "game.speed speed=2");
    if (pause) s_.operations.runAsPlayer(s_.session.speed != 0 ? "game.speed speed=pause" : "game.speed speed=1");
}

void PadReader::Rumble(float low, float high, float seconds) {
    if (!s_.navigator.On(ScreenId::kPlay) || !s_.pad.state.current.connected || !cursorActive) return;
    s_.pad.pad.Rumble(low, high, seconds);
}

}  // namespace qz
