#include "engine/ai/stdio_bridge.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "engine/ai/tests/loopback.h"
#include "engine/ai/tests/test_commands.h"
#include "game/app/product_info.h"

namespace vesk::mcp {
namespace {

TEST(BridgeError, OnlyRequestsWithAnIdGetOne) {
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {R"({"id":4,"method":"x"})", R"({"jsonrpc":"2.0","id":4,"error":{"code":-32000,"message":"M"}})"},
        {R"({"id":"s"})", R"({"jsonrpc":"2.0","id":"s","error":{"code":-32000,"message":"M"}})"},
        {R"({"id":null,"method":"x"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"M"}})"},
        {R"({"method":"notifications/x"})", ""},
        {R"([{"id":1},{"method":"n"},{"id":2}])",
         R"([{"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"M"}},{"jsonrpc":"2.0","id":2,"error":{"code":-32000,"message":"M"}}])"},
        {R"([{"method":"n"}])", ""},
        {"[1]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BridgeError(c.line, "M"), c.reply) << c.line;
    // A line that isn't JSON gets the parse error the game would give, for no id.
    for (const char* line : {"not json", "{\"id\":1", "[{\"id\":2},"}) {
        EXPECT_EQ(BridgeError(line, "M").rfind(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: )", 0), 0u)
            << line;
    }
}

// Runs the bridge over the input with the helpers given and returns what it wrote. The input
// is written on a thread of its own, as a client writes it: it may be more than a pipe holds.
std::string RunBridge(const std::string& input, BridgeIo io) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < input.size();) {
            const ssize_t wrote = write(fds[1], input.data() + sent, input.size() - sent);
            if (wrote <= 0) break;
            sent += std::size_t(wrote);
        }
        close(fds[1]);
    });
    std::FILE* out = std::tmpfile();
    io.input = fds[0];
    io.output = out;
    EXPECT_EQ(RunStdioBridge(io), 0);
    writer.join();
    close(fds[0]);
    std::string written(std::size_t(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(written.data(), 1, written.size(), out), written.size());
    std::fclose(out);
    return written;
}

struct FakeGame {
    int status = 200;
    std::vector<std::string> bodies, tokens;
    int starts = 0, sleeps = 0;
    bool running = true;
    bool startsWhenAsked = true;
    std::string token = std::string(48, 'a');
    int access = 2;
    std::string settingsProblem;

    BridgeIo Io() {
        BridgeIo io;
        io.loadSettings = [this](Settings& s) {
            s.aiAccess = access;
            s.aiPort = 8661;
            s.aiToken = token;
            return settingsProblem;
        };
        io.post = [this](std::uint16_t port, const std::string& t, std::string_view body, std::string& reply) {
            EXPECT_EQ(port, 8661);
            if (!running) return 0;
            bodies.emplace_back(body);
            tokens.push_back(t);
            reply = status == 200 ? "{\"echo\":" + std::string(body) + "}" : "";
            return status;
        };
        io.startGame = [this] {
            ++starts;
            return startsWhenAsked;
        };
        io.sleep = [this](int ms) {
            EXPECT_EQ(ms, 500);
            if (++sleeps == 3) running = true;  // the game listens after a while
        };
        return io;
    }
};

TEST(StdioBridge, LinesAndAnswers) {
    qz::RegisterGame();
    FakeGame game;
    EXPECT_EQ(RunBridge("{\"id\":1}\r\n\n  \t\n{\"id\":2}\nnot json\n{\"id\":3}", game.Io()),
              "{\"echo\":{\"id\":1}}\n{\"echo\":{\"id\":2}}\n{\"echo\":not json}\n{\"echo\":{\"id\":3}}\n");
    // The CR is gone, blank lines are skipped, and a last line without its line feed is sent too.
    EXPECT_EQ(game.bodies, (std::vector<std::string>{"{\"id\":1}", "{\"id\":2}", "not json", "{\"id\":3}"}));
    game.bodies.clear();
    EXPECT_EQ(RunBridge("{\"id\":4}\r", game.Io()), "{\"echo\":{\"id\":4}}\n");
    EXPECT_EQ(RunBridge("\n  ", game.Io()), "");
    EXPECT_EQ(game.bodies, (std::vector<std::string>{"{\"id\":4}"}));
}

