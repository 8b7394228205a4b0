#pragma once
// Growable lists of plain values (IntList, PointFList, RectangleFList) and
// IntSortedList, an int-keyed table in sorted parallel arrays. The element
// array and the count are part of the interface: users check an index and
// then read or write the elements themselves.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "util/errors.hpp"
#include "util/helpers.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar {

namespace detail {
std::u16string ListItemText(int32_t value);
std::u16string ListItemText(const PointF& value);
std::u16string ListItemText(const RectangleF& value);
}  // namespace detail

// Storage is a shared array so that a list can be built over a caller's
// array without a copy (PointFList); growth moves to a new array.
template <class T>
class ValueList {
public:
    explicit ValueList(int32_t capacity = 0) {
        ArgumentChecks::CheckNonNegative(capacity, "capacity");
        items_ = std::make_shared<std::vector<T>>(static_cast<size_t>(capacity));
    }

    int32_t Count() const { return count_; }
    // Sets the count directly (users append by EnsureCapacity, a store, count + 1).
    void SetCount(int32_t count) {
        ArgumentChecks::CheckRange(count, 0, Capacity(), "count");
        count_ = count;
    }
    int32_t Capacity() const { return static_cast<int32_t>(items_->size()); }
    std::vector<T>& Items() { return *items_; }
    const std::vector<T>& Items() const { return *items_; }
    const std::shared_ptr<std::vector<T>>& SharedItems() const { return items_; }
    T& operator[](int32_t index) { return (*items_)[static_cast<size_t>(index)]; }
    const T& operator[](int32_t index) const { return (*items_)[static_cast<size_t>(index)]; }

    void Add(const T& item) {
        if (count_ == Capacity()) EnsureCapacity(count_ + 1);
        (*items_)[static_cast<size_t>(count_)] = item;
        ++count_;
    }
    // Elements 0..count-1 zeroed, count 0.
    void Clear() {
        std::fill(items_->begin(), items_->begin() + count_, T{});
        count_ = 0;
    }

    void CheckIndex(int32_t index) const { ArgumentChecks::CheckRange(index, 0, count_ - 1, "index"); }
    void CheckRange(int32_t index, int32_t n) const {
        ArgumentChecks::CheckNonNegative(index, "index");
        ArgumentChecks::CheckNonNegative(n, "n");
        if (static_cast<int64_t>(index) + n > count_) ThrowArgument("n", "The range runs past the end of the list.");
    }

    void EnsureCapacity(int32_t min) {
        const int32_t capacity = Capacity();
        if (capacity >= min) return;
        int64_t grown = capacity == 0 ? 4 : 2 * static_cast<int64_t>(capacity);
        if (grown > 0x7FFFFFC7) grown = 0x7FFFFFC7;
        if (grown < min) grown = min;
        SetCapacity(static_cast<int32_t>(grown));
    }
    void SetCapacity(int32_t capacity) {
        if (capacity == Capacity()) return;
        if (capacity < count_) ThrowArgumentOutOfRange("capacity", "The capacity is below the count.");
        auto next = std::make_shared<std::vector<T>>(static_cast<size_t>(capacity));
        std::copy(items_->begin(), items_->begin() + count_, next->begin());
        items_ = std::move(next);
    }

    // Elements 0..count-1 as a new array.
    std::vector<T> ToArray() const { return std::vector<T>(items_->begin(), items_->begin() + count_); }

    std::u16string ToString() const {
        std::u16string text;
        for (int32_t i = 0; i < count_; ++i) {
            if (i > 0) text += u", ";
            text += detail::ListItemText((*items_)[static_cast<size_t>(i)]);
        }
        return text;
    }

protected:
    std::shared_ptr<std::vector<T>> items_;
    int32_t count_ = 0;
};

class IntList : public ValueList<int32_t> {
public:
    explicit IntList(int32_t capacity = 0) : ValueList(capacity) {}
    bool Contains(int32_t value) const;
    bool Equals(const IntList* other) const;
    friend bool operator==(const IntList& a, const IntList& b) { return a.Equals(&b); }
};

