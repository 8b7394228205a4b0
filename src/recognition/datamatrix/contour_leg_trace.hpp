#pragma once
// The points of one contour leg in order, with an open-addressed set for the
// membership test.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "recognition/core/scratch_buffer.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

class LegTrace {
public:
    // Room for a leg of average length at once (grown point by point, a
    // leg's vector was reallocated several times).
    LegTrace() { points_.reserve(64); }

    bool Contains(Point p) const {
        const uint64_t key = Key(p);
        if (key == kEmpty) return hasEmptyKey_;
        if (slots_ == nullptr) return false;
        for (size_t i = Slot(key);; i = (i + 1) & mask_) {
            if (slots_[i] == key) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }
    void Append(Point p) {
        points_.push_back(p);
        Insert(Key(p));
    }
    const std::vector<Point>& Points() const { return points_; }

private:
    // The points seen, in an open-addressed table in storage kept by the
    // thread (a node per point was an allocation per move).
    static constexpr uint64_t kEmpty = ~uint64_t{0};  // the key of (-1, -1), held apart
    static uint64_t Key(Point p) { return (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) | static_cast<uint32_t>(p.Y); }
    size_t Slot(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }
    void Insert(uint64_t key) {
        if (key == kEmpty) {
            hasEmptyKey_ = true;
            return;
        }
        if (slots_ == nullptr || 2 * (count_ + 1) > mask_ + 1) Grow();
        Place(key);
    }
    // Puts a key other than kEmpty into the table unless it is there.
    void Place(uint64_t key) {
        for (size_t i = Slot(key);; i = (i + 1) & mask_) {
            if (slots_[i] == key) return;
            if (slots_[i] == kEmpty) {
                slots_[i] = key;
                ++count_;
                return;
            }
        }
    }
    void Grow() {
        const size_t capacity = slots_ == nullptr ? 256 : 2 * (mask_ + 1);
        slots_ = buffer_.Take<uint64_t>(capacity);
        std::fill_n(slots_, capacity, kEmpty);
        mask_ = capacity - 1;
        shift_ = 64 - std::countr_zero(capacity);
        count_ = 0;
        for (const Point& q : points_)
            if (const uint64_t key = Key(q); key != kEmpty) Place(key);
    }

    std::vector<Point> points_;
    ScratchBuffer buffer_;
    uint64_t* slots_ = nullptr;
    size_t mask_ = 0, count_ = 0;
    int shift_ = 64;
    bool hasEmptyKey_ = false;
};

}  // namespace zelkar::recognition
