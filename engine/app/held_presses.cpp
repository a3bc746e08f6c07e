#include "engine/app/held_presses.h"

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <bitset>
#include <utility>

namespace vesk::app {
namespace {

constexpr int kKeys = IM_ARRAYSIZE(ImGuiIO{}.KeysDown);
constexpr int kButtons = 3;

// Fresh: went down since the last frame began, so no frame has seen it yet. Kept: let go
// while still fresh, so it stays down in the interface until a frame has seen it.
struct Presses {
    std::bitset<kKeys> freshKeys;
    std::bitset<kKeys> keptKeys;
    std::array<bool, kButtons> freshButtons{};
    std::array<bool, kButtons> keptButtons{};
    // Where a kept button went down and came up, in the window's logical pixels.
    std::array<ImVec2, kButtons> downAt{};
    std::array<ImVec2, kButtons> upAt{};
    // Where the pointer last moved over the window, until it leaves. The platform back end
    // reads the pointer only while the window has the keyboard's focus.
    bool pointerInside = false;
    ImVec2 pointerAt;
    // Keys and text since the last frame began, and those the current frame shows.
    std::vector<TypedInput> typedSince;
    std::vector<TypedInput> typedThisFrame;
    // The interface frame the platform layer fed (its context and number), so that frames fed
    // some other way (tests that set the interface's keys themselves) see no list.
    const ImGuiContext* typedContext = nullptr;
    int typedFrame = -1;
};

// A bound on what one frame keeps: a stuck key repeats a few dozen times a second.
constexpr std::size_t kMaxTypedInput = 256;

void NoteTyped(Presses& p, TypedInput input) {
    if (p.typedSince.size() < kMaxTypedInput) p.typedSince.push_back(std::move(input));
}

Presses& State() {
    static Presses presses;
    return presses;
}

// The interface's index of an SDL mouse button, -1 for a button it does not read.
int ButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return ImGuiMouseButton_Left;
    case SDL_BUTTON_RIGHT: return ImGuiMouseButton_Right;
    case SDL_BUTTON_MIDDLE: return ImGuiMouseButton_Middle;
    default: return -1;
    }
}

// A modifier is down while either of its keys is; the platform back end only sets the
// modifier flags from the keyboard's state when a key event arrives.
void MatchModifier(ImGuiIO& io, bool& flag, SDL_Scancode left, SDL_Scancode right) {
    flag = io.KeysDown[left] || io.KeysDown[right];
}

void ApplyKeptModifiers(ImGuiIO& io, const std::bitset<kKeys>& touched) {
    if (touched[SDL_SCANCODE_LCTRL] || touched[SDL_SCANCODE_RCTRL]) MatchModifier(io, io.KeyCtrl, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    if (touched[SDL_SCANCODE_LSHIFT] || touched[SDL_SCANCODE_RSHIFT]) MatchModifier(io, io.KeyShift, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    if (touched[SDL_SCANCODE_LALT] || touched[SDL_SCANCODE_RALT]) MatchModifier(io, io.KeyAlt, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    if (touched[SDL_SCANCODE_LGUI] || touched[SDL_SCANCODE_RGUI]) MatchModifier(io, io.KeySuper, SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
}

}  // namespace

void NotePressEvent(const SDL_Event& event) {
    Presses& p = State();
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int key = event.key.keysym.scancode;
        if (key < 0 || key >= kKeys) break;
        if (event.type == SDL_KEYDOWN) {
            const Uint16 mod = event.key.keysym.mod;
            NoteTyped(p, {key, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, {}});
            p.freshKeys.set(key);
            p.keptKeys.reset(key);
        } else if (p.freshKeys[key]) {
            io.KeysDown[key] = true;
            p.keptKeys.set(key);
            ApplyKeptModifiers(io, p.keptKeys);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        p.pointerInside = true;
        p.pointerAt = ImVec2(float(event.motion.x), float(event.motion.y));
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) p.pointerInside = false;
        break;
    case SDL_TEXTINPUT:
        NoteTyped(p, {-1, false, false, false, event.text.text});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = ButtonIndex(event.button.button);
        if (button < 0) break;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            p.freshButtons[button] = true;
            p.keptButtons[button] = false;
            p.downAt[button] = ImVec2(float(event.button.x), float(event.button.y));
        } else if (p.freshButtons[button]) {
            p.keptButtons[button] = true;
            p.upAt[button] = ImVec2(float(event.button.x), float(event.button.y));
        }
        break;
    }
    default:
        break;
    }
}

void BeginPressFrame() {
    Presses& p = State();
    ImGuiIO& io = ImGui::GetIO();
    p.typedThisFrame.swap(p.typedSince);
    p.typedSince.clear();
    p.typedContext = ImGui::GetCurrentContext();
    p.typedFrame = ImGui::GetFrameCount() + 1;  // the frame about to begin
    // A kept key that is no longer fresh was seen by the last frame: let it go now.
    const std::bitset<kKeys> seen = p.keptKeys & ~p.freshKeys;
    for (int key = 0; key < kKeys; ++key) {
        if (seen[key]) io.KeysDown[key] = false;
        else if (p.keptKeys[key]) io.KeysDown[key] = true;
    }
    ApplyKeptModifiers(io, p.keptKeys);
    p.keptKeys &= ~seen;
    p.freshKeys.reset();
    // A window without the keyboard's focus still shows what is under the pointer (items
    // light up, menus open on hover), as windows do on every desktop.
    if (p.pointerInside && !ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = p.pointerAt;
    // The platform back end reads the buttons' state and the pointer at its new frame. A kept
    // button is down for this one frame whatever that state says, and up for the next; the
    // pointer stands where it went down and then where it came up, so the click lands on what
    // was under the pointer even if the pointer has moved on since.
    for (int button = 0; button < kButtons; ++button) {
        if (p.keptButtons[button] && p.freshButtons[button]) {
            io.MouseDown[button] = true;
            io.MousePos = p.downAt[button];
        } else if (p.keptButtons[button]) {
            io.MousePos = p.upAt[button];
            p.keptButtons[button] = false;
        }
        p.freshButtons[button] = false;
    }
}

const std::vector<TypedInput>* FrameTypedInput() {
    const Presses& p = State();
    const bool fed = p.typedContext == ImGui::GetCurrentContext() && p.typedFrame == ImGui::GetFrameCount();
    return fed ? &p.typedThisFrame : nullptr;
}

}  // namespace vesk::app
