#pragma once
// The loopback HTTP/1.1 endpoint through which MCP clients on this computer reach the game:
// one listening socket on 127.0.0.1, an accept thread and one thread per connection. A
// connection thread reads a request, checks it (path, Host, Origin, token, method), queues
// the body for the main thread, wakes it, and waits for the answer. The listener never
// looks into the JSON: the main-thread pump takes the bodies and stores the replies.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/ai/http_request.h"
#include "engine/ai/request_queue.h"

namespace vesk::mcp {

class HttpServer : public RequestQueue {
public:
    // Wakes the main thread so that it serves a queued request at once; called from a
    // connection thread, never under the listener's lock.
    using Wake = std::function<void()>;

    // Bounds on what clients may hold. Set them before Start.
    struct Limits {
        int connections = 32;         // open connections at once; more are answered 503 (Retry-After: 1) and closed
        int idleSeconds = 120;        // a connection that starts no request for this long is closed
        int requestSeconds = 30;      // a request's head and body must arrive within this, from its first byte
        int untrusted = 8;            // connections at once that have not shown the token yet
        double answerSeconds = 120;   // how long a request waits for the main thread before 504
    };

    HttpServer() = default;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer() override;

    // Listens on 127.0.0.1 at the port (0 picks a free one: see Port). Stops a running
    // listener first. On failure the listener stays stopped and error says why.
    bool Start(std::uint16_t port, std::string token, Wake wake, std::string& error);
    // Ends every connection and the accept thread; waits for them. Main thread only.
    void Stop();

    bool Running() const { return running_; }
    std::uint16_t Port() const { return port_; }
    // Requests refused by the Host, Origin, token and method checks, over every run.
    int Refused() const { return refused_; }

    // For the main thread's pump: the oldest queued request whose client still waits for its
    // answer, when there is one (a request whose client has gone is dropped unanswered).
    bool TakeRequest(std::uint64_t& id, std::string& body) override;
    // Whether the request's client still waits for its answer: not timed out (504), its
    // connection not closed, the listener not stopped.
    bool StillWaiting(std::uint64_t id) override;
    // Stores the reply for the request and wakes its connection. A reply for a request
    // whose connection has given up is dropped.
    void StoreAnswer(std::uint64_t id, std::string reply) override;
    std::size_t QueuedCount();

    Limits limits;

private:
    struct Connection {
        std::thread thread;
        int socket = -1;
        bool done = false;
        bool trusted = false;  // a request on it has shown the token
        bool evicted = false;  // shut to make room for a newer connection
        bool spoken = false;   // the client has sent bytes on it
    };

    void AcceptLoop();
    void ServeConnection(Connection* connection);
    // False when the connection is to be closed after this request.
    bool Answer(Connection* connection, const HttpRequest& request);
    // Makes room for a new connection (the lock held): false when the table is full of
    // connections that have shown the token. Otherwise, when the table or the untrusted share
    // is full, a connection that has not shown it is shut: the oldest of those whose client
    // has said nothing yet, or else the oldest. So clients trickling bytes without a token,
    // or holding connections open saying nothing, can never lock out the ones that have it,
    // which send their request as they connect.
    bool MakeRoom();
    // Whether the connection was shut to make room (it is then answered 503).
    bool Evicted(Connection* connection);
    // Closes the connection (waiting a moment for what the client still sends) and marks it done.
    void EndConnection(Connection* connection);
    // Waits (the lock held) until the id is answered, the listener stops or the client closes
    // the connection (gone is then set); whether the answer came.
    bool WaitForAnswer(std::unique_lock<std::mutex>& lock, int socket, std::uint64_t id, double seconds, bool& gone);
    bool TokenMatches(const std::string& authorization) const;

    std::atomic<int> refused_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::uint16_t port_ = 0;
    std::string token_;
    Wake wake_;
    int listener_ = -1;
    std::thread acceptThread_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<std::pair<std::uint64_t, std::string>> queue_;
    std::map<std::uint64_t, std::string> answers_;
    std::set<std::uint64_t> waiting_;  // requests whose connection still waits for the answer
    std::uint64_t nextId_ = 0;
    std::list<Connection> connections_;
};

// A new access token: 24 random bytes from the system's generator as 48 lower-case
// hexadecimal digits. False when the generator fails.
bool MakeToken(std::string& token);

// Sends a response: its head (see ResponseHead) and the body, in pieces of at most 1 MiB.
// False when a send fails.
bool SendHttpResponse(int socket, int status, std::string_view reason, std::string_view body = {},
                      std::string_view extraHeaders = {});

// Whether two texts are equal, taking the same time wherever they first differ.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace vesk::mcp
