#pragma once
// An append-only sequence kept in fixed-size chunks shared between copies.
//
// The world keeps its input log and its event log in these so that a rewind snapshot
// copies a handful of chunk handles instead of every entry. Entries are read-only once
// appended, and no copy ever sees what another appends: a chunk counts the entries made in
// it, and a copy appends to a last chunk it shares only by claiming the next entry's room
// from its own end (so the world a snapshot was taken from goes on appending in place).
// When another copy has appended there already, it first takes a private copy of its own
// part of the chunk.
//
// A chunk is one block holding its entries in place: starting one asks the heap once, and
// dropping one whose entries own nothing frees that block and does nothing else. (An entry
// whose type is not trivially destructible may say so itself: a bool OwnsNothing() const
// that is true when destroying it would do nothing.)
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz {

template <class T>
concept SaysWhetherItOwns = requires(const T& item) {
    { item.OwnsNothing() } -> std::same_as<bool>;
};

template <class T, std::size_t kChunk>
class ChunkedLog {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const T& operator[](std::size_t index) const {
        const std::size_t at = front_ + index;
        return (*chunks_[at / kChunk])[at % kChunk];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    // Appends an entry made from the arguments in place.
    template <class... Args>
    void emplace_back(Args&&... args) {
        if (tail_ == kChunk || !chunks_.back()->Claim(tail_)) [[unlikely]] ClaimInNewChunk();
        chunks_.back()->Make(tail_, std::forward<Args>(args)...);
        ++tail_;
        ++size_;
    }

    // Removes the oldest count entries (all of them when count is larger than the size).
    void drop_front(std::size_t count) {
        if (count >= size_) {
            clear();
            return;
        }
        front_ += count;
        size_ -= count;
        while (front_ >= kChunk) {
            chunks_.erase(chunks_.begin());
            front_ -= kChunk;
        }
    }

    void clear() {
        chunks_.clear();
        size_ = 0;
        front_ = 0;
        tail_ = kChunk;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const ChunkedLog* log, std::size_t index) : log_(log), index_(index) {}
        const T& operator*() const { return (*log_)[index_]; }
        const T* operator->() const { return &(*log_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const ChunkedLog* log_ = nullptr;
        std::size_t index_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    friend bool operator==(const ChunkedLog& a, const ChunkedLog& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

private:
    // Up to kChunk entries, made in place one after another.
    class Chunk {
    public:
        // Leaves the entries' room as it is (a defaulted constructor would clear it all first).
        Chunk() noexcept {}
        // A copy of the first count entries of other.
        Chunk(const Chunk& other, std::size_t count) {
            if constexpr (std::is_trivially_copyable_v<T>) {
                std::memcpy(items_, other.items_, count * sizeof(T));
                made_.store(count, std::memory_order_relaxed);
            } else {
                try {
                    for (std::size_t i = 0; i < count; ++i) {
                        made_.store(i + 1, std::memory_order_relaxed);
                        Make(i, other[i]);
                    }
                } catch (...) {
                    Destroy();
                    throw;
                }
            }
        }
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk() { Destroy(); }

        const T& operator[](std::size_t index) const { return Items()[index]; }
        // Claims the room of entry `at` for a copy whose part of the chunk ends there: false
        // when another copy has made that entry (or more) already.
        bool Claim(std::size_t at) noexcept {
            return made_.compare_exchange_strong(at, at + 1, std::memory_order_acq_rel);
        }
        // Makes entry `at`, whose room was claimed; gives the room back when making it fails.
        template <class... Args>
        void Make(std::size_t at, Args&&... args) {
            const T* item;
            try {
                item = new (items_ + at * sizeof(T)) T(std::forward<Args>(args)...);
            } catch (...) {
                made_.store(at, std::memory_order_release);
                throw;
            }
            if constexpr (SaysWhetherItOwns<T>) {
                if (!item->OwnsNothing()) owning_.store(true, std::memory_order_relaxed);
            } else {
                (void)item;
            }
        }

    private:
        void Destroy() noexcept {
            if constexpr (!std::is_trivially_destructible_v<T>) {
                // Entries that own nothing need no destroying (nothing depends on it).
                if (!owning_.load(std::memory_order_relaxed)) return;
                const std::size_t made = made_.load(std::memory_order_acquire);
                for (std::size_t i = 0; i < made; ++i) Items()[i].~T();
            }
        }
        T* Items() { return std::launder(reinterpret_cast<T*>(items_)); }
        const T* Items() const { return std::launder(reinterpret_cast<const T*>(items_)); }

        // The entries made, whichever copies appended them (atomic: copies on two threads may
        // both try to append to the chunk they share).
        std::atomic<std::size_t> made_{0};
        // Some entry owns something (always so for a type that does not say).
        std::atomic<bool> owning_{!SaysWhetherItOwns<T>};
        alignas(T) unsigned char items_[kChunk * sizeof(T)];
    };

    // Appending goes on in a chunk of this copy's own, the next entry's room claimed: a new
    // chunk when the last is full (or there is none), else a copy of this copy's part of
    // the last one, which another copy has appended to.
    [[gnu::noinline]] void ClaimInNewChunk() {
        if (tail_ == kChunk) {
            chunks_.push_back(std::make_shared<Chunk>());
            tail_ = 0;
        } else {
            chunks_.back() = std::make_shared<Chunk>(*chunks_.back(), tail_);
        }
        chunks_.back()->Claim(tail_);  // the chunk is this copy's alone: the claim holds
    }

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
    std::size_t front_ = 0;  // entries of the first chunk already dropped
    // The entries of the last chunk that belong to this copy; kChunk, as for a full chunk,
    // when there is none (so that appending asks one question, whether there is room).
    std::size_t tail_ = kChunk;
};

}  // namespace qz
