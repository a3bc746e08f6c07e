#include "engine/ai/http_server.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/ai/ai_access.h"
#include "engine/ai/tests/loopback.h"
#include "engine/ai/tests/test_commands.h"

namespace vesk::mcp {
namespace {

using testing::Eventually;
using testing::Post;
using testing::RawClient;
using testing::Response;

const std::string kToken(48, 'a');
const std::string kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const std::string kPong = R"({"jsonrpc":"2.0","id":1,"result":{}})";

class Listener : public ::testing::Test {
protected:
    testing::TestCommands commands;
    Server server{commands.registry};
    HttpServer listener;
    testing::MainThread main{listener, server};

    void Start(bool pump = true) {
        std::string error;
        ASSERT_TRUE(listener.Start(0, kToken, main.Wake(), error)) << error;
        ASSERT_NE(listener.Port(), 0);
        if (pump) main.Run();
    }
};

// Every check in order, each on a fresh connection, then a ping on the same connection to
// see whether it was kept.
TEST_F(Listener, ChecksOfARequest) {
    Start();
    struct Case {
        std::string request;
        int status;
        const char* extraHeader;  // "name: value" the answer must carry, or ""
        bool refused;
        bool kept;
    };
    const std::string body = kPing;
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // A request whose Content-Length lines are given.
    const auto lengths = [&](const std::string& lines) {
        return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kToken + "\r\n" + lines + "\r\n" + body;
    };
    const std::string size = std::to_string(body.size());
    const Case cases[] = {
        {Post(kToken, body), 200, "", false, true},
        {"POST /mcp?x=1 HTTP/1.1\r\nHost: localhost:9\r\nAuthorization: Bearer " + kToken + "\r\n" + length, 200, "", false, true},
        {"POST /MCP HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length, 404, "", false, true},
        {"POST /mcp/ HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length, 404, "", false, true},
        {"POST /nope HTTP/1.1\r\nConnection: close\r\n" + length, 404, "", false, false},
        {"POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + kToken + "\r\n" + length, 421, "", true, false},
        {"POST /mcp HTTP/1.1\r\nHost: 127.0.0.2\r\nAuthorization: Bearer " + kToken + "\r\n" + length, 421, "", true, false},
        {"POST /mcp HTTP/1.1\r\nHost: [::1]:8661\r\nAuthorization: Bearer " + kToken + "\r\n" + length, 200, "", false, true},
        {Post(kToken, body, "Origin: http://localhost:5173\r\n"), 200, "", false, true},
        {Post(kToken, body, "Origin: null\r\n"), 200, "", false, true},
        {Post(kToken, body, "Origin: http://localhost.evil.com\r\n"), 403, "", true, false},
        {Post("", body), 401, "www-authenticate: Bearer", true, false},
        {Post(kToken + "b", body), 401, "www-authenticate: Bearer", true, false},
        {"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: bearer " + kToken + "\r\n" + length, 401,
         "www-authenticate: Bearer", true, false},
        {"GET /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kToken + "\r\n\r\n", 405, "allow: POST", true, true},
        {"post /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kToken + "\r\n" + length, 405, "allow: POST",
         true, true},
        {Post(kToken, R"({"method":"notifications/initialized"})"), 202, "", false, true},
        {Post(kToken, body, "Connection: close\r\n"), 200, "", false, false},
        // A protocol version the server doesn't speak is a bad request; a missing one is the oldest.
        {Post(kToken, body, "MCP-Protocol-Version: 1999-01-01\r\n"), 400, "", false, true},
        {Post(kToken, body, "MCP-Protocol-Version: garbage\r\n"), 400, "", false, true},
        {Post(kToken, body, "MCP-Protocol-Version: \r\n"), 400, "", false, true},
        {Post(kToken, body, "MCP-Protocol-Version: 2025-03-26\r\n"), 200, "", false, true},
        {Post(kToken, body, "MCP-Protocol-Version: 2025-11-25\r\n"), 200, "", false, true},
        // One length, however often it is given; two different ones, or one that isn't a
        // number of bytes, leave the body's end unknown.
        {lengths("Content-Length: " + size + "\r\nContent-Length: " + size + "\r\n"), 200, "", false, true},
        {lengths("Content-Length: " + size + ", " + size + "\r\n"), 200, "", false, true},
        {lengths("Content-Length: 5\r\nContent-Length: " + size + "\r\n"), 400, "", false, false},
        {lengths("Content-Length: " + size + "\r\nContent-Length: 5\r\n"), 400, "", false, false},
        {lengths("Content-Length: " + size + ", 5\r\n"), 400, "", false, false},
        {lengths("Content-Length: -5\r\n"), 400, "", false, false},
        {lengths("Content-Length: -0\r\n"), 400, "", false, false},
        {lengths("Content-Length: +" + size + "\r\n"), 400, "", false, false},
        {lengths("Content-Length: " + size + "x\r\n"), 400, "", false, false},
        {lengths("Content-Length: \r\n"), 400, "", false, false},
    };
    for (const Case& c : cases) {
        const int refusedBefore = listener.Refused();
        RawClient client(listener.Port());
        ASSERT_TRUE(client.Connected());
        const Response r = client.Exchange(c.request);
        const std::string what = c.request.substr(0, 60);
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.head.Header("cache-control"), "no-store") << what;
        EXPECT_EQ(r.head.Header("content-type"), r.body.empty() ? "text/plain" : "application/json") << what;
        if (c.status == 200) {
            EXPECT_EQ(r.body, kPong) << what;
        }
        if (c.status != 200) {
            EXPECT_EQ(r.body, "") << what;
        }
        if (*c.extraHeader) {
            const std::string header = c.extraHeader;
            const std::size_t colon = header.find(':');
            EXPECT_EQ(r.head.Header(header.substr(0, colon)), header.substr(colon + 2)) << what;
        }
        EXPECT_EQ(listener.Refused() - refusedBefore, c.refused ? 1 : 0) << what;
        if (c.kept) {
            EXPECT_EQ(client.Exchange(Post(kToken, kPing)).body, kPong) << what;
        } else {
            EXPECT_TRUE(client.Closed()) << what;
        }
    }
}

TEST_F(Listener, RequestsOnOneConnectionAreAnsweredInOrder) {
    Start();
    RawClient client(listener.Port());
    std::string both;
    for (int id = 1; id <= 3; ++id) both += Post(kToken, R"({"id":)" + std::to_string(id) + R"(,"method":"ping"})");
    ASSERT_TRUE(client.Send(both));
    for (int id = 1; id <= 3; ++id) {
        Response r;
        ASSERT_TRUE(client.Read(r));
        EXPECT_EQ(r.body, R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{}})");
    }
    // A chunked body too.
    const Response chunked = client.Exchange(
        "POST /mcp HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\nAuthorization: Bearer " + kToken +
        "\r\n\r\n5\r\n{\"id\"\r\n13\r\n:1,\"method\":\"ping\"}\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.body, kPong);
}

TEST_F(Listener, BodySizeLimit) {
    Start();
    // Exactly the limit is read and answered.
    std::string body = kPing;
    body.insert(0, kMaxBody - body.size(), ' ');
    RawClient client(listener.Port());
    EXPECT_EQ(client.Exchange(Post(kToken, body)).body, kPong);
    // One byte more is refused before it is sent, and the connection is closed.
    RawClient over(listener.Port());
    const Response r = over.Exchange("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: 16777217\r\n\r\n");
    EXPECT_EQ(r.status, 413);
    EXPECT_TRUE(over.Closed());
}

TEST_F(Listener, AHeadThatNeverEndsOrAPeerThatSaysNothingIsClosed) {
    listener.limits.idleSeconds = 1;
    Start();
    RawClient flood(listener.Port());
    flood.Send("POST /mcp HTTP/1.1\r\nX: " + std::string(kMaxHead + 10, 'x'));
    EXPECT_TRUE(flood.Closed());
    RawClient silent(listener.Port());
    EXPECT_TRUE(silent.Closed());
}

// A client that sends its head a byte at a time cannot keep its connection past the
// request's deadline, though every byte comes well within the idle time.
TEST_F(Listener, ARequestTricklingInIsCutAtItsDeadline) {
    listener.limits.idleSeconds = 60;
    listener.limits.requestSeconds = 1;
    Start();
    RawClient slow(listener.Port());
    ASSERT_TRUE(slow.Send("POST /mcp HTTP/1.1\r\nX: "));
    int sent = 0;
    while (sent < 100 && slow.Send("x")) {
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(sent, 100);
    // The deadline is the request's, not the connection's: the next one gets its own.
    RawClient steady(listener.Port());
    EXPECT_EQ(steady.Exchange(Post(kToken, kPing)).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(steady.Exchange(Post(kToken, kPing)).status, 200);
}

// A request not whole by its deadline is told why its connection closes: 408.
TEST_F(Listener, ARequestNotWholeInTimeIs408) {
    listener.limits.requestSeconds = 1;
    Start();
    RawClient slow(listener.Port());
    ASSERT_TRUE(slow.Send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    Response r;
    ASSERT_TRUE(slow.Read(r));
    EXPECT_EQ(r.status, 408);
    EXPECT_TRUE(slow.Closed());
}

// Connections held open saying nothing are let go before any that has sent bytes: a flood of
// them can't push out a client that is sending its request.
TEST_F(Listener, SilentConnectionsCannotPushOutAClientSendingItsRequest) {
    listener.limits.connections = 4;
    listener.limits.untrusted = 2;
    Start();
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 2; ++i) silent.push_back(std::make_unique<RawClient>(listener.Port()));
    RawClient player(listener.Port());
    ASSERT_TRUE(player.Send("POST /mcp HTTP/1.1\r\n"));
    for (int i = 0; i < 6; ++i) silent.push_back(std::make_unique<RawClient>(listener.Port()));
    const std::string rest = Post(kToken, kPing).substr(std::string("POST /mcp HTTP/1.1\r\n").size());
    ASSERT_TRUE(player.Send(rest));
    Response r;
    ASSERT_TRUE(player.Read(r));
    EXPECT_EQ(r.status, 200);
}

// Connections that never show the token are let go, oldest first, to make room; the ones
// that have shown it keep their places.
TEST_F(Listener, ClientsWithoutTheTokenCannotLockOutOnesWithIt) {
    listener.limits.connections = 4;
    listener.limits.untrusted = 2;
    Start();
    std::vector<std::unique_ptr<RawClient>> hogs;
    const auto hog = [&] {
        hogs.push_back(std::make_unique<RawClient>(listener.Port()));
        ASSERT_TRUE(hogs.back()->Send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    };
    for (int i = 0; i < 6; ++i) hog();
    RawClient player(listener.Port());
    EXPECT_EQ(player.Exchange(Post(kToken, kPing)).status, 200);
    // The one let go is told to come back rather than just cut off.
    Response let;
    ASSERT_TRUE(hogs.front()->Read(let));
    EXPECT_EQ(let.status, 503);
    EXPECT_EQ(let.head.Header("retry-after"), "1");
    EXPECT_TRUE(hogs.front()->Closed());
    for (int i = 0; i < 6; ++i) hog();
    EXPECT_EQ(player.Exchange(Post(kToken, kPing)).status, 200);

    // A table full of clients with the token turns the next one away.
    std::vector<std::unique_ptr<RawClient>> trusted;
    for (int i = 0; i < 3; ++i) {
        trusted.push_back(std::make_unique<RawClient>(listener.Port()));
        EXPECT_EQ(trusted.back()->Exchange(Post(kToken, kPing)).status, 200);
    }
    RawClient late(listener.Port());
    Response r;
    ASSERT_TRUE(late.Read(r));
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.head.Header("retry-after"), "1");
    EXPECT_EQ(player.Exchange(Post(kToken, kPing)).status, 200);
}

TEST_F(Listener, NoAnswerInTimeIs504) {
    listener.limits.answerSeconds = 0.05;
    Start(false);  // nobody pumps
    RawClient client(listener.Port());
    EXPECT_EQ(client.Exchange(Post(kToken, kPing)).status, 504);
    EXPECT_TRUE(client.Closed());
    // Nobody waits for its answer any more: the request is dropped rather than run.
    std::uint64_t id = 0;
    std::string body;
    EXPECT_FALSE(listener.TakeRequest(id, body));
    EXPECT_EQ(listener.QueuedCount(), 0u);
}

TEST_F(Listener, StopEndsAWaitingRequest) {
    Start(false);
    RawClient client(listener.Port());
    ASSERT_TRUE(client.Send(Post(kToken, kPing)));
    ASSERT_TRUE(Eventually([&] { return listener.QueuedCount() == 1; }));
    listener.Stop();
    EXPECT_FALSE(listener.Running());
    Response r;
    if (client.Read(r)) {
        EXPECT_EQ(r.status, 504);
    }
    EXPECT_TRUE(client.Closed());
    EXPECT_EQ(listener.QueuedCount(), 0u);
}

TEST_F(Listener, ConnectionsBeyondTheLimitAreTurnedAway) {
    listener.limits.connections = 2;
    Start();
    RawClient a(listener.Port()), b(listener.Port());
    EXPECT_EQ(a.Exchange(Post(kToken, kPing)).status, 200);
    EXPECT_EQ(b.Exchange(Post(kToken, kPing)).status, 200);
    RawClient c(listener.Port());
    Response r;
    ASSERT_TRUE(c.Read(r));
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.head.Header("retry-after"), "1");
    EXPECT_TRUE(c.Closed());
    // A connection that ends makes room again.
    a.Send(Post(kToken, kPing, "Connection: close\r\n"));
    ASSERT_TRUE(a.Read(r));
    ASSERT_TRUE(a.Closed());
    EXPECT_TRUE(Eventually([&] {
        RawClient d(listener.Port());
        return d.Exchange(Post(kToken, kPing)).status == 200;
    }));
}

// A burst of clients with the token, each sending its request at once: every one hears
// an answer, the ping's or a 503 that says when to come back, and none is cut off mute.
TEST_F(Listener, EveryConnectionOfABurstIsAnswered) {
    Start();
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<RawClient>(listener.Port()));
        ASSERT_TRUE(clients.back()->Connected()) << i;
        clients.back()->Send(Post(kToken, kPing));
    }
    int answered = 0, turnedAway = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        Response r;
        ASSERT_TRUE(clients[i]->Read(r)) << "connection " << i << " got no status line";
        if (r.status == 503) {
            ++turnedAway;
            EXPECT_EQ(r.head.Header("retry-after"), "1") << i;
        } else {
            ++answered;
            EXPECT_EQ(r.body, kPong) << i;
        }
    }
    EXPECT_EQ(answered + turnedAway, 200);
    EXPECT_GT(answered, 0);
}

TEST_F(Listener, StartFailures) {
    Start(false);
    HttpServer second;
    std::string error;
    EXPECT_FALSE(second.Start(listener.Port(), kToken, nullptr, error));
    EXPECT_EQ(error, "port " + std::to_string(listener.Port()) +
                         " is in use (another copy of the game, or another program). Choose another port.");
    EXPECT_FALSE(second.Running());
    EXPECT_FALSE(second.Start(0, "", nullptr, error));
    EXPECT_FALSE(second.Running());

    // A restart on the same port with a new token refuses the old one.
    const std::uint16_t port = listener.Port();
    ASSERT_TRUE(listener.Start(port, std::string(48, 'b'), nullptr, error)) << error;
    RawClient client(port);
    EXPECT_EQ(client.Exchange(Post(kToken, kPing)).status, 401);
}

TEST_F(Listener, ThePumpAnswers32RequestsAFrame) {
    listener.limits.connections = 64;
    Start(false);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<RawClient>(listener.Port()));
        ASSERT_TRUE(clients.back()->Send(Post(kToken, R"({"method":"notifications/x"})")));
        // One at a time, so that the queue holds them in order.
        ASSERT_TRUE(Eventually([&] { return listener.QueuedCount() == std::size_t(i + 1); }));
    }
    CallPump pump;
    EXPECT_EQ(pump.Run(listener, server), 32u);
    EXPECT_EQ(listener.QueuedCount(), 8u);
    EXPECT_EQ(pump.Run(listener, server), 8u);
    EXPECT_EQ(pump.Run(listener, server), 0u);
    for (auto& client : clients) {
        Response r;
        ASSERT_TRUE(client->Read(r));
        EXPECT_EQ(r.status, 202);
        EXPECT_EQ(r.head.Header("content-length"), "0");
    }
}

// Each message of a batch counts against the frame's budget, and what is left of a batch
// waits for the next frames; requests queued behind it keep their order.
TEST_F(Listener, ABatchIsAnsweredWithinTheBudgetOfCallsAFrame) {
    Start(false);
    std::string batch = "[";
    for (int id = 1; id <= 100; ++id) batch += (id > 1 ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(id) + R"(,"method":"ping"})";
    batch += R"(,{"jsonrpc":"2.0","method":"notifications/x"}])";
    RawClient batcher(listener.Port()), single(listener.Port());
    ASSERT_TRUE(batcher.Send(Post(kToken, batch)));
    ASSERT_TRUE(Eventually([&] { return listener.QueuedCount() == 1; }));
    ASSERT_TRUE(single.Send(Post(kToken, kPing)));
    ASSERT_TRUE(Eventually([&] { return listener.QueuedCount() == 2; }));

    CallPump pump;
    const std::size_t frames[] = {32, 32, 32, 6};
    for (const std::size_t calls : frames) {
        EXPECT_EQ(pump.Run(listener, server), calls);
    }
    EXPECT_FALSE(pump.InBatch());
    EXPECT_EQ(pump.Run(listener, server), 0u);
    Response r;
    ASSERT_TRUE(batcher.Read(r));
    json::Value replies;
    ASSERT_TRUE(json::Parse(r.body, replies).ok);
    ASSERT_EQ(replies.Size(), 100u);
    EXPECT_EQ(replies[99]["id"].AsNumber(), 100);
    ASSERT_TRUE(single.Read(r));
    EXPECT_EQ(r.body, kPong);

    // A batch over the limit is one call: its error, at once.
    batch = "[";
    for (std::size_t i = 0; i <= kMaxBatch; ++i) batch += std::string(i ? "," : "") + kPing;
    ASSERT_TRUE(batcher.Send(Post(kToken, batch + "]")));
    ASSERT_TRUE(Eventually([&] { return listener.QueuedCount() == 1; }));
    EXPECT_EQ(pump.Run(listener, server), 1u);
    ASSERT_TRUE(batcher.Read(r));
    EXPECT_EQ(r.body,
              R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: a batch may hold at most 256 messages"}})");
}

TEST(Token, FortyEightLowerCaseHexDigitsEachTimeNew) {
    std::string a, b;
    ASSERT_TRUE(MakeToken(a));
    ASSERT_TRUE(MakeToken(b));
    EXPECT_EQ(a.size(), 48u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(SameSecret(a, a));
    EXPECT_FALSE(SameSecret(a, b));
    EXPECT_FALSE(SameSecret(a, a.substr(1)));
}

// A tool call whose command answers later: its client gets the reply once the frames have
// run the command's work, and the calls of other clients are answered meanwhile; the calls
// after it in its batch are answered after it, and may start no such work of their own.
const std::string kWait = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"game_wait"}})";
const std::string kWaited =
    R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":"Waited 2 frames."}],"isError":false}})";

class LaterCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // game.wait takes two frames in the running game.
        commands.Add("game.wait", "Wait", 1, false, [this](const cmd::Args&) {
            std::string why;
            switch (commands.registry.HowToRunLong(why)) {
                case cmd::Registry::LongRun::kAtOnce: return cmd::Result::Ok("Waited at once.");
                case cmd::Registry::LongRun::kRefused: return cmd::Result::Error("It can't: " + why + ".");
                case cmd::Registry::LongRun::kOverFrames: break;
            }
            auto frames = std::make_shared<int>(0);
            commands.registry.AnswerLater([frames](bool, cmd::Result& answer) {
                if (++*frames < 2) return false;
                answer = cmd::Result::Ok("Waited 2 frames.");
                return true;
            });
            return cmd::Result::Later("Waiting.");
        });
        commands.registry.stepsLater = true;
        server.afterCall = [this](const CallInfo& info) { heard.push_back(info.line + ": " + info.text); };
        std::string error;
        ASSERT_TRUE(listener.Start(0, kToken, nullptr, error)) << error;
    }

    // Sends the body on its own connection and waits until the listener has queued it.
    std::unique_ptr<RawClient> Send(const std::string& body) {
        auto client = std::make_unique<RawClient>(listener.Port());
        const std::size_t queued = listener.QueuedCount();
        EXPECT_TRUE(client->Send(Post(kToken, body)));
        EXPECT_TRUE(Eventually([&] { return listener.QueuedCount() == queued + 1; }));
        return client;
    }

    testing::TestCommands commands;
    Server server{commands.registry};
    HttpServer listener;
    CallPump pump;
    std::vector<std::string> heard;
};

