#pragma once
// Joins the player's AI access settings and the main thread to the MCP listener and server:
// Apply turns "aiAccess", "aiPort" and "aiToken" into the server's access level and a
// started or stopped listener; Pump, once a frame on the main thread, answers queued
// requests. The script tools block owns one of these; a test may own one too.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/ai/http_server.h"
#include "engine/ai/mcp_server.h"
#include "engine/foundation/settings.h"

namespace vesk::mcp {

// The most calls one frame answers; the rest wait for the next frame.
inline constexpr std::size_t kRequestsPerFrame = 32;

// Answers the listener's queued requests with the server on the main thread, in order,
// within a budget of calls a frame, and hands each reply (an empty one too) back to its
// connection. Every message of a batch counts as one call: what the budget leaves of a
// batch is carried to the next frames, and the batch's reply goes back once all of it is
// answered, so no client can hold the frame longer than a budget's worth of calls. A call
// whose command answers later holds the pump until its answer came: the calls after it (of
// its batch and of every client) are answered after it, in order.
class CallPump {
public:
    // Answers calls until the budget is spent or nothing waits; returns how many.
    std::size_t Run(RequestQueue& listener, Server& server, std::size_t budget = kRequestsPerFrame);
    // Whether a batch is part-way answered.
    bool InBatch() const { return inBatch_; }
    // Whether a call waits for a command that answers later (Server::Waiting): the calls
    // queued behind it wait with it, and its reply goes back once the answer came.
    bool Waiting() const { return waiting_; }

private:
    // Stores the reply of a batch all answered.
    void FinishBatch(RequestQueue& listener);

    bool inBatch_ = false;
    bool waiting_ = false;
    std::uint64_t id_ = 0;
    json::Value batch_;
    std::size_t next_ = 0;
    json::Value replies_;
};

class AiAccess {
public:
    using Save = std::function<bool(const Settings&)>;
    using TokenMaker = std::function<bool(std::string&)>;

    AiAccess(Settings& settings, Server& server) : settings_(settings), server_(server) {}

    // The main thread's wake-up, handed to the listener when it starts.
    HttpServer::Wake wake;
    // Saves the settings after a new token; the settings file by default.
    Save save = [](const Settings& s) { return s.Save(); };
    // Makes a token; the system's generator by default.
    TokenMaker makeToken = MakeToken;

    // Reads the settings and starts, keeps or stops the listener. A running listener on
    // the same port is kept with its token and connections; the level changes at once.
    void Apply();
    // Answers at most 32 queued requests; main thread only.
    std::size_t Pump() { return pump_.Run(listener, server_, kRequestsPerFrame); }

    // Empty while AI access runs or is off; otherwise why the listener isn't listening.
    const std::string& Error() const { return error_; }

    HttpServer listener;

private:
    Settings& settings_;
    Server& server_;
    CallPump pump_;
    std::string error_;
};

}  // namespace vesk::mcp
