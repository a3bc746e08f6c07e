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
    vesk::app::AiAccessWindow::Host host;
    host.notice = [this](const std::string& text) { Notice(text); };
    host.clock = [this] { return time.clock; };
    host.lastAiCall = [this] { return ai.lastAiAct; };
    host.openAssistant = [this] { OpenAssistant(); };
    host.setClipboard = [](const std::string& text) { ImGui::SetClipboardText(text.c_str()); };
    aiWindow.Init({"game",
                   {"Not listening.", "Ask questions and look at the view.", "Also play, set the speed and start games.",
                    "Also change the game's data.", "Also run scripts, macros and plugin commands."}},
                  settings, aiAccess, mcpServer, ai.log, std::move(host));
}

void App::OpenAssistant() {
    assistant.open = true;
    assistant.focusInput = true;
}

void App::DrawAiWindows() {
    // The atlas is rebuilt when the scale changes, so the font is looked up each frame.
    vesk::app::SetAssistantMonoFont(vesk::app::UiFonts.mono);
    aiWindow.Draw(displayScale);
    // Drawn closed too: a reply that arrives with the window shut is still taken and acted on.
    assistant.Draw(displayScale);
}

}  // namespace qz
