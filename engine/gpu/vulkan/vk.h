#pragma once
// The Vulkan header of the back end: entry points come from volk, loaded at run time.
#include <volk.h>
