/*
 * Drives the AI access window through its own methods against a real listener on a loopback port,
 * and compares the texts it would show. The fixture wires settings, access, server, log and window
 * together and replaces what reaches outside: saving, the clock, the clipboard, notices, the
 * executable's path and the desktop client's folder. HTTP requests go out from the test's thread
 * while the main helper answers them, so it has to be running before the first one. The last test
 * draws the window with ImGui instead of reading its lines.
 */
#include "engine/ai/ai_access_window.h"

#include <imgui.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "engine/ai/desktop_client.h"
#include "engine/ai/tests/loopback.h"
#include "engine/app/tests/ui_context.h"
#include "engine/ai/tests/test_commands.h"
#include "engine/foundation/json.h"
#include "game/app/product_info.h"

namespace vesk::app {
namespace {

namespace fs = std::filesystem;
using mcp::testing::Post;
using mcp::testing::RawClient;

// It carries an id, so it is a request with a reply and status 200; a notification would get 202.
const std::string kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

std::uint16_t FreePort() {
    mcp::HttpServer probe;
    std::string error;
    EXPECT_TRUE(probe.Start(0, "t", nullptr, error)) << error;
    return probe.Port();
}

class AiAccessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qz::RegisterGame();
        settings.aiPort = FreePort();
        settings.aiToken = std::string(48, 'a');
        // Separate from the window's own save hook below: the saves counter covers what the window
        // stores, not what access stores.
        access.save = [](const Settings&) { return true; };
        access.wake = main.Wake();
        main.Run();
        window.save = [this](const Settings&) {
            ++saves;
            return true;
        };
        window.executable = [] { return std::string("/opt/orbalune/orbalune"); };
        // The folder is looked up when the hook is called, which is why it can be assigned further
        // down in SetUp.
        window.findDesktopFolders = [this] { return std::vector<fs::path>{folder}; };
        AiAccessWindow::Host host;
        host.notice = [this](const std::string& text) { notices.push_back(text); };
        host.clock = [this] { return clock; };
        // With the clock at 100 the last call was 12 s ago, the figure the connection lines are
        // checked for.
        host.lastAiCall = [] { return 88.0; };
        host.setClipboard = [this](const std::string& text) { clipboard = text; };
        host.openAssistant = [this] { ++assistantOpened; };
        window.Init({"game", {"Not listening.", "Ask questions and look at the view.", "Also play, set the speed and start games.",
                              "Also change the game's data.", "Also run scripts, macros and plugin commands."}},
                    settings, access, server, log, std::move(host));
        // The process id keeps test runs going on at the same time out of each other's folder. It
        // is cleared here but not created.
        folder = fs::temp_directory_path() / ("vesk-ai-window-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override {
        // The helper is halted before the listener it works on is stopped, and the folder goes
        // last.
        main.Halt();
        access.listener.Stop();
        fs::remove_all(folder);
    }

    int Status(const std::string& token) {
        // Opens a new connection on the port now in settings, so a call after a port change
        // reaches the moved listener.
        RawClient client(std::uint16_t(settings.aiPort));
        return client.Exchange(Post(token, kPing)).status;
    }

