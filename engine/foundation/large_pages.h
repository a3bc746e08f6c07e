#pragma once
// Large blocks of pixels (a decoded picture, a texture's memory on a software graphics device)
// are written whole right after they are made: asked for in large pages before that first
// write, such a block costs the system one page fault for every 2 MB instead of one for every
// 4 KB, which was half the processor time start-up took.
#include <cstddef>

namespace vesk {

// Asks the system to back the whole pages of the block with large pages where it can; a hint
// only, and nothing for a block smaller than one large page. Call it before the block's first
// write: pages already written stay as they are.
void AskForLargePages(void* block, std::size_t size);

}  // namespace vesk
