#include "engine/ai/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/ai/mcp_server.h"
#include "engine/ai/socket_io.h"
#include "engine/foundation/signal_stack.h"

namespace vesk::mcp {
namespace {

constexpr std::size_t kReadPiece = 16384;

// What a connection that is turned away hears: come back in a second.
constexpr const char* kTurnedAway = "Retry-After: 1\r\nConnection: close\r\n";

// Says no more, takes what the client has already sent (for up to the milliseconds given)
// and closes. Closing with unread bytes would reset the connection, and a reset can reach
// the client before it has read the answer, which it would then never see.
void CloseAfterAnswer(int socket, int waitMs) {
    shutdown(socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string ignored;
    for (std::size_t taken = 0; taken < (std::size_t(1) << 20); taken += ignored.size()) {
        ignored.clear();
        if (waitMs > 0 ? !ReceiveBefore(socket, ignored, kReadPiece, deadline)
                       : !ReceiveNow(socket, ignored, kReadPiece)) {
            break;
        }
    }
    close(socket);
}

}  // namespace

bool SendHttpResponse(int socket, int status, std::string_view reason, std::string_view body, std::string_view extraHeaders) {
    return SendAll(socket, ResponseHead(status, reason, body.size(), extraHeaders)) && SendAll(socket, body);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::uint16_t port, std::string token, Wake wake, std::string& error) {
    Stop();
    if (token.empty()) {
        // Without a token every program on the computer could play: never listen so.
        error = "there's no token to check clients against";
        return false;
    }
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        error = "couldn't open a socket";
        return false;
    }
    // Here this lets the port be taken again while old connections linger, yet a port
    // that another socket listens on still can't be bound.
    const int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A long backlog: a burst of connections waits in it for the accept thread rather than
    // being dropped by the system before the listener could answer any of them.
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        error = "port " + std::to_string(port) +
                " is in use (another copy of the game, or another program). Choose another port.";
        return false;
    }
    listener_ = s;
    port_ = ntohs(address.sin_port);
    token_ = std::move(token);
    wake_ = std::move(wake);
    stopping_ = false;
    running_ = true;
    acceptThread_ = std::thread(WithSignalStack([this] { AcceptLoop(); }));
    return true;
}

void HttpServer::Stop() {
    if (!running_) return;
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);  // ends the accept thread's wait
    acceptThread_.join();
    close(listener_);
    listener_ = -1;
    {
        std::lock_guard lock(mutex_);
        for (Connection& c : connections_) {
            if (!c.done) shutdown(c.socket, SHUT_RDWR);
        }
    }
    answered_.notify_all();
    for (Connection& c : connections_) c.thread.join();
    std::lock_guard lock(mutex_);
    connections_.clear();
    queue_.clear();
    answers_.clear();
    waiting_.clear();
    running_ = false;
}