    mcp::testing::TestCommands commands;
    mcp::Server server{commands.registry};
    Settings settings;
    mcp::AiAccess access{settings, server};
    mcp::testing::MainThread main{access.listener, server};
    // The window reads this same log rather than a copy, so entries pushed after Init show up in
    // its rows.
    std::deque<AiLogEntry> log;
    AiAccessWindow window;
    std::vector<std::string> notices;
    std::string clipboard;
    double clock = 100;
    int saves = 0;
    int assistantOpened = 0;
    fs::path folder;
};

TEST_F(AiAccessWindowTest, TheLevelsAreNamedAsTheGameNamesThem) {
    const char* names[] = {"Off", "Watch", "Play", "Edit", "Full"};
    for (int value = 0; value <= 4; ++value) EXPECT_EQ(AiAccessWindow::AccessLabel(value), names[value]);
}

TEST_F(AiAccessWindowTest, ChoosingALevelSavesAndAppliesIt) {
    window.ChooseAccess(3);
    EXPECT_EQ(settings.aiAccess, 3);
    // The server's level is one below the setting: 3 becomes 2.
    EXPECT_EQ(server.level, 2);
    EXPECT_TRUE(access.listener.Running());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(window.ConnectionLines()[0].text,
              "Listening on http://127.0.0.1:" + std::to_string(settings.aiPort) + "/mcp (this computer only).");
    window.ChooseAccess(0);
    EXPECT_FALSE(access.listener.Running());
    ASSERT_EQ(window.ConnectionLines().size(), 1u);
    EXPECT_EQ(window.ConnectionLines()[0].text, "Off.");
    // Switching off is stored as well, so the second choice brings the count to 2.
    EXPECT_EQ(saves, 2);
}

TEST_F(AiAccessWindowTest, APortIsStoredOnlyInRangeAndTheListenerMovesWhenTheFieldIsLeft) {
    // Both ends of the range 1024 to 65535 are tried with their outside neighbours. A refused
    // number leaves the last good one: 65536 and -5 both leave 65535 in place.
    const std::pair<std::int32_t, bool> typed[] = {{1023, false}, {1024, true}, {65535, true}, {65536, false}, {-5, false}};
    for (const auto& [port, stored] : typed) {
        const std::int32_t before = settings.aiPort;
        EXPECT_EQ(window.TypePort(port), stored) << port;
        EXPECT_EQ(settings.aiPort, stored ? port : before) << port;
    }
    // The loop ended with 65535 stored, so a port known to be free is put back before listening.
    settings.aiPort = FreePort();
    window.ChooseAccess(2);
    ASSERT_TRUE(access.listener.Running());
    const std::int32_t next = FreePort();
    ASSERT_TRUE(window.TypePort(next));
    // TypePort stores the number; the listener is expected on the new port once PortEdited has
    // run, with the token unchanged.
    window.PortEdited();
    EXPECT_EQ(access.listener.Port(), next);
    EXPECT_EQ(Status(settings.aiToken), 200);
}

TEST_F(AiAccessWindowTest, ANewTokenLocksOutTheOldOne) {
    window.ChooseAccess(2);
    const std::string old = settings.aiToken;
    ASSERT_EQ(Status(old), 200);
    window.MakeNewToken();
    EXPECT_NE(settings.aiToken, old);
    EXPECT_EQ(settings.aiToken.size(), 48u);
    // Applying a changed token to a running listener does not replace the one in use, so this 401
    // shows that MakeNewToken made the listener take the new one.
    EXPECT_EQ(Status(old), 401);
    EXPECT_EQ(Status(settings.aiToken), 200);
    // Refusals show once a client has been refused; the last client with how long ago.
    server.clientName = "Claude Code";
    // The lines come as address, last client, refusals. The one refusal counted is the old token's
    // 401 above; the accepted pings add nothing.
    const std::vector<AiAccessWindow::Line> lines = window.ConnectionLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "Last client: Claude Code, 12 s ago.");
    EXPECT_EQ(lines[2].text, "Refused 1 requests without the token or from elsewhere.");
    EXPECT_TRUE(lines[2].quiet);
}

TEST_F(AiAccessWindowTest, AListenerThatCantStartSaysWhy) {
    // Holds the port for the whole test, so the listener can't have it. The reason then stands
    // alone, marked as an error, with no client or refusal lines.
    mcp::HttpServer squatter;
    std::string error;
    ASSERT_TRUE(squatter.Start(0, "t", nullptr, error));
    settings.aiPort = squatter.Port();
    window.ChooseAccess(1);
    const std::vector<AiAccessWindow::Line> lines = window.ConnectionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].error);
    EXPECT_EQ(lines[0].text, "Not listening: port " + std::to_string(settings.aiPort) +
                                 " is in use (another copy of the game, or another program). Choose another port.");
}

