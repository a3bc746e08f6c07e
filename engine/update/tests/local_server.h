#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web client's tests. It runs on its own
// thread, answers one connection at a time with the handler of the request's path (a
// path's longest matching prefix) and closes each connection after the answer.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vesk::test {

struct ServerRequest {
    std::string method;
    std::string path;     // with its query
    std::string headers;  // the raw header lines
    std::string body;
};

// Writes the answer to the connection.
class ServerReply {
public:
    explicit ServerReply(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
    // A whole reply with a Content-Length.
    void Send(int status, std::string_view body, std::string_view extraHeaders = {});
    // A reply head for a chunked body, then the chunks.
    void BeginChunked(int status);
    void Chunk(std::string_view bytes);
    void EndChunked();
    // Raw bytes as they are.
    void Raw(std::string_view bytes);
    // Waits until the server stops or the client goes away, at most the time given.
    void WaitForClose(int ms);

private:
    int fd_;
    int stopFd_;
};

class LocalServer {
public:
    using Handler = std::function<void(const ServerRequest&, ServerReply&)>;

    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void Route(const std::string& prefix, Handler handler);
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(std::string_view path) const;
    int Port() const { return port_; }
    // How many requests reached the server.
    int Requests() const { return requests_; }
    // The last request's details.
    ServerRequest Last() const;

private:
    void Serve();
    void Answer(int fd);

    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    mutable std::mutex lock_;
    std::map<std::string, Handler> routes_;
    ServerRequest last_;
    std::thread thread_;
};

}  // namespace vesk::test
