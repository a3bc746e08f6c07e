/*
 * Keeps the table of shots and plays the part of the player for them, pushing SDL events into the
 * queue and running game frames so that the game answers them. Driver::Frame is the step the rest
 * is built on: the input methods push an event and then run a frame, which drains the queue before
 * drawing. Clicks find their target by label in the record of items on screen, so they depend on
 * frames having been drawn. For a picture, a hook on the app copies the swap image into a ReadBack
 * under its mutex, and the main thread writes the PNG once the render thread has finished.
 */
#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/app/main_window.h"
#include "engine/app/visible_items.h"
#include "engine/gpu/vulkan/device_vk.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

// The table is built on the first call, so static initialisers in other source files can add shots
// whatever order they run in. The map's ordering is what gives All its name order.
std::map<std::string, Shot>& ShotTable() {
    static std::map<std::string, Shot> table;
    return table;
}

// The picture read back on the drawing thread, taken by the main thread after the frame.
struct ReadBack {
    std::mutex mutex;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::string error;
};

// The returned function holds a reference to the ReadBack, so that object must outlive each call
// of the hook; CaptureDrawn sees to this by waiting and then clearing the hook.
std::function<void(vesk::gpu::Device&)> ReadInto(ReadBack& back) {
    return [&back](vesk::gpu::Device& device) {
        std::lock_guard lock(back.mutex);
        auto* vk = dynamic_cast<vesk::gpu::DeviceVk*>(&device);
        const vesk::gpu::TextureRef image = vk != nullptr ? vk->CurrentSwapImage() : nullptr;
        if (!image) {
            back.error = "no swap image to read";
            return;
        }
        back.width = image->width;
        back.height = image->height;
        if (!device.ReadPixels(image, image->width, image->height, back.pixels)) back.error = "the picture couldn't be read back";
    };
}

bool WritePng(ReadBack& back, const std::string& path, std::string& error) {
    std::lock_guard lock(back.mutex);
    if (!back.error.empty()) {
        error = back.error;
        return false;
    }
    // The emptiness test is needed besides the size test: if the hook never ran, width and height
    // are 0 and the sizes would agree. At four bytes a pixel, a 1280x720 picture must hold
    // 3,686,400 bytes.
    if (back.pixels.empty() || back.pixels.size() != std::size_t(back.width) * std::size_t(back.height) * 4) {
        error = "no frame was drawn";
        return false;
    }
    // The swap image's alpha says nothing about the screen; the picture is opaque.
    for (std::size_t i = 3; i < back.pixels.size(); i += 4) back.pixels[i] = 255;
    if (!stbi_write_png(path.c_str(), back.width, back.height, 4, back.pixels.data(), back.width * 4)) {
        error = "couldn't write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool Add(Shot shot) {
    // The name is copied first because the shot, name included, is moved into the table on the
    // next line.
    std::string name = shot.name;
    ShotTable()[name] = std::move(shot);
    return true;
}

std::vector<Shot> All() {
    std::vector<Shot> shots;
    for (const auto& [name, shot] : ShotTable()) shots.push_back(shot);
    return shots;
}

void GiveRecords(App& app, int levelsWon) {
    for (const Level& level : app.levels) {
        if (level.number > levelsWon) continue;
        vesk::LevelRecord& record = app.settings.records.GetOrAdd(level.id);
        record.won = true;
        record.played = true;
        // The stars cycle through 1 to 3: level 1 gets 2, level 2 gets 3, level 3 gets 1.
        record.stars = 1 + level.number % 3;
        record.score = 1000 * level.number;
    }
}

void Driver::Frame() {
    app.WaitForFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) vesk::app::HandleEvent(event, app);
    app.Frame();
}

void Driver::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

// The test runs before each frame and once more after the last, so a condition that already holds
// costs no frame, and a limit of 0 still checks once.
bool Driver::FramesUntil(const std::function<bool()>& test, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (test()) return true;
        Frame();
    }
    return test();
}

void Driver::Key(SDL_Keycode key) {
    for (const Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.windowID = vesk::app::MainWindow != nullptr ? SDL_GetWindowID(vesk::app::MainWindow) : 0;
        SDL_PushEvent(&event);
        Frame();
    }
}

void Driver::Type(std::string_view text) {
    // Counted in bytes: a text of 20 goes as pieces of 8, 8 and 4 over three frames. Each piece
    // with its terminator fits the event's fixed text buffer.
    constexpr std::size_t kPerFrame = 8;
    for (std::size_t at = 0; at < text.size(); at += kPerFrame) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        const std::string part(text.substr(at, kPerFrame));
        SDL_strlcpy(event.text.text, part.c_str(), sizeof(event.text.text));
        event.text.windowID = vesk::app::MainWindow != nullptr ? SDL_GetWindowID(vesk::app::MainWindow) : 0;
        SDL_PushEvent(&event);
        Frame();
    }
}

