#pragma once
// An append-only sequence kept in fixed-size chunks shared between copies.
//
// The world keeps its input log and its event log in these so that a rewind snapshot
// copies a handful of chunk handles instead of every entry. Chunks are never changed
// while another copy shares them: appending to a shared last chunk first takes a private
// copy of it. Entries are read-only once appended.
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace qz {

template <class T, std::size_t kChunk>
class ChunkedLog {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const T& operator[](std::size_t index) const {
        const std::size_t at = front_ + index;
        return chunks_[at / kChunk]->at(at % kChunk);
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    // Appends an entry made from the arguments in place.
    template <class... Args>
    void emplace_back(Args&&... args) {
        if (chunks_.empty() || chunks_.back()->size() == kChunk) {
            auto chunk = std::make_shared<std::vector<T>>();
            chunk->reserve(kChunk);
            chunks_.push_back(std::move(chunk));
        } else if (chunks_.back().use_count() > 1) {
            auto copy = std::make_shared<std::vector<T>>();
            copy->reserve(kChunk);
            copy->assign(chunks_.back()->begin(), chunks_.back()->end());
            chunks_.back() = std::move(copy);
        }
        chunks_.back()->emplace_back(std::forward<Args>(args)...);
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
    std::vector<std::shared_ptr<std::vector<T>>> chunks_;
    std::size_t size_ = 0;
    std::size_t front_ = 0;  // entries of the first chunk already dropped
};

}  // namespace qz