// A line longer than the listener takes is answered with the game's 413 sentence, for no id,
// and none of it is sent or kept (the text after it on its line included); the lines after
// it are answered as usual. A last line over the cap without a line feed is answered the same.
TEST(StdioBridge, ALineOverTheBodyCapIsRefusedAsTheGameWould) {
    qz::RegisterGame();
    const std::string tooLarge =
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"The message is too large for Orbalune."}})" "\n";
    FakeGame game;
    const std::string over = std::string(kMaxBody + 1, 'a');
    EXPECT_EQ(RunBridge(over + "{\"id\":5}\n{\"id\":6}\n" + over, game.Io()), tooLarge + "{\"echo\":{\"id\":6}}\n" + tooLarge);
    EXPECT_EQ(game.bodies, (std::vector<std::string>{"{\"id\":6}"}));
}

// A settings file that is there but can't be read (a named pipe) is named with the reason,
// rather than taken for access turned off.
TEST(StdioBridge, AnUnreadableSettingsFileIsNamed) {
    qz::RegisterGame();
    FakeGame game;
    game.settingsProblem = "settings.ini can't be read: it isn't a plain file";
    EXPECT_EQ(RunBridge("{\"id\":7,\"method\":\"ping\"}\n", game.Io()),
              R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"settings.ini can't be read: it isn't a plain file. )"
              R"(The player can look at it in Orbalune's user folder."}})" "\n");
    EXPECT_TRUE(game.bodies.empty());
}

// Every request the game doesn't answer gets an error line with the reason; notifications
// get nothing. Only a port nobody listens on starts the game.
TEST(StdioBridge, StatusesOtherThan200) {
    qz::RegisterGame();
    struct Case {
        int status;
        const char* message;  // null: nothing is written
    };
    const Case cases[] = {
        {401, "The game refused the token. If the player made a new one, try again."},
        {202, nullptr},
        {404, "Orbalune turned the message away (HTTP 404)."},
        {405, "Orbalune turned the message away (HTTP 405)."},
        {400, "Orbalune turned the message away (HTTP 400)."},
        {413, "The message is too large for Orbalune."},
        {421, "Orbalune turned the message away (HTTP 421)."},
        {403, "Orbalune turned the message away (HTTP 403)."},
        {503, "Orbalune is busy: too many AI connections are open. Try again shortly."},
        {504, "Orbalune didn't answer in time. Try again."},
        {kNoAnswer, "Orbalune closed the connection without answering. Try again."},
    };
    for (const Case& c : cases) {
        FakeGame game;
        game.status = c.status;
        const std::string expected =
            c.message ? R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":")" + std::string(c.message) + "\"}}\n" : "";
        EXPECT_EQ(RunBridge("{\"id\":1,\"method\":\"ping\"}\n{\"method\":\"n\"}\n", game.Io()), expected) << c.status;
        EXPECT_EQ(game.starts, 0) << c.status;
    }
}

// A listener that takes the connection and closes it at once, as a full one does.
TEST(StdioBridge, PostToGameThatHangsUp) {
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 1), 0);
    ASSERT_EQ(getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::thread hangUp([&] {
        const int s = accept(listening, nullptr, nullptr);
        if (s >= 0) close(s);
    });
    std::string reply;
    EXPECT_EQ(PostToGame(ntohs(address.sin_port), "t", "{}", reply), kNoAnswer);
    hangUp.join();
    close(listening);
}

TEST(StdioBridge, AccessOffAnswersRequestsOnly) {
    qz::RegisterGame();
    const std::string off =
        R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"Orbalune's AI access is off. The player can turn it on in Game > AI access."}})" "\n";
    FakeGame game;
    game.access = 0;
    EXPECT_EQ(RunBridge("{\"method\":\"n\"}\n{\"id\":7,\"method\":\"ping\"}\n", game.Io()), off);
    game.access = 1;
    game.token.clear();
    EXPECT_EQ(RunBridge("{\"id\":7,\"method\":\"ping\"}\n", game.Io()), off);
    // A line that isn't JSON is answered with the parse error, not passed over in silence.
    EXPECT_EQ(RunBridge("not json\n", game.Io()).rfind(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)", 0), 0u);
    EXPECT_TRUE(game.bodies.empty());
}

