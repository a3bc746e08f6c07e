#include "engine/gpu/vulkan/vulkan_env.h"

#include <cstdlib>
#include <filesystem>

#include "engine/foundation/product_info.h"

namespace vesk::gpu {

std::string VulkanLogFolder() {
    // Until the user folders are in the build, the log goes where they will put it.
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = "/tmp";
    }
    const char16_t* name = ProductInfo::Current().folderName;
    std::filesystem::path folder = base / (name ? std::filesystem::path(name) : std::filesystem::path("VESK Game"));
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

std::string VulkanAppName() {
    const ProductInfo& product = ProductInfo::Current();
    if (product.series && product.series->name && *product.series->name) return product.series->name;
    return product.title ? product.title : "";
}

bool VulkanSwitch(const char* name, const char* oldName, std::string* value) {
    const char* text = GetEnv(name, oldName);
    if (!text) return false;
    if (value) *value = text;
    return text[0] != '\0' && text[0] != '0';
}

}  // namespace vesk::gpu
