#pragma once
// Test helpers for the loopback listener: a raw HTTP client on 127.0.0.1 and a stand-in for
// the game's main thread that pumps queued requests whenever the listener wakes it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ai/ai_access.h"
#include "engine/ai/http_request.h"
#include "engine/ai/socket_io.h"
#include "engine/foundation/tests/wait_until.h"

namespace vesk::mcp::testing {

struct Response {
    int status = 0;
    HttpRequest head;  // the status line and headers, read as a request head is
    std::string body;
};

class RawClient {
public:
    explicit RawClient(std::uint16_t port) : socket_(ConnectLoopback(port)) { SetTimeouts(socket_, 20, 20); }
    ~RawClient() { CloseSocket(socket_); }
    bool Connected() const { return socket_ >= 0; }
    bool Send(const std::string& bytes) { return SendAll(socket_, bytes); }

    // Reads one whole response; false when the connection ended first.
    bool Read(Response& out) {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!ReceiveSome(socket_, buffer_, 16384)) return false;
        }
        ParseHead(std::string_view(buffer_).substr(0, end), out.head);
        out.status = std::atoi(out.head.target.c_str());
        buffer_.erase(0, end + 4);
        const std::size_t length = std::strtoull(out.head.Header("content-length").c_str(), nullptr, 10);
        while (buffer_.size() < length) {
            if (!ReceiveSome(socket_, buffer_, 16384)) return false;
        }
        out.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return true;
    }

    Response Exchange(const std::string& request) {
        Response r;
        if (Send(request)) Read(r);
        return r;
    }

    // Whether the listener has closed the connection (nothing more arrives).
    bool Closed() { return !ReceiveSome(socket_, buffer_, 1); }

private:
    int socket_;
    std::string buffer_;
};

// A request to the listener with the usual headers; extra lines end in CR LF.
inline std::string Post(const std::string& token, const std::string& body, const std::string& extra = "") {
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Pumps the listener's queue on a thread of its own, as the game's frame would.
class MainThread {
public:
    MainThread(HttpServer& listener, Server& server) : listener_(listener), server_(server) {}
    ~MainThread() { Halt(); }

    HttpServer::Wake Wake() {
        return [this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            wake_.notify_all();
        };
    }

    void Run() {
        thread_ = std::thread([this] {
            while (!done_) {
                pump_.Run(listener_, server_);
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return woken_ || done_; });
                woken_ = false;
            }
        });
    }

    void Halt() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    HttpServer& listener_;
    Server& server_;
    CallPump pump_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    std::atomic<bool> done_{false};
};

// Waits, for a bounded time, until the condition holds.
template <typename Condition>
bool Eventually(Condition condition) {
    return vesk::testing::WaitUntil(condition);
}

}  // namespace vesk::mcp::testing
