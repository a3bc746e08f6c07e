#pragma once
// A plain Win32 window for the Windows build's probe and tests, standing in for the SDL
// window of the Linux build: the Direct3D back ends need only its handle.
#include <windows.h>

#include <cstdint>

#include "engine/gpu/device.h"

namespace vesk::gpu {

class Win32Window {
public:
    Win32Window() = default;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    ~Win32Window();

    // Opens a window whose client area is width by height; shown when visible, else hidden.
    // False when the window can't be made.
    bool Open(const wchar_t* title, int32_t width, int32_t height, bool visible);
    void Close();
    // Handles the messages waiting for the window's thread; false once the window was closed.
    bool PumpMessages();
    // Changes the client area's size.
    void SetClientSize(int32_t width, int32_t height);
    HWND Handle() const { return window_; }
    WindowTarget Target() const { return WindowTarget{nullptr, window_}; }

private:
    HWND window_ = nullptr;
};

}  // namespace vesk::gpu
