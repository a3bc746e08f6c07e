#pragma once
// An append-only sequence kept in fixed-size chunks shared between copies.
//
// The world keeps its input log and its event log in these so that a rewind snapshot
// copies a handful of chunk handles instead of every entry. Chunks are never changed
// while another copy shares them: appending to a shared last chunk first takes a private
// copy of it. Entries are read-only once appended.
//
// A chunk is one block holding its entries in place: starting one asks the heap once, and
// dropping one whose entries own nothing frees that block and does nothing else. (An entry
// whose type is not trivially destructible may say so itself: a bool OwnsNothing() const
// that is true when destroying it would do nothing.)
#include <cstddef>
#include <concepts>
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
        if (chunks_.empty() || chunks_.back()->size() == kChunk) [[unlikely]] {
            StartChunk();
        } else if (chunks_.back().use_count() > 1) [[unlikely]] {
            OwnLastChunk();
        }
        chunks_.back()->Emplace(std::forward<Args>(args)...);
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
        Chunk(const Chunk& other) {
            if constexpr (std::is_trivially_copyable_v<T>) {
                std::memcpy(items_, other.items_, other.size_ * sizeof(T));
                size_ = other.size_;
            } else {
                try {
                    for (std::size_t i = 0; i < other.size_; ++i) Emplace(other[i]);
                } catch (...) {
                    Destroy();
                    throw;
                }
            }
        }
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk() { Destroy(); }

        std::size_t size() const { return size_; }
        const T& operator[](std::size_t index) const { return Items()[index]; }
        template <class... Args>
        void Emplace(Args&&... args) {
            const T* item = new (items_ + size_ * sizeof(T)) T(std::forward<Args>(args)...);
            ++size_;
            if constexpr (SaysWhetherItOwns<T>) {
                owning_ = owning_ || !item->OwnsNothing();
            } else {
                (void)item;
            }
        }

    private:
        void Destroy() noexcept {
            if constexpr (!std::is_trivially_destructible_v<T>) {
                // Entries that own nothing need no destroying (nothing depends on it).
                if (!owning_) return;
                for (std::size_t i = 0; i < size_; ++i) Items()[i].~T();
            }
        }
        T* Items() { return std::launder(reinterpret_cast<T*>(items_)); }
        const T* Items() const { return std::launder(reinterpret_cast<const T*>(items_)); }

        std::size_t size_ = 0;
        // Some entry owns something (always so for a type that does not say).
        bool owning_ = !SaysWhetherItOwns<T>;
        alignas(T) unsigned char items_[kChunk * sizeof(T)];
    };

    // Appending goes on in a new chunk (the last one is full, or there is none).
    [[gnu::noinline]] void StartChunk() { chunks_.push_back(std::make_shared<Chunk>()); }
    // Appending goes on in a private copy of the last chunk, which another copy shares.
    [[gnu::noinline]] void OwnLastChunk() { chunks_.back() = std::make_shared<Chunk>(*chunks_.back()); }

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
    std::size_t front_ = 0;  // entries of the first chunk already dropped
};

}  // namespace qz
