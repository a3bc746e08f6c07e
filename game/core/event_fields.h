#pragma once
// The values an event of the world carries.
//
// A busy board records an event or two every tick, and almost every one carries a handful of
// numbers: the first few values are kept inside the event itself, so that recording one asks
// nothing of the heap. A longer list lives on the heap whole. Either way the values read as
// one contiguous sequence (a std::span<const Value> takes them as they are).
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/foundation/json.h"

namespace qz {

class EventFields {
    using Value = vesk::json::Value;

public:
    // The most values kept in place: the longest list the world's own events carry.
    static constexpr std::size_t kInPlace = 5;

    EventFields() noexcept = default;
    // The values made one by one from the arguments.
    template <class... Values>
    explicit EventFields(std::in_place_t, Values&&... values) {
        if constexpr (sizeof...(Values) <= kInPlace) {
            Value* at = Slots();
            (new (at++) Value(std::forward<Values>(values)), ...);
            count_ = sizeof...(Values);
        } else {
            heap_.reserve(sizeof...(Values));
            (heap_.emplace_back(std::forward<Values>(values)), ...);
            count_ = std::uint32_t(heap_.size());
        }
    }
    // A list's values (implicit, so that a list can be given wherever the values are).
    EventFields(std::vector<vesk::json::Value> values) {
        if (values.size() <= kInPlace) {
            for (Value& value : values) new (Slots() + count_++) Value(std::move(value));
        } else {
            count_ = std::uint32_t(values.size());
            heap_ = std::move(values);
        }
    }
    EventFields(const EventFields& other) {
        if (other.OnHeap()) {
            heap_ = other.heap_;
        } else {
            for (std::size_t i = 0; i < other.count_; ++i) new (Slots() + i) Value(other.Slots()[i]);
        }
        count_ = other.count_;
    }
    EventFields(EventFields&& other) noexcept { Take(other); }
    EventFields& operator=(const EventFields& other) {
        if (this != &other) {
            EventFields copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    EventFields& operator=(EventFields&& other) noexcept {
        if (this != &other) {
            Clear();
            Take(other);
        }
        return *this;
    }
    ~EventFields() { Clear(); }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Value* data() const { return OnHeap() ? heap_.data() : Slots(); }
    const Value* begin() const { return data(); }
    const Value* end() const { return data() + count_; }
    const Value& operator[](std::size_t index) const { return data()[index]; }

    friend bool operator==(const EventFields& a, const EventFields& b) {
        if (a.count_ != b.count_) return false;
        for (std::size_t i = 0; i < a.count_; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

private:
    bool OnHeap() const { return count_ > kInPlace; }
    Value* Slots() { return std::launder(reinterpret_cast<Value*>(slots_)); }
    const Value* Slots() const { return std::launder(reinterpret_cast<const Value*>(slots_)); }
    // Leaves no values (the storage in place is free again).
    void Clear() noexcept {
        if (OnHeap()) {
            heap_.clear();
        } else {
            for (std::size_t i = 0; i < count_; ++i) Slots()[i].~Value();
        }
        count_ = 0;
    }
    // Takes other's values while this holds none; other is left with none.
    void Take(EventFields& other) noexcept {
        if (other.OnHeap()) {
            heap_ = std::move(other.heap_);
        } else {
            for (std::size_t i = 0; i < other.count_; ++i) {
                new (Slots() + i) Value(std::move(other.Slots()[i]));
                other.Slots()[i].~Value();
            }
        }
        count_ = other.count_;
        other.count_ = 0;
    }

    alignas(Value) unsigned char slots_[kInPlace * sizeof(Value)];
    std::uint32_t count_ = 0;
    std::vector<Value> heap_;  // every value, when there are more than kInPlace
};

}  // namespace qz
