// The PNG writer's code: Debian's stb library is built for Linux only, so the Windows build
// compiles the writer from its header.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