void HttpServer::AcceptLoop() {
    while (!stopping_) {
        const int s = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) {
            if (stopping_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::list<Connection> finished;
        bool full = false;
        {
            std::lock_guard lock(mutex_);
            for (auto it = connections_.begin(); it != connections_.end();) {
                auto next = std::next(it);
                if (it->done) finished.splice(finished.end(), connections_, it);
                it = next;
            }
            full = !MakeRoom();
            if (!full) {
                connections_.emplace_back();
                Connection* c = &connections_.back();
                c->socket = s;
                try {
                    c->thread = std::thread(WithSignalStack([this, c] { ServeConnection(c); }));
                } catch (const std::system_error&) {
                    connections_.pop_back();
                    close(s);
                }
            }
        }
        for (Connection& c : finished) c.thread.join();
        if (full) {
            // The accept thread waits only a moment for the client's request, which a client
            // sends as it connects, so that the answer doesn't cut across its sending.
            SetTimeouts(s, 1, 1);
            std::string request;
            ReceiveBefore(s, request, kReadPiece, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
            SendHttpResponse(s, 503, "Service Unavailable", {}, kTurnedAway);
            CloseAfterAnswer(s, 0);
        }
    }
}

bool HttpServer::MakeRoom() {
    int open = 0, untrusted = 0;
    Connection* oldest = nullptr;
    Connection* oldestSilent = nullptr;
    for (Connection& c : connections_) {
        if (c.done || c.evicted) continue;
        ++open;
        if (c.trusted) continue;
        ++untrusted;
        if (!oldest) oldest = &c;
        // Bytes not read yet count as said: the connection's thread marks them as it wakes.
        if (!oldestSilent && !c.spoken && !BytesWaiting(c.socket)) oldestSilent = &c;
    }
    if (open < limits.connections && untrusted < limits.untrusted) return true;
    if (oldestSilent) oldest = oldestSilent;
    if (!oldest) return false;
    // Its thread sees this within a tenth of a second and answers 503 before it closes. Its
    // socket stays open for reading: the system would answer bytes arriving on a socket shut
    // for reading with a reset, which can overtake the answer.
    oldest->evicted = true;
    return true;
}

bool HttpServer::TokenMatches(const std::string& authorization) const {
    return SameSecret(authorization, "Bearer " + token_);
}

void HttpServer::ServeConnection(Connection* connection) {
    const int s = connection->socket;
    SetTimeouts(s, limits.idleSeconds, limits.idleSeconds);
    std::string buffer;
    RequestReader reader;
    bool keep = true;
    while (keep && !stopping_) {
        // Waiting for a request is bounded by the idle time; once its first byte is here,
        // the whole head and body must arrive within the request time, however they trickle.
        using Clock = std::chrono::steady_clock;
        bool begun = !buffer.empty();
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(begun ? limits.requestSeconds : limits.idleSeconds);
        HttpRequest request;
        RequestReader::Status status;
        while ((status = reader.Next(buffer, request)) == RequestReader::Status::NeedMore) {
            // The wait goes in tenths of a second, so that a connection let go to make room
            // (evicted) is answered at once rather than at its deadline.
            const Clock::time_point slice = std::min(deadline, Clock::now() + std::chrono::milliseconds(100));
            if (stopping_ || Evicted(connection)) {
                status = RequestReader::Status::Close;
                break;
            }
            bool received = WaitReadable(s, slice);
            if (received && !begun) {
                // Marked before the bytes are taken, so that making room never takes it for silent.
                std::lock_guard lock(mutex_);
                connection->spoken = true;
            }
            if (received) received = ReceiveSome(s, buffer, kReadPiece);
            if (!received) {
                // Only the slice ended (the wait counts whole milliseconds, so it may end
                // up to one early): the connection is still there.
                if (slice < deadline && Clock::now() + std::chrono::milliseconds(2) >= slice) continue;
                status = RequestReader::Status::Close;
                break;
            }
            if (!begun) {
                begun = true;
                deadline = Clock::now() + std::chrono::seconds(limits.requestSeconds);
            }
        }
        // A request begun but not whole by its deadline is told why the connection closes.
        if (status == RequestReader::Status::Close && begun && !stopping_ && !Evicted(connection) &&
            Clock::now() + std::chrono::milliseconds(2) >= deadline) {
            SendHttpResponse(s, 408, "Request Timeout", {}, "Connection: close\r\n");
        }
        if (status == RequestReader::Status::TooLarge) SendHttpResponse(s, 413, "Payload Too Large");
        if (status == RequestReader::Status::BadLength) SendHttpResponse(s, 400, "Bad Request");
        if (status == RequestReader::Status::Close && Evicted(connection)) {
            SendHttpResponse(s, 503, "Service Unavailable", {}, kTurnedAway);
        }
        if (status != RequestReader::Status::Ready) break;
        keep = Answer(connection, request);
    }
    EndConnection(connection);
}

bool HttpServer::Answer(Connection* connection, const HttpRequest& request) {
    const int s = connection->socket;
    const bool keep = !request.close;
    if (request.path != "/mcp") return SendHttpResponse(s, 404, "Not Found") && keep;
    const auto& headers = request.headers;
    if (!IsLoopbackHost(request.Header("host"))) {
        ++refused_;
        SendHttpResponse(s, 421, "Misdirected Request");
        return false;
    }
    if (!IsAllowedOrigin(request.Header("origin"), headers.count("origin") > 0)) {
        ++refused_;
        SendHttpResponse(s, 403, "Forbidden");
        return false;
    }
    if (!TokenMatches(request.Header("authorization"))) {
        ++refused_;
        SendHttpResponse(s, 401, "Unauthorized", {}, "WWW-Authenticate: Bearer\r\n");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        connection->trusted = true;
    }
    if (request.method != "POST") {
        ++refused_;
        return SendHttpResponse(s, 405, "Method Not Allowed", {}, "Allow: POST\r\n") && keep;
    }
    // A missing header means the oldest transport version; one we don't speak is refused.
    if (headers.count("mcp-protocol-version") > 0 && !IsSupportedProtocol(request.Header("mcp-protocol-version"))) {
        return SendHttpResponse(s, 400, "Bad Request") && keep;
    }

    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        queue_.emplace_back(id, request.body);
        waiting_.insert(id);
    }
    if (wake_) wake_();

    std::string reply;
    bool answered;
    {
        std::unique_lock lock(mutex_);
        bool gone = false;
        answered = WaitForAnswer(lock, s, id, limits.answerSeconds, gone);
        waiting_.erase(id);
        if (gone) return false;  // nobody to answer: the pump drops the request's work
        if (answered) {
            auto found = answers_.find(id);
            reply = std::move(found->second);
            answers_.erase(found);
        }
    }
    if (!answered) {
        SendHttpResponse(s, 504, "Gateway Timeout");
        return false;
    }
    if (reply.empty()) return SendHttpResponse(s, 202, "Accepted") && keep;
    return SendHttpResponse(s, 200, "OK", reply) && keep;
}

bool HttpServer::Evicted(Connection* connection) {
    std::lock_guard lock(mutex_);
    return connection->evicted && !connection->trusted;
}

void HttpServer::EndConnection(Connection* connection) {
    // Whatever the client still sends is taken for a moment, so that the last answer isn't
    // lost to a reset; a listener that is stopping doesn't wait.
    CloseAfterAnswer(connection->socket, stopping_ ? 0 : 1000);
    std::lock_guard lock(mutex_);
    connection->done = true;
}

bool HttpServer::WaitForAnswer(std::unique_lock<std::mutex>& lock, int socket, std::uint64_t id, double seconds,
                               bool& gone) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto done = [&] { return stopping_ || answers_.count(id) > 0; };
    // In tenths of a second, so that a client that closes its connection is seen to have gone.
    while (!done() && Clock::now() < deadline) {
        answered_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)), done);
        if (!done() && PeerClosed(socket)) {
            gone = true;
            return false;
        }
    }
    return answers_.count(id) > 0;
}

bool HttpServer::TakeRequest(std::uint64_t& id, std::string& body) {
    std::lock_guard lock(mutex_);
    while (!queue_.empty()) {
        id = queue_.front().first;
        body = std::move(queue_.front().second);
        queue_.pop_front();
        if (waiting_.count(id) > 0) return true;
    }
    return false;
}

bool HttpServer::StillWaiting(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return waiting_.count(id) > 0;
}

void HttpServer::StoreAnswer(std::uint64_t id, std::string reply) {
    {
        std::lock_guard lock(mutex_);
        if (waiting_.count(id) > 0) answers_[id] = std::move(reply);
    }
    answered_.notify_all();
}

std::size_t HttpServer::QueuedCount() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace vesk::mcp
