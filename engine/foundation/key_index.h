#pragma once
// Finds a key again among many in constant time, for readers that must notice a key given
// twice: the positions of the keys read so far, in a table addressed by a hash of each key.
// The keys stay where the caller keeps them (a list it fills in reading order); the table holds
// only their positions and hashes, eight bytes each, in one block that doubles as it fills, so
// adding a key costs one hash and, mostly, one look at the table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vesk {

class KeyIndex {
public:
    // The hash of a key as the index knows it. Keys are mostly short names, which it reads a
    // word at a time.
    static std::uint32_t Hash(std::string_view key) {
        const char* const p = key.data();
        const std::size_t n = key.size();
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
        if (n >= 8) {
            // Whole words, then the last eight bytes (which may overlap the last whole word).
            for (std::size_t i = 0; i + 8 <= n; i += 8) h = Mix(h ^ Word(p + i));
            h = Mix(h ^ Word(p + n - 8));
        } else if (n >= 4) {
            h = Mix(h ^ (std::uint64_t(Half(p)) << 32 | Half(p + n - 4)));
        } else if (n > 0) {
            h = Mix(h ^ (std::uint64_t(static_cast<unsigned char>(p[0])) << 16 |
                         std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 | static_cast<unsigned char>(p[n - 1])));
        }
        // The table is addressed by the low bits, which the last step fills from every bit.
        h = (h ^ (h >> 32)) * 0xD6E8FEB86659FD93ULL;
        return std::uint32_t(h >> 32);
    }

    // Asks the processor for the table's slot of a key with this hash that is about to be
    // added, so that the look at it, after other work, finds it at hand.
    void Expect(std::uint32_t hash) const {
        if (size_ != 0) __builtin_prefetch(&slots_[hash & (size_ - 1)]);
    }

    // The position of the key added before that equals key, or position itself when there is
    // none, which is then added for it. hash is Hash(key); keyOf(p) gives the key at an added
    // position p; positions are below UINT32_MAX.
    template <class KeyOf>
    std::uint32_t FindOrAdd(std::string_view key, std::uint32_t hash, std::uint32_t position, const KeyOf& keyOf) {
        if ((count_ + 1) * 2 > size_) Grow();
        for (std::size_t i = hash & (size_ - 1);; i = (i + 1) & (size_ - 1)) {
            Slot& slot = slots_[i];
            if (slot.place == 0) {
                slot.place = position + 1;
                slot.hash = hash;
                ++count_;
                return position;
            }
            if (slot.hash == hash && keyOf(slot.place - 1) == key) return slot.place - 1;
        }
    }
    template <class KeyOf>
    std::uint32_t FindOrAdd(std::string_view key, std::uint32_t position, const KeyOf& keyOf) {
        return FindOrAdd(key, Hash(key), position, keyOf);
    }

    // What Find gives for a key that was never added.
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    // The position of the key added before that equals key, or kAbsent.
    template <class KeyOf>
    std::uint32_t Find(std::string_view key, const KeyOf& keyOf) const {
        if (size_ == 0) return kAbsent;
        const std::uint32_t hash = Hash(key);
        for (std::size_t i = hash & (size_ - 1);; i = (i + 1) & (size_ - 1)) {
            const Slot& slot = slots_[i];
            if (slot.place == 0) return kAbsent;
            if (slot.hash == hash && keyOf(slot.place - 1) == key) return slot.place - 1;
        }
    }

    std::size_t Count() const { return count_; }
    // Forgets every key.
    void Clear() {
        slots_.clear();
        size_ = 0;
        count_ = 0;
    }

private:
    // A position plus one (zero marks a free slot) and the hash of its key, which moving the
    // slots to a larger table needs without reading the keys again.
    struct Slot {
        std::uint32_t place;
        std::uint32_t hash;
    };

    static std::uint64_t Word(const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }
    static std::uint32_t Half(const char* p) {
        std::uint32_t half;
        std::memcpy(&half, p, 4);
        return half;
    }
    static std::uint64_t Mix(std::uint64_t h) {
        h *= 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 31);
    }

    // Doubles the table (or makes the first one) and moves the slots to their new places.
    void Grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;  // the slots' number: a power of two, at least twice the count
    std::size_t count_ = 0;
};

}  // namespace vesk
