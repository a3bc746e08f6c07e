// The stdio bridge's lines: whatever a client writes, the bridge answers with whole lines
// of JSON only, at most one per line it read, and every error reply it makes for a line
// on its own is JSON too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ai/stdio_bridge.h"
#include "engine/foundation/json.h"
#include "engine/foundation/settings.h"

namespace {

// A pipe holds this much without a reader.
constexpr std::size_t kMostInput = 60000;

bool IsJson(std::string_view text) {
    vesk::json::Value value;
    return vesk::json::Parse(text, value).ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMostInput) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) std::abort();
    if (size && ::write(pipeEnds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    ::close(pipeEnds[1]);
    std::FILE* output = std::tmpfile();
    if (!output) std::abort();

    vesk::mcp::BridgeIo io;
    io.input = pipeEnds[0];
    io.output = output;
    // The game answers requests that mention a tool, and is not running for anything else.
    io.loadSettings = [](vesk::Settings& settings) {
        settings.aiAccess = 2;
        settings.aiToken = "token";
        settings.aiPort = 8661;
        return std::string();
    };
    io.post = [](std::uint16_t, const std::string&, std::string_view body, std::string& reply) {
        if (body.find("tools") == std::string_view::npos) return vesk::mcp::kNothingListening;
        reply = R"({"jsonrpc":"2.0","id":1,"result":{}})";
        return 200;
    };
    io.startGame = [] { return false; };
    io.sleep = [](int) {};
    io.retries = 1;
    vesk::mcp::RunStdioBridge(io);
    ::close(pipeEnds[0]);

    std::string written;
    std::rewind(output);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;) written.append(buffer, got);
    std::fclose(output);
    if (!written.empty() && written.back() != '\n') std::abort();
    std::size_t lines = 0;
    for (std::size_t start = 0; start < written.size();) {
        const std::size_t end = written.find('\n', start);
        if (!IsJson(std::string_view(written).substr(start, end - start))) std::abort();
        start = end + 1;
        ++lines;
    }
    std::size_t inputLines = 1;
    for (char c : input) inputLines += c == '\n';
    if (lines > inputLines) std::abort();

    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string error = vesk::mcp::BridgeError(input.substr(start, end - start), "the game is not running");
        if (!error.empty() && !IsJson(error)) std::abort();
        start = end + 1;
    }
    return 0;
}
