// The game's AI windows: the in-game assistant (its texts, callables and wake-ups) and the
// AI access window over the MCP listener, its settings and the log of AI calls.
#include <imgui.h>

#include "engine/app/ui_helpers.h"
#include "engine/app/ui_style.h"
#include "game/app/assistant_setup.h"
#include "game/app/desktop/app.h"

namespace qz {

void App::InitAssistant() {
    vesk::app::AssistantWindow::Hooks hooks = AssistantHooks(
        [this](const std::string& text) { Notice(text); }, [this] { return time.clock; },
        [this] { return mcpServer.instructions; }, ai, undo);
    assistant.openUrl = [](const std::string& url) { vesk::app::OpenUrl(url); };
    assistant.Init(AssistantConfig(), settings, registry, assistantServer, std::move(hooks));
}

void App::InitAiWindow() {
    // The window works from the scripting tools' texts and callbacks, like the other
    // scripting windows, and its "Open the assistant" is theirs too.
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
    aiWindow.Init(std::move(texts), settings, aiAccess, mcpServer, ai.log, std::move(host));
}

void App::OpenAssistant() {
    assistant.open = true;
    assistant.focusInput = true;
}

void App::DrawAiWindows() {
    // The atlas is rebuilt when the scale changes, so the font is looked up each frame.
    vesk::app::SetAssistantMonoFont(vesk::app::UiFonts.mono);
    // The menu's "AI access..." and the away report open it through the scripting tools' flag.
    aiWindow.open = scriptTools.aiWindowOpen;
    aiWindow.Draw(displayScale);
    scriptTools.aiWindowOpen = aiWindow.open;
    // Drawn closed too: a reply that arrives with the window shut is still taken and acted on.
    assistant.Draw(displayScale);
}

}  // namespace qz
