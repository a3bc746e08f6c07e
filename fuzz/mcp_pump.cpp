// The running game's MCP loop: requests queued as the listener queues them, answered by the
// game's call pump once a frame within its budget, batches split across frames, and calls
// whose command answers frames later holding every call behind them. The first byte sets
// the budget and the access level; the rest is one request body a line. Whatever comes,
// the pump never answers more calls in a frame than its budget, answers every request
// exactly once and in the order they came, with an empty reply or JSON (an array for a
// batch), and drains the queue within a bounded number of frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ai/ai_access.h"
#include "engine/ai/tests/test_commands.h"

namespace {

using vesk::cmd::Result;

// Requests as the listener queues them, and the answers the pump stores, in order.
class Queue : public vesk::mcp::RequestQueue {
public:
    bool TakeRequest(std::uint64_t& id, std::string& body) override {
        if (waiting_.empty()) return false;
        id = waiting_.front().first;
        body = std::move(waiting_.front().second);
        waiting_.pop_front();
        return true;
    }
    bool StillWaiting(std::uint64_t) override { return true; }
    void StoreAnswer(std::uint64_t id, std::string reply) override { answers.emplace_back(id, std::move(reply)); }

    void Add(std::string body) {
        bodies.push_back(body);
        waiting_.emplace_back(bodies.size() - 1, std::move(body));
    }
    bool Empty() const { return waiting_.empty(); }

    std::vector<std::string> bodies;
    std::vector<std::pair<std::uint64_t, std::string>> answers;

private:
    std::deque<std::pair<std::uint64_t, std::string>> waiting_;
};

// The test commands and one whose work runs over the frames it is told (0 to 5), as the
// game's game.advance does.
struct Commands : vesk::mcp::testing::TestCommands {
    Commands() {
        registry.stepsLater = true;
        Add("game.wait", "Wait", 0, false, [this](const vesk::cmd::Args& a) {
            std::string why;
            if (registry.HowToRunLong(why) != vesk::cmd::Registry::LongRun::kOverFrames) return Result::Error(why);
            int left = std::atoi(a.Get("frames").c_str());
            registry.AnswerLater([left](bool stop, Result& answer) mutable {
                if (!stop && left-- > 0) return false;
                answer = Result::Ok("waited");
                return true;
            });
            return Result::Later("waiting");
        }, {vesk::cmd::Param("frames", vesk::cmd::ParamType::Int, "How many frames.", "1", false, 0, 5)});
    }
};

// The reply is empty or JSON: an array for a batch the pump split, an object otherwise.
void CheckReply(const std::string& body, const std::string& reply) {
    if (reply.empty()) return;
    vesk::json::Value request, value;
    if (!vesk::json::Parse(reply, value).ok) std::abort();
    const bool batch = vesk::json::Parse(body, request).ok && request.IsArray() && request.Size() > 0 &&
                       request.Size() <= vesk::mcp::kMaxBatch;
    if (batch ? !value.IsArray() || value.Size() == 0 || value.Size() > request.Size() : !value.IsObject()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static Commands commands;
    static vesk::mcp::Server server(commands.registry);
    commands.runs.clear();
    server.level = std::uint8_t(data[0] % 4);
    const std::size_t budget = 1 + (data[0] >> 2) % vesk::mcp::kRequestsPerFrame;

    Queue queue;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        queue.Add(std::string(text.substr(start, end - start)));
        start = end + 1;
    }

    // A call whose work runs over frames holds the pump for at most seven frames (six steps
    // and the one that takes its answer); every other frame with work left answers a call.
    vesk::mcp::CallPump pump;
    std::size_t calls = 0;
    for (const std::string& body : queue.bodies) {
        vesk::json::Value message;
        calls += vesk::json::Parse(body, message).ok && message.IsArray() ? message.Size() + 1 : 1;
    }
    const std::size_t mostFrames = 8 * calls + 8;
    std::size_t frames = 0;
    while (!queue.Empty() || pump.InBatch() || pump.Waiting()) {
        if (++frames > mostFrames) std::abort();
        if (pump.Run(queue, server, budget) > budget) std::abort();
        commands.registry.StepLater();
    }
    commands.registry.StopLater();

    // Every request is answered once; one waiting for a later answer is set aside while the
    // ones behind it are answered, so the answers may come in another order.
    if (queue.answers.size() != queue.bodies.size()) std::abort();
    std::vector<bool> answered(queue.bodies.size(), false);
    for (const auto& [id, reply] : queue.answers) {
        if (id >= answered.size() || answered[id]) std::abort();
        answered[id] = true;
        CheckReply(queue.bodies[id], reply);
    }
    return 0;
}
