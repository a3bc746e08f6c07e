#pragma once
// The widgets a plugin panel draws with, free of any interface library. The desktop draws
// them with Dear ImGui; tests record them.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::script {

class PluginUi {
public:
    virtual ~PluginUi() = default;
    virtual void Text(const std::string& text) = 0;
    virtual void Heading(const std::string& text) = 0;
    // True in the frame the button is pressed.
    virtual bool Button(const std::string& label) = 0;
    // The in-out values are what the widget shows and what it leaves; true when changed.
    virtual bool Checkbox(const std::string& label, bool& value) = 0;
    virtual bool Slider(const std::string& label, double& value, double minimum, double maximum,
                        bool wholeNumbers) = 0;
    virtual bool Input(const std::string& label, std::string& text) = 0;
    // The index counts from 0; one outside the options shows an empty face.
    virtual bool Choice(const std::string& label, std::int32_t& index, const std::vector<std::string>& options) = 0;
    virtual void Separator() = 0;
    virtual void SameLine() = 0;
    virtual void Progress(double fraction, const std::string& overlay) = 0;
};

}  // namespace vesk::script
