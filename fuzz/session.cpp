// Feeds arbitrary bytes to the saved-session reader. A session that reads plays on for a
// few seconds, rewinds and writes itself back out; one that doesn't gives a reason.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/foundation/json.h"
#include "fuzz/world_baseline.h"
#include "game/core/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vesk::json::Value baseline = qz::fuzz::BaselineSession().ToJson();
    vesk::json::Value json;
    if (!qz::fuzz::ReadMerged(data, size, baseline, json)) return 0;
    qz::Session session;
    std::string why;
    if (!session.FromJson(json, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (session.speed == 0) session.speed = 1;
    for (int i = 0; i < 4; ++i) session.Advance(0.25);
    session.Rewind(1, why);
    qz::Session again;
    if (!again.FromJson(session.ToJson(), why)) std::abort();
    return 0;
}
