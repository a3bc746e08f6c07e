#include "engine/script/tools/script_tools.h"

#include "engine/commands/registry.h"
#include "engine/script/bounded_text.h"
#include "engine/script/script_engine.h"

namespace vesk::app {

cmd::Result ScriptTools::RunLine(const std::string& line) {
    if (registry == nullptr) return cmd::Result::Error("there are no commands yet");
    cmd::Result result = registry->RunLine(line);
    if (!result.ok) {
        if (host.showNotice) host.showNotice(result.text);
        if (host.playUiSound) host.playUiSound("ui_error");
    }
    return result;
}

namespace {

// A line as the console keeps it: within the bound, with each NUL byte (which would end the
// line wherever it is drawn or copied as text) shown as a backslash and a 0.
std::string ConsoleText(std::string_view line) {
    std::string kept = script::BoundedText(line);
    if (kept.find('\0') == std::string::npos) return kept;
    std::string shown;
    for (const char c : kept) {
        if (c == '\0') shown += "\\0";
        else shown += c;
    }
    return script::BoundedText(shown);
}

}  // namespace

void ScriptTools::Print(const std::string& text, LineKind kind) {
    // Each line keeps a bounded start of itself, and the oldest lines go as new ones come, so
    // what the console holds stays bounded however much is printed at once.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        consoleLines.push_back({ConsoleText(line), kind});
        if (consoleLines.size() > kMaxConsoleLines) consoleLines.pop_front();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    scrollToEnd = true;
}

void ScriptTools::StopAllScripts() {
    if (engine != nullptr) {
        engine->StopAll();
        engine->RequestStop();
    }
    if (host.showNotice) host.showNotice("Stopped every script");
}

std::string ScriptTools::GameStateText() const { return host.gameState ? host.gameState() : std::string(); }

bool ScriptTools::UsesEngineApiOnly() const {
    return apiUse.parsed && !apiUse.runTimeNames && apiUse.game.empty() && apiUse.plugin.empty() &&
           apiUse.unmatched.empty();
}

std::string SourceLabel(const std::string& owner) {
    if (owner.rfind("script:", 0) == 0) return "Script: " + owner.substr(7);
    if (owner.rfind("plugin:", 0) == 0) return "Plugin: " + owner.substr(7);
    return owner;
}

std::string QuoteLuauString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace vesk::app