bool Driver::Click(std::string_view label, std::string_view window) {
    // Looked up afresh at each use instead of keeping the pointer, since the record changes as
    // frames are drawn. The first match wins, and an empty window name matches in any window.
    const auto find = [label, window]() -> const vesk::app::VisibleItem* {
        for (const vesk::app::VisibleItem& item : vesk::app::VisibleItems().previous) {
            if (item.label == label && (window.empty() || item.window == window)) return &item;
        }
        return nullptr;
    };
    if (vesk::app::MainWindow == nullptr) return false;
    // An item further down a window the player scrolls to with the mouse wheel, a notch a frame.
    constexpr int kWaitFrames = 5;
    // The limit counts rounds, not frames: Scroll runs its own frames, and a plain frame is run
    // only when it isn't tried or can't find the window. The first five rounds just wait, so an
    // item about to appear isn't scrolled past.
    for (int frame = 0; frame < 60 && find() == nullptr; ++frame) {
        if (window.empty() || frame < kWaitFrames || !Scroll(window, -1)) Frame();
    }
    // A window just opened may still be finding its size and place, and the record read is the
    // frame before the last one drawn: the item is clicked once it stays where it is.
    ImRect was;
    // The rectangle starts at zero, so the first sighting normally only records the place and a
    // later look must match it. An item seen with its top at 100, then 104, then 104 again is
    // accepted on the third look.
    const bool still = FramesUntil(
        [&find, &was] {
            const vesk::app::VisibleItem* item = find();
            if (item == nullptr) return false;
            const bool same = item->rect.Min.x == was.Min.x && item->rect.Min.y == was.Min.y &&
                              item->rect.Max.x == was.Max.x && item->rect.Max.y == was.Max.y;
            was = item->rect;
            return same;
        },
        30);
    if (!still) return false;
    const ImVec2 centre = was.GetCenter();
    ClickAt(int(centre.x), int(centre.y));
    return true;
}

void Driver::HoldCtrl(bool down) {
    // The interface reads the modifiers from the keyboard's state as each key event arrives,
    // and events pushed here don't change it: it is set as a held key would.
    SDL_SetModState(down ? KMOD_LCTRL : KMOD_NONE);
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLK_LCTRL;
    event.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    event.key.keysym.mod = down ? KMOD_LCTRL : KMOD_NONE;
    event.key.windowID = vesk::app::MainWindow != nullptr ? SDL_GetWindowID(vesk::app::MainWindow) : 0;
    SDL_PushEvent(&event);
    Frame();
}

bool Driver::EnterValue(std::string_view label, std::string_view window, std::string_view text) {
    HoldCtrl(true);
    const bool clicked = Click(label, window);
    // Ctrl is let go before the result is looked at, so a failed click doesn't leave it held for
    // the steps that follow.
    HoldCtrl(false);
    if (!clicked) return false;
    Type(text);
    Key(SDLK_RETURN);
    return true;
}

bool Driver::Scroll(std::string_view window, int notches) {
    const vesk::app::VisibleItem* shown = nullptr;
    for (const vesk::app::VisibleItem& item : vesk::app::VisibleItems().previous) {
        // A window's own entry is the one whose label and window name are the same; if several
        // match, the last is used.
        if (item.label == window && item.window == window) shown = &item;
    }
    if (shown == nullptr) return false;
    const ImVec2 centre = shown->rect.GetCenter();
    MoveMouse(int(centre.x), int(centre.y));
    // The sign gives the direction and the size gives the number of events, so -3 sends three
    // notches down over three frames. With 0 the pointer is still moved and the result is true.
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches > 0 ? 1 : -1;
        event.wheel.windowID = SDL_GetWindowID(vesk::app::MainWindow);
        SDL_PushEvent(&event);
        Frame();
    }
    return true;
}

void Driver::MoveMouse(int x, int y) {
    const auto there = [x, y] {
        int atX = 0, atY = 0;
        SDL_GetMouseState(&atX, &atY);
        return atX == x && atY == y;
    };
    // No warp and no frame when the pointer is already there, so callers can't count on a frame
    // having passed.
    if (there()) return;
    SDL_WarpMouseInWindow(vesk::app::MainWindow, x, y);
    Frame();  // the pointer arrives and the item under it is hovered
    // The game reads the pointer from the window's motion events, which the display sends when
    // it gets round to it: what comes next waits for the pointer to be there.
    FramesUntil(there, 60);
}

void Driver::MouseAway() {
    if (vesk::app::MainWindow == nullptr) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(vesk::app::MainWindow, &width, &height);
    // Coordinates start at 0, so in a 1280x720 window the last pixel inside is 1279, 719.
    MoveMouse(width - 1, height - 1);
}

void Driver::ClickAt(int x, int y) {
    if (vesk::app::MainWindow == nullptr) return;
    MoveMouse(x, y);
    // Press and release each get a frame of their own, so the interface sees the button held in
    // one frame and let go in the next.
    for (const Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        event.button.windowID = SDL_GetWindowID(vesk::app::MainWindow);
        SDL_PushEvent(&event);
        Frame();
    }
}

bool Driver::Capture(const std::string& path, std::string& error) {
    return CaptureDrawn([this] { Frame(); }, path, error);
}

bool Driver::CaptureDrawn(const std::function<void()>& draw, const std::string& path, std::string& error) {
    ReadBack back;
    app.frameDrawn = ReadInto(back);
    draw();
    // The hook runs on the drawing thread and writes into the local ReadBack, so this wait must
    // come before the hook is cleared, the pixels are read and the function returns.
    app.renderThread.Wait();
    app.frameDrawn = nullptr;
    return WritePng(back, path, error);
}

}  // namespace qz::shots
