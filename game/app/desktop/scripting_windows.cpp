// The game's scripting and AI windows: the script console and the other scripting windows,
// the in-game assistant (its texts, callables and wake-ups) and the AI access window over the
// MCP listener, its settings and the log of AI calls.
#include <imgui.h>

#include "engine/app/ui_helpers.h"
#include "engine/app/ui_style.h"
#include "game/app/assistant_setup.h"
#include "game/app/desktop/scripting_link.h"

namespace qz {

void ScriptingLink::InitAssistant() {
    vesk::app::AssistantWindow::Hooks hooks = AssistantHooks(
        [this](const std::string& text) { Notice(text); }, [this] { return parts_.time.clock; },
        [this] { return parts_.mcpServer.instructions; }, parts_.ai, parts_.undo);
    parts_.assistant.openUrl = [](const std::string& url) { vesk::app::OpenUrl(url); };
    parts_.assistant.Init(AssistantConfig(), parts_.settings, parts_.registry, parts_.assistantServer,
                          std::move(hooks));
}

void ScriptingLink::InitAiWindow() {
    // The window works from the scripting tools' texts and callbacks, like the other
    // scripting windows, and its "Open the assistant" is theirs too.
    vesk::app::ScriptTools& scriptTools = parts_.scriptTools;
    scriptTools.host.openAssistant = [this] { OpenAssistant(); };
    const vesk::app::ScriptTools::Host& tools = scriptTools.host;
    vesk::app::AiAccessWindow::Host host;
    host.notice = tools.showNotice;
    host.clock = tools.clock;
    host.lastAiCall = tools.lastAiCallTime;
    host.openAssistant = tools.openAssistant;
    host.spentToday = tools.spentToday;
    host.setClipboard = [](const std::string& text) { ImGui::SetClipboardText(text.c_str()); };
    vesk::app::AiAccessWindow::Texts texts;
    texts.gameNoun = scriptTools.texts.gameNoun;
    for (std::size_t i = 0; i < texts.levelTexts.size() && i < scriptTools.texts.aiLevelTexts.size(); ++i) {
        texts.levelTexts[i] = scriptTools.texts.aiLevelTexts[i];
    }
    parts_.aiWindow.Init(std::move(texts), parts_.settings, parts_.aiAccess, parts_.mcpServer, parts_.ai.log,
                         std::move(host));
}

void ScriptingLink::OpenAssistant() {
    parts_.assistant.open = true;
    parts_.assistant.focusInput = true;
}

void ScriptingLink::ToggleAssistant() {
    if (parts_.assistant.open) {
        parts_.assistant.open = false;
    } else {
        OpenAssistant();
    }
}

void ScriptingLink::DrawScriptWindows() {
    const float scale = parts_.displayScale;
    parts_.scriptTools.DrawPluginPanels(scale);
    parts_.scriptTools.DrawConsole(scale * parts_.settings.uiScale);
    parts_.scriptTools.DrawPluginManager(scale);
}

void ScriptingLink::DrawAiWindows() {
    // The atlas is rebuilt when the scale changes, so the font is looked up each frame.
    vesk::app::SetAssistantMonoFont(vesk::app::UiFonts.mono);
    // The menu's "AI access..." and the away report open it through the scripting tools' flag.
    parts_.aiWindow.open = parts_.scriptTools.aiWindowOpen;
    parts_.aiWindow.Draw(parts_.displayScale);
    parts_.scriptTools.aiWindowOpen = parts_.aiWindow.open;
    // Drawn closed too: a reply that arrives with the window shut is still taken and acted on.
    parts_.assistant.Draw(parts_.displayScale);
}

}  // namespace qz
