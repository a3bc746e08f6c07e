#pragma once
// The sizing rules of the Vulkan device's memory and the free ranges of a buffer chunk,
// apart from the calls that allocate, so that they can be checked without a chip.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::gpu {

constexpr uint64_t kMiB = 1024ull * 1024ull;

inline uint64_t RoundUp(uint64_t value, uint64_t multiple) {
    return multiple ? (value + multiple - 1) / multiple * multiple : value;
}

// A new buffer chunk: 32 MiB, or the request rounded up to 64 KiB when larger.
uint64_t ChunkSizeFor(uint64_t bytes);
// A new staging buffer: 16 MiB, or the request rounded up to 64 KiB when larger.
uint64_t StagingSizeFor(uint64_t bytes);
// A new ring arena: 4 MiB, or the larger of the request and its room rounded up to 64 KiB.
uint64_t ArenaSizeFor(uint64_t bytes, uint64_t room);

// The free ranges (offset, length) of a chunk, sorted by offset, never two touching.
class RangeList {
public:
    explicit RangeList(uint64_t size = 0);
    // The start of the first free range that holds `bytes` at a 16-byte aligned start.
    std::optional<uint64_t> Allocate(uint64_t bytes);
    // Gives a range back, merging it with the free ranges it touches.
    void Free(uint64_t offset, uint64_t length);
    const std::vector<std::pair<uint64_t, uint64_t>>& Ranges() const { return free_; }

private:
    std::vector<std::pair<uint64_t, uint64_t>> free_;
};

}  // namespace vesk::gpu
