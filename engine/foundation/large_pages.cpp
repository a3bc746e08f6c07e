#include "engine/foundation/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vesk {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kPage = 4096;

}  // namespace

void AskForLargePages(void* block, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (block == nullptr || size < kLargePage) return;
    // madvise takes whole pages: the ones wholly inside the block, so that nothing beside it
    // (the allocator's own bookkeeping) is touched.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kPage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

}  // namespace vesk
