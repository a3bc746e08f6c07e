#pragma once
// The plugin widgets drawn with Dear ImGui, and the windows of every open plugin panel.
#include <functional>

#include "engine/script/plugins/plugin_ui.h"

struct ImFont;

namespace vesk::script {

class Plugins;

class ImGuiPluginUi final : public PluginUi {
public:
    // The heading font; null draws headings in the current font.
    explicit ImGuiPluginUi(ImFont* headingFont = nullptr) : headingFont_(headingFont) {}

    void Text(const std::string& text) override;
    void Heading(const std::string& text) override;
    bool Button(const std::string& label) override;
    bool Checkbox(const std::string& label, bool& value) override;
    bool Slider(const std::string& label, double& value, double minimum, double maximum, bool wholeNumbers) override;
    bool Input(const std::string& label, std::string& text) override;
    bool Choice(const std::string& label, std::int32_t& index, const std::vector<std::string>& options) override;
    void Separator() override;
    void SameLine() override;
    void Progress(double fraction, const std::string& overlay) override;

private:
    ImFont* headingFont_;
};

// The window name of a plugin's panel: its title, then a fixed identity after "###".
std::string PanelWindowName(const std::string& title, const std::string& pluginId, std::size_t number);

// Draws the window of every open panel of every loaded plugin, inside an interface frame.
// beforePanel, when given, is called before each window begins.
void DrawPluginPanels(Plugins& plugins, float scale, ImFont* headingFont = nullptr,
                      const std::function<void()>& beforePanel = {});

}  // namespace vesk::script
