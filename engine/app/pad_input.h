#pragma once
// Controller input: one game controller sampled each frame, button edges with
// auto-repeat, a shaped stick dead zone, the table of named actions and the player's
// map from actions to buttons (the `padMap` setting's text).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vesk::app {

inline constexpr int kPadButtons = 14;

// "A", "B", "X", "Y", "LB", "RB", "Select", "Start", "LS", "RS", "D-pad up", "D-pad down",
// "D-pad left", "D-pad right"; "?" outside 0 to 13.
const char* PadButtonName(int index);

struct PadReading {
    bool connected = false;
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // -1 to 1, up positive
    float leftTrigger = 0, rightTrigger = 0;             // 0 to 1
    uint16_t buttons = 0;                                // bit i: button i
};

struct PadAction {
    std::optional<std::string> id;     // none: the product's id
    std::optional<std::string> label;  // none: nothing shown
    int defaultButton = 0;
};

// The process-wide action table: the engine's default until the game replaces it.
const std::vector<PadAction>& PadActions();
// Replaces the table; an empty list restores the default.
void SetPadActions(std::vector<PadAction> actions);
// The action's id; "?" outside the table; a row without an id gives the product's id.
std::string PadActionName(int index);
// One button per action, in table order.
std::vector<int> DefaultPadMap();
// "select=A,back=B,..."
std::string FormatPadMap(const std::vector<int>& map);
// Applies each "action=button" piece in order, swapping buttons so that no button
// serves two actions; unknown pieces change nothing.
void ParsePadMap(std::vector<int>& map, const std::string& text);

struct StickXY {
    float x = 0;
    float y = 0;
};
// Radial dead zone: nothing inside `inner`, full beyond `outer`, shaped by `curve`.
StickXY ApplyDeadZone(float x, float y, float inner, float outer, float curve);

struct PadState {
    float repeatDelay = 0.4f;
    float repeatInterval = 0.12f;
    PadReading current;
    PadReading previous;
    uint16_t pressed = 0;   // fresh presses and repeats of this frame
    uint16_t released = 0;  // releases of this frame
    float held[kPadButtons] = {};
    bool active = false;  // the player touched the controller this frame

    void Update(const PadReading& reading, float dt);
};

// A motor's speed, 0 to 1, as the controller takes it: 0 to 65535, truncated.
uint16_t PadMotorSpeed(float value);

// What the poll asks of the controller library: the state of the controller at a user
// index (false when none is there) and the rumble motors (speeds 0 to 1, both 0 stops).
// A library whose look for a controller is quick answers `find` (the user index of the
// n-th connected controller, -1 for none) on the calling thread; without it the poll looks
// on a thread of its own through `getState`. `canRumble` tells whether a controller reports
// motors; without it every controller is taken to have them.
struct XInputFunctions {
    std::function<bool(int user, PadReading& reading)> getState;
    std::function<void(int user, float low, float high)> setState;
    std::function<int(int which)> find;
    std::function<bool(int user)> canRumble;
};

// The controller library of this platform (SDL's game controllers), made once.
const XInputFunctions& LoadXInput();

class XInputPad {
public:
    XInputPad() = default;
    explicit XInputPad(XInputFunctions functions) : functions_(std::move(functions)) {}
    XInputPad(const XInputPad&) = delete;
    XInputPad& operator=(const XInputPad&) = delete;
    ~XInputPad() { StopProbe(); }

    int which = 0;            // use the n-th connected controller
    bool vibration = true;    // the rumble may run
    int user = -1;            // the user index in use, -1 none
    float probeCountdown = 0; // seconds until the next look for a controller
    float rumbleLeft = 0;     // seconds of rumble left

    PadReading Poll(float dt);
    // Starts both motors (speeds 0 to 1) for a time; the poll stops them when it runs out.
    // Nothing happens, and the answer is false, with vibration off, without a controller in
    // use or when the controller has no motors.
    bool Rumble(float low, float high, float seconds);
    // Joins a probe thread that has not been joined yet.
    void StopProbe();
    bool Probing() const { return probing_.load(); }

private:
    const XInputFunctions& Functions() const { return functions_ ? *functions_ : LoadXInput(); }

    std::optional<XInputFunctions> functions_;
    std::thread probe_;
    std::atomic<int> probeResult_{-1};
    std::atomic<bool> probing_{false};
};

}  // namespace vesk::app
