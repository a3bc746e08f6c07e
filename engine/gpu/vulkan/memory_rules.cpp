/*
 * Sizes new memory blocks and hands out pieces of a chunk by first fit. RangeList keeps its free
 * ranges sorted and apart: Allocate cuts one up in place, and Free puts a range back and joins it
 * to its neighbours.
 */
#include "engine/gpu/vulkan/memory_rules.h"

#include <algorithm>

namespace vesk::gpu {

// A request of 32 MiB plus one byte gives 32 MiB + 64 KiB.
uint64_t ChunkSizeFor(uint64_t bytes) {
    return std::max(32 * kMiB, RoundUp(bytes, 64 * 1024));
}

uint64_t StagingSizeFor(uint64_t bytes) {
    return std::max(16 * kMiB, RoundUp(bytes, 64 * 1024));
}

uint64_t ArenaSizeFor(uint64_t bytes, uint64_t room) {
    return std::max(4 * kMiB, RoundUp(std::max(bytes, room), 64 * 1024));
}

RangeList::RangeList(uint64_t size) {
    if (size) free_.push_back({0, size});
}

std::optional<uint64_t> RangeList::Allocate(uint64_t bytes) {
    for (size_t i = 0; i < free_.size(); ++i) {
        const auto [offset, length] = free_[i];
        const uint64_t start = RoundUp(offset, 16);
        if (start + bytes > offset + length) continue;
        // What lies before and after stays free: 32 bytes from {8, 100} start at 16 and leave {8,
        // 8} and {48, 60}.
        std::vector<std::pair<uint64_t, uint64_t>> left;
        if (start > offset) left.push_back({offset, start - offset});
        if (start + bytes < offset + length) left.push_back({start + bytes, offset + length - start - bytes});
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
        free_.insert(free_.begin() + static_cast<std::ptrdiff_t>(i), left.begin(), left.end());
        return start;
    }
    return std::nullopt;
}

void RangeList::Free(uint64_t offset, uint64_t length) {
    auto at = std::lower_bound(free_.begin(), free_.end(), std::make_pair(offset, uint64_t{0}));
    at = free_.insert(at, {offset, length});
    auto next = at + 1;
    // The next range is merged first, because erasing it leaves `at` valid for the look back.
    if (next != free_.end() && at->first + at->second == next->first) {
        at->second += next->second;
        free_.erase(next);
    }
    if (at != free_.begin()) {
        auto previous = at - 1;
        if (previous->first + previous->second == at->first) {
            previous->second += at->second;
            free_.erase(at);
        }
    }
}

}  // namespace vesk::gpu
