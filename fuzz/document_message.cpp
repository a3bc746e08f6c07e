// Sends arbitrary bytes to the document hand-over socket as a second copy of the program
// would, then lets the listener take them. The listener opens a document only for a
// message with the open tag, a length from 1 to 65535 that the bytes cover and a path
// without a zero byte, and then opens exactly that path; it answers 1 when it opened one
// and 0 otherwise, and it never waits for bytes a sender has stopped sending.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/document_handover.h"
#include "engine/app/run_game.h"

namespace {

namespace fs = std::filesystem;

// A message's header and its longest path; bytes past it are never read, and leaving
// them out keeps every message within the socket's buffer before anyone reads it.
constexpr std::size_t kLongestMessage = 8 + 65535;

vesk::app::DocumentListener& Listener(fs::path& socket) {
    static fs::path path = fs::temp_directory_path() / ("vesk-fuzz-handover-" + std::to_string(::getpid()) + ".sock");
    static vesk::app::DocumentListener listener;
    if (!listener.Listening()) {
        std::string error;
        if (!listener.Listen(path, error)) std::abort();
    }
    socket = path;
    return listener;
}

std::uint32_t GetU32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// The path the listener must open for these bytes, or empty when it must refuse them.
std::string Expected(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || GetU32(data) != vesk::app::kOpenDocumentTag) return {};
    const std::uint32_t length = GetU32(data + 4);
    if (length < 1 || length > 65535 || size - 8 < length) return {};
    const std::string path(reinterpret_cast<const char*>(data + 8), length);
    return path.find('\0') == std::string::npos ? path : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    size = std::min(size, kLongestMessage);
    fs::path socketPath;
    vesk::app::DocumentListener& listener = Listener(socketPath);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socketPath.string();
    std::memcpy(address.sun_path, text.data(), text.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) std::abort();
        sent += std::size_t(n);
    }
    ::shutdown(fd, SHUT_WR);

    std::vector<std::string> opened;
    listener.Receive([&](const fs::path& path) { opened.push_back(path.string()); });
    std::uint8_t reply = 0xFF;
    if (::recv(fd, &reply, 1, 0) != 1) std::abort();
    ::close(fd);

    const std::string expected = Expected(data, size);
    if (expected.empty()) {
        if (!opened.empty() || reply != 0) std::abort();
    } else if (opened != std::vector<std::string>{expected} || reply != 1) {
        std::abort();
    }
    return 0;
}