TEST_F(AiAccessWindowTest, TheTokenIsHiddenUnlessShownButAlwaysCopied) {
    const std::string port = std::to_string(settings.aiPort);
    struct Case {
        bool shown;
        std::string token;
    };
    // The token here is what the shown command must contain: a placeholder while hidden, the real
    // one while shown.
    for (const Case& c : {Case{false, "<token>"}, Case{true, settings.aiToken}}) {
        window.showToken = c.shown;
        // The mask has a fixed 24 stars for a token of 48 characters, so it doesn't give away the
        // length.
        EXPECT_EQ(window.TokenLine(), "Token: " + (c.shown ? settings.aiToken : std::string(24, '*')));
        EXPECT_EQ(window.ShownCommand(), "claude mcp add --transport http rudarera http://127.0.0.1:" + port +
                                             "/mcp --header \"Authorization: Bearer " + c.token + "\"");
        window.CopyCommand();
        // The clipboard gets the real token in both rounds, since a command with the placeholder
        // wouldn't work when pasted.
        EXPECT_EQ(clipboard, mcp::ClaudeCodeCommand("rudarera", settings.aiPort, settings.aiToken));
        window.CopyToken();
        EXPECT_EQ(clipboard, settings.aiToken);
    }
    // One notice for each CopyCommand, two in all; CopyToken gives none.
    EXPECT_EQ(notices, (std::vector<std::string>{"Copied: paste it into a terminal", "Copied: paste it into a terminal"}));
}

TEST_F(AiAccessWindowTest, TheLogNewestFirstWithOnlyTheFirstLineOfWhatWentWell) {
    for (int i = 0; i < 3; ++i) {
        // Only the middle entry, i = 1, is marked as failed. Its result has two lines like the
        // others, so any difference in the rows comes from that mark.
        log.push_back({"level 3, score " + std::to_string(i), "Claude", "game.line cells=\"0,8 1,8 2,8\"",
                       "Done.\nscore 30", i != 1, false});
    }
    const std::vector<AiLogEntry> rows = window.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].when, "level 3, score 2");
    EXPECT_EQ(rows[0].result, "Done.");
    // What failed keeps its whole text, so the reason isn't cut off after the first line.
    EXPECT_EQ(rows[1].result, "Done.\nscore 30");
}

TEST_F(AiAccessWindowTest, RegisteringWritesTheRunningExecutable) {
    std::string status;
    // SetUp left the folder missing, so this has to create it as well as write the file.
    ASSERT_TRUE(window.AddToDesktopClient(status)) << status;
    std::ifstream in(folder / mcp::kDesktopClientFile);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    json::Value root;
    ASSERT_TRUE(json::Parse(text, root).ok) << text;
    EXPECT_EQ(root["mcpServers"]["rudarera"]["command"].AsString(), "/opt/orbalune/orbalune");
    // This argument makes the executable run as the stdio bridge instead of opening the game.
    EXPECT_EQ(root["mcpServers"]["rudarera"]["args"][0].AsString(), "--mcp");
}

// The window drawn with the real interface library in each state: begin/end pairs must
// stay balanced (a mismatch aborts).
TEST_F(AiAccessWindowTest, EveryStateDraws) {
    testing::UiContext context(1280, 900);
    const auto frame = [&] {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        window.Draw(1.25f);
        ImGui::Render();
    };
    window.open = true;
    frame();
    window.ChooseAccess(2);
    // One call that went well and one that was refused, so both kinds of log row are drawn.
    log.push_back({"no game", "AI", "info.game", "no game", true, true});
    log.push_back({"no game", "AI", "game.line", "Line needs \"play\" access", false, false});
    window.showToken = true;
    window.desktopStatus = "Added the game to Claude Desktop";
    frame();
    window.open = false;
    frame();
}

}  // namespace
}  // namespace vesk::app
