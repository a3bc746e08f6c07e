#pragma once
// Where the main thread's call pump takes MCP request bodies from and leaves their
// replies: the loopback HTTP listener in the game, a queue of its own in a test.
#include <cstdint>
#include <string>

namespace vesk::mcp {

class RequestQueue {
public:
    virtual ~RequestQueue() = default;
    // The oldest queued request whose client still waits, when there is one.
    virtual bool TakeRequest(std::uint64_t& id, std::string& body) = 0;
    // Whether the request's client still waits for its answer.
    virtual bool StillWaiting(std::uint64_t id) = 0;
    // The reply for a request taken earlier (an empty one when nothing is answered).
    virtual void StoreAnswer(std::uint64_t id, std::string reply) = 0;
};

}  // namespace vesk::mcp
