#pragma once
// Bit arrays for hosts: a fixed-length packed bit array, an array of bit
// arrays, and BitArrayHelper, which builds them from texts of 0 and 1.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/object.hpp"

namespace zelkar {

// A fixed number of bits, numbered from 0, packed in 32-bit words.
class BitArray final : public Object {
public:
    explicit BitArray(int32_t length);  // all clear; a negative length fails
    int32_t Length() const { return length_; }
    // An index outside 0..Length-1 is an argument-out-of-range failure.
    bool Get(int32_t index) const;
    void Set(int32_t index, bool value);

private:
    void CheckIndex(int32_t index) const;
    int32_t length_;
    std::vector<uint32_t> words_;
};

// An ordered list of bit arrays, named by a handle as a live object. The
// list is the holder of a caller's array: PopFront and PopBack replace the
// array it holds by the shortened one.
class BitArrayList final : public Object {
public:
    BitArrayList() = default;
    explicit BitArrayList(std::vector<std::shared_ptr<BitArray>> items) : items_(std::move(items)) {}
    std::vector<std::shared_ptr<BitArray>> Items() const;
    // BitArrayHelper::PopFront / PopBack on the held array, under the list's lock.
    std::shared_ptr<BitArray> PopFront();
    std::shared_ptr<BitArray> PopBack();

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<BitArray>> items_;
};

class BitArrayHelper {
public:
    // One bit per character: '0' clear, '1' set; any other character is an
    // argument failure.
    static std::shared_ptr<BitArray> ToBitArray(std::u16string_view text);
    // One ToBitArray per text, in order; fails as a whole at the first bad text.
    static std::vector<std::shared_ptr<BitArray>> ToBitMatrix(const std::vector<std::u16string>& texts);
    // The first (last) element; the array is replaced by a new array of the
    // others, in order. An empty array is an index-out-of-range failure.
    static std::shared_ptr<BitArray> PopFront(std::vector<std::shared_ptr<BitArray>>& array);
    static std::shared_ptr<BitArray> PopBack(std::vector<std::shared_ptr<BitArray>>& array);
};

}  // namespace zelkar
