/*
 * Supplies the log folder, the application name and the environment switches from the engine's
 * foundation code.
 */
#include "engine/gpu/vulkan/vulkan_env.h"

#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"

namespace vesk::gpu {

std::string VulkanLogFolder() {
    return UserFolder().string();
}

std::string VulkanAppName() {
    const ProductInfo& product = ProductInfo::Current();
    // A missing or empty series name falls through to the title.
    if (product.series && product.series->name && *product.series->name) return product.series->name;
    return product.title ? product.title : "";
}

bool VulkanSwitch(const char* name, const char* oldName, std::string* value) {
    const char* text = GetEnv(name, oldName);
    if (!text) return false;
    // The text is handed over even when the switch is off, as with "0".
    if (value) *value = text;
    return text[0] != '\0' && text[0] != '0';
}

}  // namespace vesk::gpu
