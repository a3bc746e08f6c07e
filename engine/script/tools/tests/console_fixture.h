#pragma once
// The script tools over a started script engine, as the game wires them: what scripts print
// goes to the console, and the host records its notices, messages and sounds and keeps a
// clock the test moves. Every test of this executable has its own user folders.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/script/tests/script_fixture.h"
#include "engine/script/tools/script_tools.h"

namespace vesk::app::testing {

// The private user folders of this test run, made before any test asks for a folder.
const std::filesystem::path& ToolsTestHome();

class ConsoleTest : public script::testing::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        engine.printHook = [this](const std::string& owner, const std::string& text) {
            tools.Print(text, ScriptTools::kOutput);
        };
        engine.errorHook = [this](const std::string& owner, const std::string& text) {
            tools.Print(SourceLabel(owner) + " stopped: " + text, ScriptTools::kError);
        };
        tools.registry = &registry;
        tools.engine = &engine;
        tools.texts.starterScript = "-- new\nprint(1)\n";
        tools.texts.seriesWord.clear();
        tools.host.showNotice = [this](const std::string& text) { notices.push_back(text); };
        tools.host.showMessage = [this](const std::string& text) { messages.push_back(text); };
        tools.host.playUiSound = [this](const std::string& name) { sounds.push_back(name); };
        tools.host.clock = [this] { return now; };
        tools.host.gameState = [] { return std::string("no game"); };
        tools.fileDialog = [this](FileDialogMode mode, const FileDialogRequest& request) {
            dialogs.push_back(request);
            return dialogAnswer;
        };
        tools.NewScript();
    }

    // Puts a script into the editor as if typed and lets its check run.
    void SetScript(const std::string& text) {
        tools.editor->SetText(text);
        tools.TrackEdits();
        now += 1;
        tools.TrackEdits();
        tools.WaitForCheck();
    }

    // The console's lines as "kind text".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const ScriptTools::ConsoleLine& line : tools.consoleLines) {
            lines.push_back(std::to_string(static_cast<int>(line.kind)) + " " + line.text);
        }
        return lines;
    }

    ScriptTools tools;
    double now = 100;
    std::vector<std::string> notices;
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
    std::vector<FileDialogRequest> dialogs;
    std::string dialogAnswer;
};

}  // namespace vesk::app::testing
