#pragma once
// The "--mcp" process mode: a bridge between a desktop MCP client that speaks one JSON-RPC
// message per line over standard input and output, and the running game's loopback
// listener. It reads the player's settings afresh for every line, posts the line with the
// token, and writes the game's reply as one line. When the game isn't running it starts
// it once and waits for it to listen. It parses a message only to answer it with an error.
// A line longer than the listener's body cap is not kept: it is answered with the sentence
// the game's 413 gets (for no id). A last line without a line feed is answered as any other.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/foundation/settings.h"

namespace vesk::mcp {

// Runs until standard input ends; returns the exit code 0.
int RunStdioBridge();

// What PostToGame gives when no HTTP status came back.
inline constexpr int kNothingListening = 0;  // no connection could be made: the game isn't running
inline constexpr int kNoAnswer = -1;         // connected, but the game closed or reset it without an answer

// Posts the body to the game at 127.0.0.1:port with the token; the HTTP status of the
// answer, or one of the two values above.
int PostToGame(std::uint16_t port, const std::string& token, std::string_view body, std::string& reply);

// The -32000 error reply for a request line, or an empty text for a notification; a line
// that isn't JSON gets the -32700 parse error with no id, as the game gives one. A batch
// gets an array with one error per request in it.
std::string BridgeError(std::string_view line, const std::string& message);

// Why the game gave no reply to a line, for its error reply: the status PostToGame gave
// (other than 200 and 202), the product's title and the port.
std::string RefusalReason(int status, const std::string& title, int port);

// Starts this executable again as a detached process in its own folder; whether it started.
bool StartGameDetached();

// Writes the text and a line feed, and flushes.
void WriteLine(std::FILE* file, std::string_view text);

// What the bridge does outside itself, so a test can stand in for any of it.
struct BridgeIo {
    int input = 0;                   // read one chunk at a time
    std::FILE* output = stdout;
    // Fills fresh settings for each line; gives the sentence that names the settings file when
    // it is there but can't be read (Settings::Load), else an empty text.
    std::function<std::string(Settings&)> loadSettings;
    std::function<int(std::uint16_t, const std::string&, std::string_view, std::string&)> post = PostToGame;
    std::function<bool()> startGame = StartGameDetached;
    std::function<void(int milliseconds)> sleep;
    int retries = 60;                // tries after starting the game
    int retryMilliseconds = 500;     // apart
};

// The bridge's loop over the given input, output and helpers; returns 0.
int RunStdioBridge(const BridgeIo& io);

}  // namespace vesk::mcp
