// Command lines are total: any bytes give a name and settings or an error text, and a
// line written back from what was read reads back the same. Each input is also run
// through a small registry, so validation and suggestions see arbitrary names and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/commands/command_line.h"
#include "engine/commands/registry.h"

namespace {

using namespace vesk::cmd;

Registry& SmallRegistry() {
    static Registry registry = [] {
        Registry r;
        Command start;
        start.name = "game.start";
        start.params.emplace_back("level", ParamType::Int, "Level", "1", false, 1, 234);
        start.params.emplace_back("rate", ParamType::Number, "Rate", "", false, 0, 24);
        start.params.emplace_back("hint", ParamType::Bool, "Hint", "false", false);
        start.params.emplace_back("speed", ParamType::Choice, "Speed", "1", false);
        start.params.back().choices = {"pause", "1", "2", "4"};
        start.params.emplace_back("tint", ParamType::Colour, "Tint", "", false);
        start.params.emplace_back("name", ParamType::Text, "Name", "", true);
        start.handler = [](const Args& args) { return Result::Ok(args.Get("name")); };
        r.Add(std::move(start));
        Command none;
        none.name = "info.game";
        none.handler = [](const Args&) { return Result(); };
        r.Add(std::move(none));
        r.StartRecording();
        return r;
    }();
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string name, error;
    SettingTexts settings;
    if (ParseLine(line, name, settings, error)) {
        if (!error.empty()) std::abort();
        std::string written = FormatLine(name, settings, nullptr);
        std::string name2, error2;
        SettingTexts settings2;
        if (!ParseLine(written, name2, settings2, error2) || name2 != name || settings2 != settings) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    Registry& registry = SmallRegistry();
    std::size_t recorded = registry.Recorded().size();
    Result result = registry.RunLine(line);
    if (!result.ok && result.text.empty()) std::abort();
    if (registry.Depth() != 0) std::abort();
    // A recorded line is the run written down: playing it again must succeed.
    if (registry.Recorded().size() > recorded) {
        std::string again = registry.Recorded().back();
        if (!registry.RunLine(again).ok) std::abort();
    }
    if (registry.Recorded().size() > 1000) registry.StartRecording();
    return 0;
}
