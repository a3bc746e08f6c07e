/*
 * Follows macro recording from the command registry to the saved file. The fixture registers small
 * commands and gives the host callbacks that work on its own fields, so a test sets the dialog's
 * answer or makes writing fail, then looks at the notices, requests and files. One toggle starts a
 * recording and the next ends it, asking where to save only when something was recorded. The last
 * test checks the file's text by itself.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/script/plugins/macro_recorder.h"

namespace vesk::app {
namespace {

// A registry with a few commands, and a host whose dialog and files are in memory.
class MacroRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Add("game.start", [](const cmd::Args&) { return cmd::Result::Ok("started"); },
            {cmd::Param("level", cmd::ParamType::Int, "The level.", "", true, 1, 234)});
        Add("game.touch", [](const cmd::Args&) { return cmd::Result::Ok(""); },
            {cmd::Param("cell", cmd::ParamType::Int, "The cell.", "", true, 0, 62)});
        Add("game.fail", [](const cmd::Args&) { return cmd::Result::Error("no game"); });
        // Runs another command through the registry, which lets a test tell a nested run from a
        // top-level one.
        Add("menu.twice", [this](const cmd::Args&) { return registry.RunLine("game.touch cell=9"); });
        // The callbacks capture the fixture and read its fields when called, so a test can change
        // state, chosen or writable between toggles.
        host.gameState = [this] { return state; };
        host.showNotice = [this](const std::string& text) { notices.push_back(text); };
        host.saveDialog = [this](const FileDialogRequest& request) {
            requests.push_back(request);
            return chosen;
        };
        host.writeFile = [this](const std::filesystem::path& path, const std::string& text) {
            // A refused write leaves files untouched.
            if (!writable) return false;
            files[path.string()] = text;
            return true;
        };
        host.scriptsFolder = [] { return std::filesystem::path("/home/p/Scripts"); };
    }

    void Add(std::string name, cmd::Command::Handler handler, std::vector<cmd::Param> params = {}) {
        cmd::Command command;
        command.name = std::move(name);
        command.title = command.name;
        command.handler = std::move(handler);
        command.params = std::move(params);
        registry.Add(std::move(command));
    }

    void Toggle() { ToggleMacroRecording(registry, host); }

    cmd::Registry registry;
    MacroRecorderHost host;
    std::string state = "level 3, score 120";
    // What the dialog answers; a test clears it to act as a player who cancels.
    std::string chosen = "/home/p/Scripts/opening.macro";
    bool writable = true;
    std::vector<std::string> notices;
    std::vector<FileDialogRequest> requests;
    std::map<std::string, std::string> files;
};

TEST_F(MacroRecorderTest, RecordsTopLevelRunsThatWorkedAndSavesThem) {
    Toggle();
    EXPECT_TRUE(registry.Recording());
    EXPECT_EQ(notices, std::vector<std::string>{kRecordingNotice});
    // Of these three runs two are kept. game.fail returned an error, and the game.touch inside
    // menu.twice is left out because playing menu.twice back runs it again.
    registry.RunLine("game.start level=3");
    registry.RunLine("game.fail");
    registry.RunLine("menu.twice");
    Toggle();
    EXPECT_FALSE(registry.Recording());

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filters, (std::vector<std::pair<std::string, std::string>>{{"Macro", "*.macro"}}));
    EXPECT_FALSE(requests[0].addAllFiles);
    EXPECT_EQ(requests[0].startFolder, "/home/p/Scripts");
    EXPECT_EQ(requests[0].fileName, "my_macro.macro");
    EXPECT_EQ(requests[0].defaultExtension, "macro");
    // The header holds the text of gameState, and at() throws if nothing was written to the chosen
    // path.
    const std::string text = files.at(chosen);
    EXPECT_EQ(text, "# Recorded level 3, score 120\ngame.start level=3\nmenu.twice\n");
    EXPECT_EQ(notices.back(), "Saved 2 lines to opening.macro");

    // The saved file plays back, its header skipped.
    EXPECT_TRUE(registry.RunMacro(text).ok);
}

TEST_F(MacroRecorderTest, NothingRecordedCancelledOrUnwritableEndsTheRecording) {
    // With no command between the toggles, there is a notice and the dialog never opens.
    Toggle();
    Toggle();
    EXPECT_EQ(notices.back(), kNothingRecorded);
    EXPECT_TRUE(requests.empty());

    chosen.clear();
    Toggle();
    registry.RunLine("game.touch cell=4");
    Toggle();
    // This one request belongs to the second recording. Cancelling adds no notice, so the newest
    // is still the one from its start.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(notices.back(), kRecordingNotice);

    // A new recording starts empty; a failed write says so.
    chosen = "/ro/x.macro";
    writable = false;
    // If the cancelled game.touch cell=4 had stayed behind, this empty pair of toggles would try
    // to save it instead of reporting that nothing was recorded.
    Toggle();
    Toggle();
    EXPECT_EQ(notices.back(), kNothingRecorded);
    Toggle();
    registry.RunLine("game.touch cell=5");
    Toggle();
    EXPECT_EQ(notices.back(), "Can't save /ro/x.macro");
}

TEST(MacroFileText, HeaderThenOneLineEach) {
    // With no game state the space after "Recorded" stays.
    EXPECT_EQ(MacroFileText("", {"a"}), "# Recorded \na\n");
    EXPECT_EQ(MacroFileText("no game", {"a b=1", "c"}), "# Recorded no game\na b=1\nc\n");
}

}  // namespace
}  // namespace vesk::app