TEST_F(LaterCalls, TheReplyComesWhenTheWorkIsOverAndOtherClientsAreAnsweredMeanwhile) {
    std::unique_ptr<RawClient> waiter = Send(kWait);
    std::unique_ptr<RawClient> pinger = Send(kPing);
    EXPECT_EQ(pump.Run(listener, server), 2u);
    EXPECT_TRUE(pump.Waiting());
    Response r;
    ASSERT_TRUE(pinger->Read(r));
    EXPECT_EQ(r.body, kPong);
    // The caller's part ended as the work started; the answer is told again when it comes.
    EXPECT_EQ(heard, (std::vector<std::string>{"game.wait: Waiting."}));
    commands.registry.StepLater();
    EXPECT_EQ(pump.Run(listener, server), 0u);
    commands.registry.StepLater();
    EXPECT_EQ(pump.Run(listener, server), 1u);
    EXPECT_FALSE(pump.Waiting());
    EXPECT_EQ(heard, (std::vector<std::string>{"game.wait: Waiting.", "game.wait: Waited 2 frames."}));
    ASSERT_TRUE(waiter->Read(r));
    EXPECT_EQ(r.body, kWaited);
}

// The longest batch of calls that answer later starts one of them; the rest are refused at
// once with the reason, and another client's ping is answered while the one runs.
TEST_F(LaterCalls, ABatchStartsOneWorkThatAnswersLaterAndAPingIsAnsweredMeanwhile) {
    std::string batch = "[";
    for (std::size_t i = 0; i < kMaxBatch; ++i) batch += (i == 0 ? "" : ",") + kWait;
    std::unique_ptr<RawClient> batcher = Send(batch + "]");
    std::unique_ptr<RawClient> pinger = Send(kPing);
    EXPECT_EQ(pump.Run(listener, server), 2u);
    Response r;
    ASSERT_TRUE(pinger->Read(r));
    EXPECT_EQ(r.body, kPong);
    commands.registry.StepLater();
    commands.registry.StepLater();
    for (int frame = 0; frame < 20 && pump.InBatch(); ++frame) pump.Run(listener, server);
    EXPECT_FALSE(pump.InBatch());
    EXPECT_FALSE(commands.registry.AnsweringLater());
    ASSERT_TRUE(batcher->Read(r));
    json::Value replies;
    ASSERT_TRUE(json::Parse(r.body, replies).ok);
    ASSERT_EQ(replies.Size(), kMaxBatch);
    EXPECT_EQ(json::ToText(replies[0]), kWaited);
    const std::string refused = std::string("It can't: ") + kOneLaterABatch + ".";
    for (std::size_t i = 1; i < kMaxBatch; ++i) {
        EXPECT_EQ(replies[i].Find("result").Find("content")[0].Find("text").AsString(), refused) << i;
    }
}

