#include "engine/script/machine_limits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <lua.hpp>

namespace vesk::script {
namespace {

void* LimitedAlloc(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* limits = static_cast<MachineLimits*>(userData);
    // Without a block, the old size names the kind of object being made, not a size.
    const std::size_t held = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        limits->used -= held;
        return nullptr;
    }
    // Growing past the ceiling fails; the machine then collects its garbage, tries once
    // more and raises "not enough memory" in the running code. Shrinking never fails.
    if (newSize > held && limits->enforcing && limits->ceiling != 0 &&
        limits->used - held + newSize > limits->ceiling) {
        if (limits->lastRefused == newSize) ++limits->memoryErrors;
        limits->lastRefused = newSize;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown == nullptr) return nullptr;
    if (newSize > held) limits->lastRefused = 0;
    limits->used = limits->used - held + newSize;
    if (limits->enforcing && limits->used > limits->peak) limits->peak = limits->used;
    return grown;
}

int Panic(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    std::fprintf(stderr, "script machine: unprotected error: %s\n", text != nullptr ? text : "?");
    std::abort();
}

}  // namespace

lua_State* NewLimitedState(MachineLimits& limits) {
    limits.used = 0;
    lua_State* L = lua_newstate(LimitedAlloc, &limits);
    if (L != nullptr) lua_atpanic(L, Panic);
    return L;
}

MachineLimits* LimitsOf(lua_State* L) {
    void* userData = nullptr;
    if (lua_getallocf(L, &userData) != LimitedAlloc) return nullptr;
    return static_cast<MachineLimits*>(userData);
}

WorkMeter::WorkMeter(lua_State* L) : L_(L), limits_(LimitsOf(L)) {}

void WorkMeter::CountBytes(lua_State* L, std::size_t bytes) {
    WorkMeter(L).Step(std::uint32_t(1 + std::min<std::size_t>(bytes / 64, std::size_t(1) << 30)));
}

void WorkMeter::Check() {
    count_ = 0;
    if (limits_ != nullptr && limits_->check != nullptr) limits_->check(L_, limits_->context);
}

}  // namespace vesk::script
