// The assistant's requests through the real web client, against a one-shot server on the
// loopback interface (plain http is allowed to this computer in tests only).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "engine/ai/socket_io.h"
#include "engine/ai/tests/assistant_fixture.h"

namespace vesk::app::testing {
namespace {

// Accepts one connection, reads one request, waits until told and sends one reply.
class OneShotServer {
public:
    explicit OneShotServer(std::string reply) : reply_(std::move(reply)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        Release();
        thread_.join();
        close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/messages"; }
    // Lets the reply go out.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    // The request as it arrived, once it has.
    std::string Request() {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::seconds(20), [this] { return received_; });
        return request_;
    }

private:
    void Serve() {
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        mcp::SetTimeouts(connection, 20, 20);
        std::string in;
        std::size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos && mcp::ReceiveSome(connection, in, 65536)) {
        }
        const std::size_t at = in.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::strtoull(in.c_str() + at + 16, nullptr, 10);
        while (end != std::string::npos && in.size() < end + 4 + length && mcp::ReceiveSome(connection, in, 65536)) {
        }
        std::unique_lock<std::mutex> lock(mutex_);
        request_ = in;
        received_ = true;
        wake_.notify_all();
        wake_.wait(lock, [this] { return released_; });
        mcp::SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply_.size()) +
                                "\r\nConnection: close\r\n\r\n" + reply_);
        mcp::CloseSocket(connection);
    }

    std::string reply_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool received_ = false;
    bool released_ = false;
    std::string request_;
};

class AssistantHttpTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        window.launch = nullptr;  // real detached worker threads
        window.allowLocalHttp = true;
    }
};

// Frames until the reply has been handled.
void WaitForReply(AssistantWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window.InFlight() && std::chrono::steady_clock::now() < deadline) {
        window.HandleReply();
        std::this_thread::yield();
    }
}

TEST_F(AssistantHttpTest, ARoundTripThroughTheWebClient) {
    OneShotServer server(ReplyBody({"Hello from the fake provider."}, {}, "end_turn", 12, 7));
    window.endpoint = server.Url();
    window.Ask("Say hello");
    const std::string request = server.Request();
    EXPECT_NE(request.find("POST /v1/messages HTTP/1.1\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("x-api-key: sk-ant-secret-key-0123456789\r\n"), std::string::npos);
    EXPECT_NE(request.find("anthropic-version: 2023-06-01\r\n"), std::string::npos);
    EXPECT_NE(request.find("content-type: application/json\r\n"), std::string::npos);
    EXPECT_NE(request.find(R"("messages":[{"role":"user","content":[{"type":"text","text":"Say hello"}]}])"), std::string::npos);
    server.Release();
    WaitForReply(window);
    EXPECT_EQ(window.entries.back().text, "Hello from the fake provider.");
    EXPECT_EQ(window.tokensIn, 12);
    EXPECT_EQ(window.tokensOut, 7);
}

TEST_F(AssistantHttpTest, PlainHttpElsewhereIsRefused) {
    window.endpoint = "http://example.com/v1/messages";
    window.Ask("hi");
    WaitForReply(window);
    EXPECT_EQ(window.entries.back().text, "Couldn't reach Claude: only https addresses are allowed");
    EXPECT_TRUE(window.failed);
}

TEST_F(AssistantHttpTest, ARequestMayOutliveItsWindow) {
    OneShotServer server(ReplyBody({"Too late."}));
    std::weak_ptr<AssistantWindow::Call> shared;
    {
        AssistantWindow doomed;
        doomed.keys = &keys;
        doomed.allowLocalHttp = true;
        doomed.endpoint = server.Url();
        doomed.Init({}, settings, commands.registry, this->server, {});
        doomed.Ask("Are you there?");
        shared = doomed.call;
        server.Request();
    }
    // The window is gone; the worker finishes on its own and frees the shared record.
    server.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shared.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(shared.expired());
}

}  // namespace
}  // namespace vesk::app::testing
