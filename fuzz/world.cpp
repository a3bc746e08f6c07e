// Feeds arbitrary bytes to the saved-world reader. A world that reads must play on for a
// while without undefined behaviour, whatever its numbers, and write itself back out; one
// that doesn't must leave the target untouched with a reason.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/foundation/json.h"
#include "fuzz/world_baseline.h"
#include "game/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vesk::json::Value baseline = qz::fuzz::BaselineSession().world.ToJson();
    vesk::json::Value json;
    if (!qz::fuzz::ReadMerged(data, size, baseline, json)) return 0;
    qz::World world;
    std::string why;
    if (!qz::World::FromJson(world, json, why)) {
        if (why.empty() || world.running) std::abort();
        return 0;
    }
    for (int i = 0; i < 8; ++i) {
        world.QueueTouch(i % 7, i % 9, why);
        if (i % 3 == 2) world.QueueRelease(i % 7, i % 9, why);
    }
    for (int i = 0; i < 120; ++i) world.Tick();
    qz::World again;
    if (!qz::World::FromJson(again, world.ToJson(), why)) std::abort();
    return 0;
}
