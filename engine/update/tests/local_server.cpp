/*
 * Serves HTTP on the loopback interface from one thread, which accepts a connection, reads a
 * request, runs the handler chosen by path and closes the connection before taking the next. The
 * constructor binds and listens before it starts that thread, so a client may connect as soon as
 * the object exists. The destructor writes to an eventfd that both the accept loop and a handler
 * in WaitForClose poll, then joins the thread. Routes and the last request are shared with the
 * test's thread under one mutex, which is let go before the handler runs.
 */
#include "engine/update/tests/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace vesk::test {
namespace {

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 404: return "Not Found";
        default: return "Status";
    }
}

// Gives the status line alone: the caller adds the header lines and the empty line that ends the
// head.
std::string Head(int status) { return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n"; }

// Reads until the head and the announced body are in, or the client stops sending (for
// half a minute: on a busy machine the client's thread may wait a while for its turn).
bool ReadRequest(int fd, ServerRequest& request) {
    std::string data;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    // Bounds a request at 4096 reads of up to 4096 bytes, 16 MiB in all; past that it counts as
    // unread.
    for (int reads = 0; reads < 4096; ++reads) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        data.append(buffer, std::size_t(got));
        // Searching all of data, not just the new bytes, finds an end mark split between two
        // reads.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const std::size_t lineEnd = data.find("\r\n");
            const std::string line = data.substr(0, lineEnd);
            // For "GET /a?b HTTP/1.1" a is 3 and b is 8, so the path is the 4 characters from 4
            // on: "/a?b".
            const std::size_t a = line.find(' '), b = line.rfind(' ');
            request.method = line.substr(0, a);
            request.path = line.substr(a + 1, b - a - 1);
            // The count takes in the last header line's own line end; without headers lineEnd
            // equals headEnd and the result is empty.
            request.headers = data.substr(lineEnd + 2, headEnd - lineEnd);
            const std::size_t length = request.headers.find("Content-Length: ");
            wanted = length == std::string::npos ? 0 : std::stoul(request.headers.substr(length + 16));
        }
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted) {
            request.body = data.substr(headEnd + 4, wanted);
            return true;
        }
    }
    return false;
}

}  // namespace

void ServerReply::Send(int status, std::string_view body, std::string_view extraHeaders) {
    // Extra headers must bring their own line ends, since the empty line follows them directly.
    Raw(Head(status) + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
        std::string(extraHeaders) + "\r\n");
    Raw(body);
}

void ServerReply::BeginChunked(int status) {
    Raw(Head(status) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
}

void ServerReply::Chunk(std::string_view bytes) {
    char size[32];
    // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". Empty bytes would write a zero
    // chunk, which ends the body just as EndChunked does.
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    Raw(std::string(size) + std::string(bytes) + "\r\n");
}

void ServerReply::EndChunked() { Raw("0\r\n\r\n"); }

void ServerReply::Raw(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. A send may take only part of the bytes, hence the loop.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(std::size_t(sent));
    }
}

void ServerReply::WaitForClose(int ms) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    ::poll(p, 2, ms);
}

LocalServer::LocalServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0 from the zeroed address, so the system picks a free one, and getsockname
    // reads it back for Url.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd_, 16);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Serve(); });
}

LocalServer::~LocalServer() {
    // An eventfd takes an 8-byte count. Nobody reads it back, so it stays readable for each later
    // poll. The descriptors are closed after the join because the thread still uses them until
    // then.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    ::close(listenFd_);
    ::close(stopFd_);
}

void LocalServer::Route(const std::string& prefix, Handler handler) {
    std::lock_guard hold(lock_);
    routes_[prefix] = std::move(handler);
}

std::string LocalServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

ServerRequest LocalServer::Last() const {
    std::lock_guard hold(lock_);
    return last_;
}

void LocalServer::Serve() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Answer(fd);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

void LocalServer::Answer(int fd) {
    ServerRequest request;
    if (!ReadRequest(fd, request)) return;
    ++requests_;
    Handler handler;
    {
        std::lock_guard hold(lock_);
        last_ = request;
        std::size_t best = 0;
        for (const auto& [prefix, candidate] : routes_) {
            // For "/status/404" the prefix "/status/" (8) beats "/" (1). With >= an empty prefix
            // can match too, as best starts at 0.
            if (request.path.rfind(prefix, 0) == 0 && prefix.size() >= best) {
                best = prefix.size();
                handler = candidate;
            }
        }
    }
    ServerReply reply(fd, stopFd_);
    if (handler) {
        handler(request, reply);
    } else {
        reply.Send(404, "no such thing");
    }
}

}  // namespace vesk::test
