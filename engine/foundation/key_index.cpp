#include "engine/foundation/key_index.h"

namespace vesk {
namespace {

// The first table has room for this many keys at half load: an index is made once a list has
// a few dozen keys, so smaller would only grow again at once.
constexpr std::size_t kFirstSlots = 128;

}  // namespace

void KeyIndex::Grow() {
    const std::size_t size = size_ == 0 ? kFirstSlots : size_ * 2;
    std::vector<Slot> slots(size, Slot{0, 0});
    for (std::size_t i = 0; i < size_; ++i) {
        const Slot& old = slots_[i];
        if (old.place == 0) continue;
        std::size_t at = old.hash & (size - 1);
        while (slots[at].place != 0) at = (at + 1) & (size - 1);
        slots[at] = old;
    }
    slots_ = std::move(slots);
    size_ = size;
}

}  // namespace vesk
