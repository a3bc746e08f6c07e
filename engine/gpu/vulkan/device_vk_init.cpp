// Starting the Vulkan device: loader, instance, validation, surface, chip, logical device
// and the fixed objects, and releasing the instance-level objects again.
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>
#include <cstring>

#include "engine/gpu/vulkan/chip_choice.h"
#include "engine/gpu/vulkan/chip_list.h"
#include "engine/gpu/vulkan/device_vk.h"
#include "engine/gpu/vulkan/device_vk_ui.h"
#include "engine/gpu/vulkan/native_surface.h"
#include "engine/gpu/vulkan/vulkan_env.h"
#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu {
namespace {

// Starts Vulkan in a fixed order, because each step needs the handles of the one before: loader,
// instance, surface, chip, logical device, then the objects made on that device. Init drives the
// steps and passes an error text up from the one that fails. A failed step undoes nothing itself:
// what was already made stays in the members, and handles that could not be made are set to null.
// ReleaseInstance takes down the surface, messenger, instance and library, in that order, and goes
// by those nulls. The constructor only fills a table of calls, so nothing touches Vulkan before
// Init.
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// Asks twice: first for the count, then for the entries. If the second call returns fewer, the
// leftover entries are zeroed and their empty names match nothing. With no layers the answer is
// false.
bool HasLayer(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    return std::any_of(layers.begin(), layers.end(),
                       [&](const VkLayerProperties& l) { return std::strcmp(l.layerName, name) == 0; });
}

// The null layer name limits the search to extensions from the Vulkan implementation and
// implicitly enabled layers. One that only an explicit layer offers is not found here.
bool HasInstanceExtension(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// Device extensions differ from chip to chip, so this needs the chosen chip and can only run after
// ChooseChip.
bool ChipHasExtension(VkPhysicalDevice chip, const char* name) {
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(chip, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(chip, nullptr, &count, extensions.data());
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

}  // namespace

// The lambdas look up volk's global function pointers when they are called, not when they are
// stored. That is why the table can be filled here, while those pointers are still null, but may
// be used only after Init has loaded them.
DeviceVk::DeviceVk() {
    calls_.acquire = [](VkDevice device, VkSwapchainKHR swapchain, uint64_t timeout, VkSemaphore semaphore,
                        uint32_t* image) {
        // No fence is passed, so the semaphore is the only signal that the image is ready, and the
        // GPU work that uses the image has to wait on it.
        return vkAcquireNextImageKHR(device, swapchain, timeout, semaphore, VK_NULL_HANDLE, image);
    };
    // Blocks until the timeline reaches the value or the timeout, in nanoseconds, runs out. A
    // timeout comes back as VK_TIMEOUT, which is not an error code but isn't VK_SUCCESS either.
    calls_.waitTimeline = [](VkDevice device, VkSemaphore timeline, uint64_t value, uint64_t timeout) {
        VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
        wait.semaphoreCount = 1;
        wait.pSemaphores = &timeline;
        wait.pValues = &value;
        return vkWaitSemaphores(device, &wait, timeout);
    };
    calls_.timelineValue = [](VkDevice device, VkSemaphore timeline) {
        uint64_t value = 0;
        // A failed query reads as 0, the value the timeline starts with, so a failure looks like
        // no progress and never like finished work.
        if (vkGetSemaphoreCounterValue(device, timeline, &value) != VK_SUCCESS) return uint64_t{0};
        return value;
    };
    calls_.waitIdle = [](VkQueue queue) { return vkQueueWaitIdle(queue); };
    // The steady clock never goes backwards, so time differences survive a change of the system
    // time.
    calls_.now = [] { return std::chrono::steady_clock::now(); };
}

DeviceVk::~DeviceVk() {
    Shutdown();
}

// Returns true only when every step worked, and running_ is set only then. On false, error holds
// the reason and the members may be partly filled.
bool DeviceVk::Init(const WindowTarget& target, std::string& error) {
    if (!target.window) {
        error = "no window";
        return false;
    }
    window_ = target.window;
    if (SDL_Vulkan_LoadLibrary(nullptr) != 0) {
        error = std::string("no Vulkan (") + SDL_GetError() + ")";
        return false;
    }
    // SDL counts loads of the library, so this flag makes ReleaseInstance unload it exactly once,
    // and only if the load worked.
    libraryLoaded_ = true;

    // volk gets its entry point from the library SDL has loaded, so both work through the same
    // loader.
    auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(SDL_Vulkan_GetVkGetInstanceProcAddr());
    if (!getProc) {
        error = "no Vulkan loader";
        return false;
    }
    volkInitializeCustom(getProc);

    uint32_t loaderVersion = 0;
    // A Vulkan 1.0 loader has no vkEnumerateInstanceVersion and the pointer stays null. The
    // version then counts as 1.0, or as 0 if instances can't be created either; both fail the 1.3
    // test below.
    if (!vkEnumerateInstanceVersion || vkEnumerateInstanceVersion(&loaderVersion) != VK_SUCCESS) {
        loaderVersion = vkCreateInstance ? VK_API_VERSION_1_0 : 0;
    }
    VulkanLog("Vulkan loader %s", VulkanVersionText(loaderVersion).c_str());
    if (loaderVersion < VK_API_VERSION_1_3) {
        error = "Vulkan 1.3 isn't there (the loader has " + VulkanVersionText(loaderVersion) + ")";
        return false;
    }

    // SDL can name extensions and make a surface only for a window created with its Vulkan flag.
    // Other windows take the native route, and CreateSurface must follow the same choice, since
    // the extensions enabled here have to match the surface made there.
    const bool vulkanWindow = (SDL_GetWindowFlags(window_) & SDL_WINDOW_VULKAN) != 0;
    std::vector<const char*> extensions;
    if (vulkanWindow) {
        unsigned count = 0;
        SDL_Vulkan_GetInstanceExtensions(window_, &count, nullptr);
        extensions.resize(count);
        SDL_Vulkan_GetInstanceExtensions(window_, &count, extensions.data());
        extensions.resize(count);
    } else {
        extensions = {VK_KHR_SURFACE_EXTENSION_NAME, NativeSurfaceExtension()};
    }

    // Kept in a local variable because app stores bare pointers to its text, which must stay valid
    // until vkCreateInstance returns.
    const std::string appName = VulkanAppName();
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = appName.c_str();
    app.pEngineName = appName.c_str();
    app.apiVersion = VK_API_VERSION_1_3;

    VkInstanceCreateInfo create{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    create.pApplicationInfo = &app;

    std::string validationValue;
    bool validation = false;
    // checks and features live outside the if block because create.pNext points to them until the
    // instance is made.
    std::vector<VkValidationFeatureEnableEXT> checks;
    VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    if (VulkanSwitch("VESK_VULKAN_VALIDATION", "JX_VULKAN_VALIDATION", &validationValue)) {
        if (HasLayer(kValidationLayer)) {
            VulkanLog("validation: on");
            validation = true;
            create.enabledLayerCount = 1;
            create.ppEnabledLayerNames = &kValidationLayer;
            extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
            checks.push_back(VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT);
            // A value starting with 2 adds the GPU-assisted checks: "2" gives two entries in
            // checks, "1" gives one. An empty value is fine too, as its first character reads as
            // the terminating zero.
            if (validationValue[0] == '2') checks.push_back(VK_VALIDATION_FEATURE_ENABLE_GPU_ASSISTED_EXT);
            // Size and pointer are taken after the last push_back, which could have moved the
            // array.
            features.enabledValidationFeatureCount = static_cast<uint32_t>(checks.size());
            features.pEnabledValidationFeatures = checks.data();
            create.pNext = &features;
        } else {
            VulkanLog("validation: asked for, but the Vulkan SDK's validation layer isn't installed");
        }
    }
    // Without this extension and flag the loader hides drivers that implement only the portability
    // subset, and on a machine with no other driver there would be no chip to find.
    if (HasInstanceExtension(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME)) {
        extensions.push_back(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
        create.flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
        VulkanLog("portability: listed (Vulkan over another API, such as MoltenVK)");
    }
    // Must follow every push_back on extensions, for the count to be right and the pointer to be
    // valid.
    create.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    create.ppEnabledExtensionNames = extensions.data();

    if (VkResult r = vkCreateInstance(&create, nullptr, &instance_); r != VK_SUCCESS) {
        instance_ = VK_NULL_HANDLE;
        error = std::string("no Vulkan instance (") + VulkanResultName(r) + ")";
        VulkanLog("%s", error.c_str());
        return false;
    }
    // Surface, chip and debug functions are null until this call, so nothing that uses them may
    // move above it.
    volkLoadInstance(instance_);

    // Validation is an aid: if the messenger can't be made, the start goes on without it.
    if (validation && vkCreateDebugUtilsMessengerEXT) {
        VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        messenger.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
        messenger.pfnUserCallback = VulkanDebugCallback;
        if (vkCreateDebugUtilsMessengerEXT(instance_, &messenger, nullptr, &messenger_) != VK_SUCCESS) {
            messenger_ = VK_NULL_HANDLE;
        }
    }

    // The surface comes before the chip because ChooseChip asks which queue families can present
    // to it.
    if (!CreateSurface(target, vulkanWindow, error)) {
        VulkanLog("%s", error.c_str());
        return false;
    }

    // The || stops at the first failure, so no logical device is tried without a chip.
    if (!ChooseChip(error) || !CreateLogicalDevice(error)) {
        VulkanLog("no device: %s", error.c_str());
        return false;
    }
    if (!CreateFixedObjects() || !CreateFrames()) {
        error = "no descriptor layout or frames";
        VulkanLog("%s", error.c_str());
        return false;
    }
    link_ = std::make_shared<Link>();
    // A plain pointer back to this device, which does not keep the device alive.
    link_->device = this;

    int w = 1;
    int h = 1;
    // The size is in pixels, which on high-DPI screens differs from window units. A window
    // reporting 0 x 0 is stored as 1 x 1, so the size is never zero when the swap chain is made.
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);

    if (!CreateSwapChain(error)) {
        VulkanLog("no swap chain: %s", error.c_str());
        return false;
    }
    if (!CreateDefaultTextures()) {
        error = "no default textures";
        VulkanLog("%s", error.c_str());
        return false;
    }
    BeginCommands(true);
    running_ = true;
    VulkanLog("started");
    return true;
}

bool DeviceVk::CreateSurface(const WindowTarget& target, bool vulkanWindow, std::string& error) {
    if (vulkanWindow) {
        if (!SDL_Vulkan_CreateSurface(window_, instance_, &surface_)) {
            surface_ = VK_NULL_HANDLE;
            error = std::string("no surface (") + SDL_GetError() + ")";
            return false;
        }
        return true;
    }
    // A window made for every graphics API: the surface is made on its native window.
    if (!MakeNativeSurface(instance_, window_, target.hwnd, surface_)) {
        error = "no surface";
        return false;
    }
    return true;
}

// PickChip gets the candidates and a test for whether a queue family can show the surface. Its
// result is an index into both list.chips and list.properties, which must therefore keep the same
// order; a negative index means no chip fits.
bool DeviceVk::ChooseChip(std::string& error) {
    const ChipList list = ListChips(instance_);
    const ChipPick pick = PickChip(list.candidates, [&](int chip, uint32_t family) {
        // Starts as false, so a failed query counts as not supported.
        VkBool32 supported = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(list.chips[chip], family, surface_, &supported);
        return supported == VK_TRUE;
    });
    if (pick.chip < 0) {
        error = "no graphics chip with Vulkan 1.3 that can show this window";
        return false;
    }
    const VkPhysicalDeviceProperties& p = list.properties[pick.chip];
    chip_ = list.chips[pick.chip];
    queueFamily_ = pick.family;
    limits_ = p.limits;
    // Nanoseconds per timestamp tick: a difference of 1000 ticks at a period of 10 is 10000 ns.
    timestampPeriod_ = p.limits.timestampPeriod;
    VulkanLog("using: %s", p.deviceName);
    vkGetPhysicalDeviceMemoryProperties(chip_, &memory_);
    info_ = ChipInfo(p, memory_);
    return true;
}

// Makes one queue from the family that passed the surface test, so drawing and presenting share
// it. Also makes the timeline semaphore, which is required, and the timestamp pool, which is not.
bool DeviceVk::CreateLogicalDevice(std::string& error) {
    VkPhysicalDeviceFeatures chipFeatures{};
    vkGetPhysicalDeviceFeatures(chip_, &chipFeatures);
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = queueFamily_;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;

    // The structures are chained features, then features12, then features13. Dynamic rendering and
    // timeline semaphores are mandatory in Vulkan 1.3, so they are requested without asking the
    // chip.
    VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    features13.dynamicRendering = VK_TRUE;
    VkPhysicalDeviceVulkan12Features features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    features12.timelineSemaphore = VK_TRUE;
    features12.pNext = &features13;
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    // These two are copied from what the chip reports, because requesting a feature it lacks makes
    // vkCreateDevice fail.
    features.features.robustBufferAccess = chipFeatures.robustBufferAccess;
    features.features.depthBiasClamp = chipFeatures.depthBiasClamp;
    features.pNext = &features12;
    depthBiasClampSupported_ = chipFeatures.depthBiasClamp == VK_TRUE;

    std::vector<const char*> extensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    // Vulkan requires this extension to be enabled whenever the chip lists it.
    if (ChipHasExtension(chip_, "VK_KHR_portability_subset")) extensions.push_back("VK_KHR_portability_subset");

    VkDeviceCreateInfo create{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    create.pNext = &features;
    create.queueCreateInfoCount = 1;
    create.pQueueCreateInfos = &queue;
    create.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    create.ppEnabledExtensionNames = extensions.data();
    if (VkResult r = vkCreateDevice(chip_, &create, nullptr, &device_); r != VK_SUCCESS) {
        device_ = VK_NULL_HANDLE;
        error = std::string("no Vulkan device (") + VulkanResultName(r) + ")";
        return false;
    }
    VulkanLog("device: robust buffer access %s, depth bias clamp %s",
              chipFeatures.robustBufferAccess ? "on" : "not there", chipFeatures.depthBiasClamp ? "on" : "not there");
    // Points volk's global functions directly at this device's driver. They then serve this device
    // only; loading a second one the same way would redirect them.
    volkLoadDevice(device_);
    vkGetDeviceQueue(device_, queueFamily_, 0, &queue_);

    VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    type.initialValue = 0;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    semaphore.pNext = &type;
    if (vkCreateSemaphore(device_, &semaphore, nullptr, &timeline_) != VK_SUCCESS) {
        timeline_ = VK_NULL_HANDLE;
        error = "no timeline semaphore";
        return false;
    }
    // Timestamps are optional: without support, or if the pool fails, timestamps_ is null and the
    // start goes on. The pool has room for two per frame.
    if (limits_.timestampComputeAndGraphics) {
        VkQueryPoolCreateInfo pool{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
        pool.queryType = VK_QUERY_TYPE_TIMESTAMP;
        pool.queryCount = 2 * kFrames;
        if (vkCreateQueryPool(device_, &pool, nullptr, &timestamps_) != VK_SUCCESS) timestamps_ = VK_NULL_HANDLE;
    }
    return true;
}

// Order matters: the samplers are built into the main layout, and the pipeline layout refers to
// the main layout.
bool DeviceVk::CreateFixedObjects() {
    struct SamplerSetting {
        VkFilter filter;
        VkSamplerMipmapMode mip;
        VkSamplerAddressMode address;
        bool compare;
        float maxLod;
    };
    // The position here is also the index in samplers_ and sets the shader binding, 12 plus the
    // index, so reordering the rows changes what shaders sample with. The first row compares
    // depths: outside the texture the white border gives 1.0, so a reference of 0.7 passes the
    // less-or-equal test. The other two have maxLod 0 and stay on the top mip level, even with
    // linear mip mode.
    const SamplerSetting settings[3] = {
        {VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, true, 1000.0f},
        {VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE, false, 0.0f},
        {VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE, false, 0.0f},
    };
    for (int i = 0; i < 3; ++i) {
        VkSamplerCreateInfo sampler{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        sampler.magFilter = settings[i].filter;
        sampler.minFilter = settings[i].filter;
        sampler.mipmapMode = settings[i].mip;
        sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = settings[i].address;
        sampler.compareEnable = settings[i].compare ? VK_TRUE : VK_FALSE;
        sampler.compareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
        sampler.maxLod = settings[i].maxLod;
        sampler.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
        if (vkCreateSampler(device_, &sampler, nullptr, &samplers_[i]) != VK_SUCCESS) {
            samplers_[i] = VK_NULL_HANDLE;
            return false;
        }
    }

    std::vector<VkDescriptorSetLayoutBinding> bindings;
    // Dynamic buffers take their offset when the set is bound, so one set can be reused for
    // different parts of a buffer.
    for (uint32_t b = 0; b < 6; ++b) {
        bindings.push_back({b, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1,
                            VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    }
    // Binding numbers must match the shaders and not overlap: buffers use 0 to 5, samplers 12 to
    // 14, textures 16 and up.
    for (uint32_t b = 16; b < 16 + kTextureSlots; ++b) {
        bindings.push_back({b, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    }
    for (uint32_t i = 0; i < 3; ++i) {
        // Passed as immutable samplers, so they are part of the layout and are never written to a
        // set. They must outlive the layout and the sets made from it.
        bindings.push_back({12 + i, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, &samplers_[i]});
    }
    VkDescriptorSetLayoutCreateInfo layout{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    layout.bindingCount = static_cast<uint32_t>(bindings.size());
    layout.pBindings = bindings.data();
    if (vkCreateDescriptorSetLayout(device_, &layout, nullptr, &mainLayout_) != VK_SUCCESS) {
        mainLayout_ = VK_NULL_HANDLE;
        return false;
    }

    VkPipelineLayoutCreateInfo pipelineLayout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    pipelineLayout.setLayoutCount = 1;
    pipelineLayout.pSetLayouts = &mainLayout_;
    if (vkCreatePipelineLayout(device_, &pipelineLayout, nullptr, &pipelineLayout_) != VK_SUCCESS) {
        pipelineLayout_ = VK_NULL_HANDLE;
        return false;
    }

    VkDescriptorSetLayoutBinding uiBinding{0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT,
                                           nullptr};
    VkDescriptorSetLayoutCreateInfo uiLayout{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    uiLayout.bindingCount = 1;
    uiLayout.pBindings = &uiBinding;
    if (vkCreateDescriptorSetLayout(device_, &uiLayout, nullptr, &uiLayout_) != VK_SUCCESS) {
        uiLayout_ = VK_NULL_HANDLE;
        return false;
    }

    // Each UI set holds one image, so the limits on sets and images run out together, at 4096 live
    // sets. The free flag lets single sets be given back, not just the whole pool.
    VkDescriptorPoolSize uiSize{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 4096};
    VkDescriptorPoolCreateInfo uiPool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    uiPool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    uiPool.maxSets = 4096;
    uiPool.poolSizeCount = 1;
    uiPool.pPoolSizes = &uiSize;
    if (vkCreateDescriptorPool(device_, &uiPool, nullptr, &uiPool_) != VK_SUCCESS) {
        uiPool_ = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Each frame has its own pool, so its commands can be reset while another frame's are still
// running. The pools lack the flag for resetting single command buffers, so the pool is reset as a
// whole.
bool DeviceVk::CreateFrames() {
    for (Frame& frame : frames_) {
        VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        pool.queueFamilyIndex = queueFamily_;
        if (vkCreateCommandPool(device_, &pool, nullptr, &frame.pool) != VK_SUCCESS) {
            frame.pool = VK_NULL_HANDLE;
            return false;
        }
        VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocate.commandPool = frame.pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        if (vkAllocateCommandBuffers(device_, &allocate, &frame.commands) != VK_SUCCESS) return false;
        // With no type chained on, this is a binary semaphore, the kind that acquiring a swap
        // chain image requires.
        VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        if (vkCreateSemaphore(device_, &semaphore, nullptr, &frame.acquireSemaphore) != VK_SUCCESS) {
            frame.acquireSemaphore = VK_NULL_HANDLE;
            return false;
        }
    }
    return true;
}

// Everything made on the logical device must be gone before this runs. Handles are tested and then
// cleared, so it works after a partial start and a second call does nothing. The library goes
// last, because the destroy calls above still run through it.
void DeviceVk::ReleaseInstance() {
    if (instance_) {
        if (surface_) vkDestroySurfaceKHR(instance_, surface_, nullptr);
        if (messenger_ && vkDestroyDebugUtilsMessengerEXT) {
            vkDestroyDebugUtilsMessengerEXT(instance_, messenger_, nullptr);
        }
        vkDestroyInstance(instance_, nullptr);
    }
    surface_ = VK_NULL_HANDLE;
    messenger_ = VK_NULL_HANDLE;
    instance_ = VK_NULL_HANDLE;
    chip_ = VK_NULL_HANDLE;
    if (libraryLoaded_) SDL_Vulkan_UnloadLibrary();
    libraryLoaded_ = false;
}

}  // namespace vesk::gpu