class PointFList : public ValueList<PointF> {
public:
    explicit PointFList(int32_t capacity = 0) : ValueList(capacity) {}
    // A list over all points of the array: a copy of it, or, with copy
    // clear, the array itself as storage (writes go through to it).
    PointFList(std::shared_ptr<std::vector<PointF>> points, bool copy);
    void Add(float x, float y) { ValueList::Add(PointF{x, y}); }
    using ValueList::Add;
    void Insert(int32_t index, float x, float y);
    // Inserting a list into itself inserts the points it held before.
    void InsertRange(int32_t index, const PointFList* other);
    void RemoveAt(int32_t index);
};

class RectangleFList : public ValueList<RectangleF> {
public:
    explicit RectangleFList(int32_t capacity = 0) : ValueList(capacity) {}
};

// Int keys in ascending order with their values at the same index; values
// are object references (or any default-constructible value type, whose
// default stands for "none").
template <class V = std::shared_ptr<Object>>
class IntSortedList {
public:
    IntSortedList() : IntSortedList(16) {}
    explicit IntSortedList(int32_t capacity) {
        ArgumentChecks::CheckNonNegative(capacity, "capacity");
        keys_.resize(static_cast<size_t>(capacity));
        values_.resize(static_cast<size_t>(capacity));
    }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return static_cast<int32_t>(keys_.size()); }
    const std::vector<int32_t>& Keys() const { return keys_; }
    const std::vector<V>& Values() const { return values_; }

    void Add(int32_t key, V value) {
        const int32_t i = Search(key);
        if (i >= 0) ThrowArgument("key", "An entry with the same key already exists.");
        InsertAt(~i, key, std::move(value));
    }
    void SetValue(int32_t key, V value) {
        const int32_t i = Search(key);
        if (i >= 0) values_[static_cast<size_t>(i)] = std::move(value);
        else InsertAt(~i, key, std::move(value));
    }
    int32_t IndexOfKey(int32_t key) const {
        const int32_t i = Search(key);
        return i >= 0 ? i : -1;
    }
    V GetValueOrNull(int32_t key) const {
        const int32_t i = Search(key);
        return i >= 0 ? values_[static_cast<size_t>(i)] : V{};
    }
    int32_t GetKeyAt(int32_t i) const {
        ArgumentChecks::CheckRange(i, 0, count_ - 1, "index");
        return keys_[static_cast<size_t>(i)];
    }
    const V& GetValueAt(int32_t i) const {
        ArgumentChecks::CheckRange(i, 0, count_ - 1, "index");
        return values_[static_cast<size_t>(i)];
    }
    // The insertion step; callers pass the complement of a failed search.
    void InsertAt(int32_t i, int32_t key, V value) {
        ArgumentChecks::CheckRange(i, 0, count_, "index");
        if ((i > 0 && keys_[static_cast<size_t>(i - 1)] >= key) || (i < count_ && keys_[static_cast<size_t>(i)] <= key)) {
            ThrowArgument("key", "The key does not belong at this index.");
        }
        if (count_ == Capacity()) {
            int64_t grown = count_ == 0 ? 16 : 2 * static_cast<int64_t>(count_);
            if (grown > 0x7FFFFFC7) grown = 0x7FFFFFC7;
            if (grown < count_ + 1) grown = count_ + 1;
            keys_.resize(static_cast<size_t>(grown));
            values_.resize(static_cast<size_t>(grown));
        }
        for (int32_t k = count_; k > i; --k) {
            keys_[static_cast<size_t>(k)] = keys_[static_cast<size_t>(k - 1)];
            values_[static_cast<size_t>(k)] = std::move(values_[static_cast<size_t>(k - 1)]);
        }
        keys_[static_cast<size_t>(i)] = key;
        values_[static_cast<size_t>(i)] = std::move(value);
        ++count_;
    }

private:
    int32_t Search(int32_t key) const { return ArraySearch::BinarySearchInts(keys_, 0, count_, key); }
    std::vector<int32_t> keys_;
    std::vector<V> values_;
    int32_t count_ = 0;
};

}  // namespace zelkar