// A client that goes away while its call's work runs (its connection closed, or its wait
// timed out) stops the work: nobody would hear the answer.
TEST_F(LaterCalls, TheWorkOfACallerThatHasGoneIsStopped) {
    struct Case {
        const char* name;
        double answerSeconds;
        bool closes;
    };
    const Case cases[] = {{"closed", 120, true}, {"timed out", 0.2, false}};
    for (const Case& c : cases) {
        heard.clear();
        listener.limits.answerSeconds = c.answerSeconds;
        std::unique_ptr<RawClient> waiter = Send(kWait);
        EXPECT_EQ(pump.Run(listener, server), 1u) << c.name;
        EXPECT_TRUE(pump.Waiting()) << c.name;
        if (c.closes) waiter.reset();
        EXPECT_TRUE(Eventually([&] {
            pump.Run(listener, server);
            return !pump.Waiting();
        })) << c.name;
        EXPECT_FALSE(commands.registry.AnsweringLater()) << c.name;
        EXPECT_EQ(heard, (std::vector<std::string>{"game.wait: Waiting.", "game.wait: Stopped."})) << c.name;
    }
}

TEST_F(LaterCalls, ABatchGoesOnAfterItsWaitingCall) {
    std::unique_ptr<RawClient> batcher = Send("[" + kWait + "," + kPing + "]");
    EXPECT_EQ(pump.Run(listener, server), 1u);
    EXPECT_TRUE(pump.InBatch());
    commands.registry.StepLater();
    commands.registry.StepLater();
    EXPECT_EQ(pump.Run(listener, server), 2u);
    EXPECT_FALSE(pump.InBatch());
    Response r;
    ASSERT_TRUE(batcher->Read(r));
    EXPECT_EQ(r.body, "[" + kWaited + "," + kPong + "]");
}

// The assistant and triggers call tools without a reply to hold back: they hear that the work
// started, and the server waits for nothing.
TEST_F(LaterCalls, CallersWithoutARequestHearThatItStarted) {
    const json::Value result = server.CallToolByName("game_wait", json::Value());
    EXPECT_EQ(json::ToText(result), R"({"content":[{"type":"text","text":"Waiting."}],"isError":false})");
    EXPECT_FALSE(server.Waiting());
    commands.registry.StepLater();
    commands.registry.StepLater();
    EXPECT_FALSE(commands.registry.AnsweringLater());
}

}  // namespace
}  // namespace vesk::mcp