TEST(StdioBridge, StartsTheGameOnceAndWaitsForIt) {
    qz::RegisterGame();
    FakeGame game;
    game.running = false;
    EXPECT_EQ(RunBridge("{\"id\":1}\n", game.Io()), "{\"echo\":{\"id\":1}}\n");
    EXPECT_EQ(game.starts, 1);
    EXPECT_EQ(game.sleeps, 3);

    // A game that never listens: 60 tries 500 ms apart, then the error; the next line
    // finds no game and answers at once, without starting it again.
    FakeGame gone;
    gone.running = false;
    BridgeIo io = gone.Io();
    io.sleep = [&](int) { ++gone.sleeps; };
    const std::string notRunning =
        R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"Orbalune isn't running (or not listening on port 8661). Start it and try again."}})" "\n";
    EXPECT_EQ(RunBridge("{\"id\":1}\n{\"id\":1}\n", io), notRunning + notRunning);
    EXPECT_EQ(gone.starts, 1);
    EXPECT_EQ(gone.sleeps, 60);

    // A start that failed is tried again by the next line.
    FakeGame failing;
    failing.running = false;
    failing.startsWhenAsked = false;
    io = failing.Io();
    io.sleep = [](int) {};
    RunBridge("{\"id\":1}\n{\"id\":2}\n", io);
    EXPECT_EQ(failing.starts, 2);
}

TEST(StdioBridge, SettingsAreReadForEveryLine) {
    FakeGame game;
    BridgeIo io = game.Io();
    int line = 0;
    io.loadSettings = [&](Settings& s) {
        s.aiAccess = 1;
        s.aiPort = 8661;
        s.aiToken = std::string(48, ++line == 1 ? 'a' : 'b');
        return std::string();
    };
    RunBridge("{\"id\":1}\n{\"id\":2}\n", io);
    EXPECT_EQ(game.tokens, (std::vector<std::string>{std::string(48, 'a'), std::string(48, 'b')}));
}

// The bridge against a real listener and server, over loopback.
TEST(StdioBridge, EndToEnd) {
    qz::RegisterGame();
    testing::TestCommands commands;
    Server server(commands.registry);
    HttpServer listener;
    testing::MainThread main(listener, server);
    std::string error;
    const std::string token(48, 'e');
    ASSERT_TRUE(listener.Start(0, token, main.Wake(), error)) << error;
    main.Run();

    BridgeIo io;
    io.loadSettings = [&](Settings& s) {
        s.aiAccess = 1;
        s.aiPort = listener.Port();
        s.aiToken = token;
        return std::string();
    };
    io.startGame = [] {
        ADD_FAILURE() << "the game is running";
        return false;
    };
    io.sleep = [](int) {};
    const std::string out = RunBridge(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-11-25\",\"clientInfo\":{\"name\":\"bridge test\"}}}\n"
        "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"game_move\",\"arguments\":{\"steps\":5}}}\n"
        "{oops\n",
        io);
    std::vector<json::Value> replies;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        replies.emplace_back();
        ASSERT_TRUE(json::Parse(out.substr(start, end - start), replies.back()).ok) << out;
    }
    ASSERT_EQ(replies.size(), 3u) << out;
    EXPECT_EQ(replies[0]["result"]["serverInfo"]["name"].AsString(), "rudarera");
    EXPECT_EQ(replies[1]["result"]["content"][0]["text"].AsString(), "moved 5");
    EXPECT_EQ(replies[2]["error"]["code"].AsNumber(), -32700);
    main.Halt();
    EXPECT_EQ(server.clientName, "bridge test");
}

TEST(StdioBridge, PostToGameWithNoGame) {
    HttpServer probe;
    std::string error, reply = "stale";
    ASSERT_TRUE(probe.Start(0, "t", nullptr, error));
    const std::uint16_t port = probe.Port();
    probe.Stop();
    EXPECT_EQ(PostToGame(port, "t", "{}", reply), 0);
    EXPECT_EQ(reply, "");
}

}  // namespace
}  // namespace vesk::mcp
