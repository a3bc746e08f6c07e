#pragma once
// The few socket operations AI access needs, on POSIX sockets. Sends never raise SIGPIPE;
// every socket is made close-on-exec so that a program the game starts inherits none.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::mcp {

// Sends everything in pieces of at most 1 MiB; false when a send fails.
bool SendAll(int socket, std::string_view bytes);
// Receives at most `most` bytes and appends them; false at the end of the stream or on an error.
bool ReceiveSome(int socket, std::string& into, std::size_t most);
// Waits until bytes (or the end of the stream) can be read, no later than the deadline; false
// when it passes.
bool WaitReadable(int socket, std::chrono::steady_clock::time_point deadline);
// Whether bytes have arrived that nothing has read yet. Never waits.
bool BytesWaiting(int socket);
// The same, waiting for bytes no later than the deadline; false also when it passes.
bool ReceiveBefore(int socket, std::string& into, std::size_t most, std::chrono::steady_clock::time_point deadline);
// The same without waiting: false also when nothing has arrived.
bool ReceiveNow(int socket, std::string& into, std::size_t most);
// Whether the peer has closed the connection or it was reset: the end of the stream (with no
// bytes before it) or an error is there to read. Never waits.
bool PeerClosed(int socket);
// A TCP connection to 127.0.0.1 at the port, or -1.
int ConnectLoopback(std::uint16_t port);
// Gives up a blocked receive or send on the socket after this many seconds.
void SetTimeouts(int socket, int receiveSeconds, int sendSeconds);
void CloseSocket(int socket);

}  // namespace vesk::mcp
