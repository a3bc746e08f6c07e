// Feeds arbitrary bytes to the replay reader. A replay that is accepted is watched for a
// few seconds of play; one that isn't must leave the session as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/foundation/json.h"
#include "fuzz/world_baseline.h"
#include "game/core/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vesk::json::Value baseline = qz::fuzz::BaselineSession().WriteReplay();
    vesk::json::Value json;
    if (!qz::fuzz::ReadMerged(data, size, baseline, json)) return 0;
    qz::Session session;
    std::string why;
    if (!session.Watch(json, why)) {
        if (why.empty() || session.starts != 0 || session.watching) std::abort();
        return 0;
    }
    session.speed = 4;
    for (int i = 0; i < 4; ++i) session.Advance(0.25);
    return 0;
}
