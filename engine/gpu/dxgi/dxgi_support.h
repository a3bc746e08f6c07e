#pragma once
// DXGI pieces both Direct3D back ends use (Windows builds only).
#include <windows.h>
#include <dxgi1_6.h>

#include <cstdint>

#include "engine/gpu/device.h"

namespace vesk::gpu {

// Sets videoMemoryMB and adapterName from an adapter's description (DXGI_ADAPTER_DESC or
// DESC1): the dedicated video memory in MiB and the description in UTF-8, cut between
// characters to fit the name's 128 bytes.
void FillAdapterInfo(const WCHAR (&description)[128], SIZE_T dedicatedVideoMemory, DeviceInfo& info);

// Whether the factory lets a flip swap chain present with tearing (version 5 interface).
bool TearingSupported(IDXGIFactory* factory);

// The window's client area in pixels; 0 by 0 when it can't be read.
void ClientSize(HWND window, int32_t& width, int32_t& height);

}  // namespace vesk::gpu
