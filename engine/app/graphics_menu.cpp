#include <imgui.h>

#include "engine/app/renderer.h"
#include "engine/app/ui_helpers.h"
#include "engine/app/visible_items.h"

namespace vesk::app {
namespace {

struct Choice {
    const char* key;
    gpu::Api api;
};
const Choice kChoices[] = {{"d3d12", gpu::Api::Direct3D12}, {"d3d11", gpu::Api::Direct3D11}, {"vulkan", gpu::Api::Vulkan}};

const char* KeyOf(gpu::Api api) {
    for (const Choice& c : kChoices) {
        if (c.api == api) return c.key;
    }
    return "";
}

}  // namespace

void DrawGraphicsMenu(Settings& settings, const Renderer& renderer) {
    if (BeginNotedMenu("Graphics")) {
        const std::string chosen = settings.renderer.empty() ? KeyOf(gpu::kDefaultApi) : settings.renderer;
        for (const Choice& c : kChoices) {
            std::string label = gpu::ApiName(c.api);
            if (c.api == gpu::kDefaultApi) label += " (the default)";
            if (MenuItemWithIcon(label.c_str(), nullptr, chosen == c.key, true)) {
                settings.renderer = c.key;
                settings.Save();
            }
        }
        ImGui::Separator();
        const char* inUse = renderer.device ? KeyOf(renderer.device->Info().api) : "";
        const bool later = chosen != inUse && renderer.message.empty();
        ImGui::Text("Now: %s%s", renderer.ApiName(), later ? " (the one chosen from the next start)" : "");
        if (!renderer.message.empty()) ImGui::TextUnformatted(renderer.message.c_str());
        ImGui::EndMenu();
    }
    TooltipOnHover(
        "How the game talks to the graphics chip. Vulkan is the one this build draws with; Direct3D 12 and "
        "Direct3D 11 are not in this build. Changed from the next start; if one can't start, the next is used.");
}

}  // namespace vesk::app
