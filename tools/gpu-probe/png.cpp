#include "tools/gpu-probe/png.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <vector>

namespace vesk::gpu::probe {

bool SaveSwapImage(DeviceVk& device, const std::string& path) {
    std::vector<uint8_t> pixels;
    TextureRef image = device.CurrentSwapImage();
    if (!image || !device.ReadPixels(image, image->width, image->height, pixels)) {
        std::fprintf(stderr, "gpu-probe: the picture couldn't be read back\n");
        return false;
    }
    if (!stbi_write_png(path.c_str(), image->width, image->height, 4, pixels.data(), image->width * 4)) {
        std::fprintf(stderr, "gpu-probe: %s couldn't be written\n", path.c_str());
        return false;
    }
    std::printf("screenshot: %s (%dx%d, first texel %d,%d,%d,%d)\n", path.c_str(), image->width, image->height,
                pixels[0], pixels[1], pixels[2], pixels[3]);
    return true;
}

}  // namespace vesk::gpu::probe
