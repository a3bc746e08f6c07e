#pragma once
// Joins the player's AI access settings and the main thread to the MCP listener and server:
// Apply turns "aiAccess", "aiPort" and "aiToken" into the server's access level and a
// started or stopped listener; Pump, once a frame on the main thread, answers queued
// requests. The script tools block owns one of these; a test may own one too.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/ai/http_server.h"
#include "engine/ai/mcp_server.h"
#include "engine/foundation/settings.h"

namespace vesk::mcp {

// The most calls one frame answers; the rest wait for the next frame.
inline constexpr std::size_t kRequestsPerFrame = 32;

// What a call in a batch hears when the batch has already started work that answers later.
inline constexpr const char* kOneLaterABatch =
    "a batch may start only one command that answers later; send the next in a request of its own";

// Answers the listener's queued requests with the server on the main thread, in order,
// within a budget of calls a frame, and hands each reply (an empty one too) back to its
// connection. Every message of a batch counts as one call: what the budget leaves of a
// batch is carried to the next frames, and the batch's reply goes back once all of it is
// answered, so no client can hold the frame longer than a budget's worth of calls.
//
// A call whose command answers later sets its request aside until the answer came, and the
// pump answers the other requests meanwhile (their own work that would answer later is
// refused while it runs); then the request goes on with the calls after it. A batch may start
// one such work: the calls after it that would start more are refused. A request whose client
// has gone (its wait timed out, its connection closed) is dropped, and so is the work it was
// waiting for.
class CallPump {
public:
    // Answers calls until the budget is spent or nothing waits; returns how many.
    std::size_t Run(RequestQueue& listener, Server& server, std::size_t budget = kRequestsPerFrame);
    // Whether a batch is part-way answered.
    bool InBatch() const;
    // Whether a request is set aside until the answer of a command that answers later
    // (Server::Waiting) came.
    bool Waiting() const { return waiting_.has_value(); }

private:
    // A request being answered: one message, or a batch of them, and the replies so far.
    struct Job {
        std::uint64_t id = 0;
        json::Value messages;
        bool batch = false;
        std::size_t next = 0;
        json::Value replies = json::Value::Array();
        bool startedLater = false;  // one of its calls answers later
    };

    // Takes the next queued request: answers it at once (a parse error, a batch out of
    // bounds) or makes it a job; false when none waits.
    bool TakeNext(RequestQueue& listener, Server& server, std::size_t& answered);
    // Answers the job's next message; true when that call answers later.
    bool AnswerNext(Job& job, Server& server);
    // Stores the reply of a job all answered.
    static void Finish(RequestQueue& listener, const Job& job);

    std::deque<Job> jobs_;        // being answered, the first one first
    std::optional<Job> waiting_;  // set aside until a later answer came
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
