#include "engine/ai/stdio_bridge.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/ai/http_request.h"
#include "engine/ai/socket_io.h"
#include "engine/foundation/json.h"
#include "engine/foundation/product_info.h"

extern char** environ;

namespace vesk::mcp {
namespace {

constexpr std::size_t kReadPiece = 65536;
constexpr std::size_t kReceivePiece = 16384;
constexpr int kAnswerSeconds = 130;

bool Blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string Title() {
    const char* title = ProductInfo::Current().title;
    return title ? title : "";
}

// Takes the next whole line out of the buffer (without its line feed and one final CR).
bool TakeLine(std::string& buffer, std::string& line) {
    const std::size_t end = buffer.find('\n');
    if (end == std::string::npos) return false;
    line.assign(buffer, 0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    buffer.erase(0, end + 1);
    return true;
}

bool ReadMore(int input, std::string& buffer) {
    char piece[kReadPiece];
    ssize_t got;
    do {
        got = read(input, piece, sizeof piece);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    buffer.append(piece, std::size_t(got));
    return true;
}

std::filesystem::path RunningExecutable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

// Answers one line; empty when nothing is to be written.
std::string AnswerLine(const BridgeIo& io, const std::string& line, bool& started) {
    Settings settings;
    const std::string problem = io.loadSettings(settings);
    if (!problem.empty()) {
        return BridgeError(line, problem + ". The player can look at it in " + Title() + "'s user folder.");
    }
    if (settings.aiAccess <= 0 || settings.aiToken.empty()) {
        return BridgeError(line, Title() + "'s AI access is off. The player can turn it on in Game > AI access.");
    }
    const auto port = std::uint16_t(settings.aiPort);
    std::string reply;
    int status = io.post(port, settings.aiToken, line, reply);
    // Only a port nobody listens on means the game isn't running: a game that turned the
    // connection away is running, and starting it again would only make a second copy.
    if (status == kNothingListening && !started) {
        started = io.startGame();
        for (int i = 0; i < io.retries && status == kNothingListening; ++i) {
            io.sleep(io.retryMilliseconds);
            status = io.post(port, settings.aiToken, line, reply);
        }
    }
    if (status == 200 && !reply.empty()) return reply;
    if (status == 200 || status == 202) return {};  // notifications only
    return BridgeError(line, RefusalReason(status, Title(), settings.aiPort));
}

}  // namespace

void WriteLine(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

namespace {

// The error reply for one request object; false for a notification or anything else.
bool ErrorFor(const json::Value& request, const std::string& message, json::Value& reply) {
    if (!request.IsObject()) return false;
    for (const json::Member& m : request.Members()) {
        if (m.key != "id") continue;
        json::Value error = json::Value::Object();
        error.Set("code", -32000);
        error.Set("message", message);
        reply = json::Value::Object();
        reply.Set("jsonrpc", "2.0");
        reply.Set("id", m.value);
        reply.Set("error", std::move(error));
        return true;
    }
    return false;
}

}  // namespace

std::string BridgeError(std::string_view line, const std::string& message) {
    json::Value request;
    json::Value reply;
    const json::ParseResult parsed = json::Parse(line, request);
    if (!parsed.ok) {
        // What the game itself answers to a line that isn't JSON: a parse error for no id.
        json::Value error = json::Value::Object();
        error.Set("code", -32700);
        error.Set("message", "Parse error: " + parsed.error);
        reply = json::Value::Object();
        reply.Set("jsonrpc", "2.0");
        reply.Set("id", json::Value());
        reply.Set("error", std::move(error));
        return json::ToText(reply);
    }
    if (!request.IsArray()) return ErrorFor(request, message, reply) ? json::ToText(reply) : std::string();
    json::Value replies = json::Value::Array();
    for (const json::Value& element : request.Elements()) {
        if (ErrorFor(element, message, reply)) replies.Append(std::move(reply));
    }
    return replies.Size() == 0 ? std::string() : json::ToText(replies);
}

std::string RefusalReason(int status, const std::string& title, int port) {
    switch (status) {
        case kNothingListening:
            return title + " isn't running (or not listening on port " + std::to_string(port) + "). Start it and try again.";
        case kNoAnswer: return title + " closed the connection without answering. Try again.";
        case 401: return "The game refused the token. If the player made a new one, try again.";
        case 413: return "The message is too large for " + title + ".";
        case 503: return title + " is busy: too many AI connections are open. Try again shortly.";
        case 504: return title + " didn't answer in time. Try again.";
        default: break;
    }
    return title + " turned the message away (HTTP " + std::to_string(status) + ").";
}

int PostToGame(std::uint16_t port, const std::string& token, std::string_view body, std::string& reply) {
    reply.clear();
    const int s = ConnectLoopback(port);
    if (s < 0) return kNothingListening;
    // The game answers within its 120 s wait; a program that never does is given up on.
    SetTimeouts(s, kAnswerSeconds, kAnswerSeconds);
    const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                             "\r\nAuthorization: Bearer " + token +
                             "\r\nContent-Type: application/json\r\nAccept: application/json\r\nConnection: "
                             "close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    // A game that turns the connection away may answer before the body is all sent, so
    // whatever it said is read even when sending failed.
    if (SendAll(s, head)) SendAll(s, body);
    std::string answer;
    while (ReceiveSome(s, answer, kReceivePiece)) {
    }
    CloseSocket(s);
    const std::size_t space = answer.find(' ');
    if (space == std::string::npos) return kNoAnswer;
    int status = 0;
    for (std::size_t i = space + 1; i < answer.size() && answer[i] >= '0' && answer[i] <= '9' && status < 1000; ++i) {
        status = status * 10 + (answer[i] - '0');
    }
    const std::size_t blank = answer.find("\r\n\r\n");
    if (blank != std::string::npos) reply = answer.substr(blank + 4);
    return status > 0 ? status : kNoAnswer;
}

bool StartGameDetached() {
    const std::filesystem::path exe = RunningExecutable();
    if (exe.empty()) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The game must not hold the client's pipes: its standard streams go nowhere, and it
    // leaves the bridge's session so that the client ending the bridge leaves it running.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, exe.parent_path().c_str());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const std::string program = exe.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0;
}

namespace {

// The reply to a line longer than the listener's body cap: the game's 413 sentence, for no
// id (the line isn't kept, so its id is unknown).
std::string TooLargeLineError() {
    json::Value error = json::Value::Object();
    error.Set("code", -32000);
    error.Set("message", RefusalReason(413, Title(), 0));
    json::Value reply = json::Value::Object();
    reply.Set("jsonrpc", "2.0");
    reply.Set("id", json::Value());
    reply.Set("error", std::move(error));
    return json::ToText(reply);
}

}  // namespace

int RunStdioBridge(const BridgeIo& io) {
    std::string buffer, line;
    bool started = false;
    // The game refuses a body over its cap unread (413): such a line is not sent either.
    const auto answer = [&](const std::string& text) {
        if (Blank(text)) return;
        const std::string reply = text.size() > kMaxBody ? TooLargeLineError() : AnswerLine(io, text, started);
        if (!reply.empty()) WriteLine(io.output, reply);
    };
    bool tooLong = false;  // the rest of a line over the cap, already answered, is being read past
    for (;;) {
        if (tooLong) {
            const std::size_t end = buffer.find('\n');
            buffer.erase(0, end == std::string::npos ? buffer.size() : end + 1);
            if (end != std::string::npos) tooLong = false;
        } else if (TakeLine(buffer, line)) {
            answer(line);
            continue;
        } else if (buffer.size() > kMaxBody) {
            // No line feed yet: what came of the line is dropped rather than kept.
            WriteLine(io.output, TooLargeLineError());
            buffer.clear();
            tooLong = true;
        }
        if (!ReadMore(io.input, buffer)) break;
    }
    // A last line without its line feed is answered as any other.
    if (!buffer.empty() && buffer.back() == '\r') buffer.pop_back();
    if (!tooLong) answer(buffer);
    return 0;
}

int RunStdioBridge() {
    BridgeIo io;
    io.loadSettings = [](Settings& settings) {
        settings.ApplyProductDefaults();
        return settings.Load();
    };
    io.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return RunStdioBridge(io);
}

}  // namespace vesk::mcp
