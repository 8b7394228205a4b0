#pragma once
// The PDF417 symbol characters as width keys: for each cluster (0, 3, 6) a
// dictionary from key to codeword, exact look-ups and the nearest pattern.
// A width key is the integer whose decimal digits are the element widths in
// modules, bar first (codeword 0 of cluster 0 is 31111136).

#include <cstdint>
#include <span>
#include <vector>

namespace zelkar::recognition {

// Width key to value; entries keep their insertion order.
class Pdf417PatternDictionary {
public:
    // A key that is already present is an invalid-operation failure.
    void Add(int32_t key, int32_t value);
    // The value of the key, -1 when absent.
    int32_t Find(int32_t key) const {
        const Slot* slot = Lookup(key);
        return slot ? slot->Value : -1;
    }
    int32_t Count() const { return static_cast<int32_t>(keys_.size()); }
    const std::vector<int32_t>& Keys() const { return keys_; }

private:
    // Open addressing over a power-of-two table at most half full: a
    // look-up is a multiply and a probe or two, matchers make millions.
    struct Slot {
        int32_t Key = 0;
        int32_t Value = 0;
        bool Used = false;
    };
    size_t SlotOf(int32_t key) const {
        return static_cast<size_t>((static_cast<uint32_t>(key) * 0x9E3779B1u) >> shift_) & mask_;
    }
    const Slot* Lookup(int32_t key) const {
        if (slots_.empty()) return nullptr;
        for (size_t at = SlotOf(key);; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (!slot.Used) return nullptr;
            if (slot.Key == key) return &slot;
        }
    }
    void Place(int32_t key, int32_t value);

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int32_t shift_ = 0;
    std::vector<int32_t> keys_;
    std::vector<int32_t> values_;
};

namespace Pdf417WidthKey {
// key * 10 + width over the widths, in wrapping 32-bit arithmetic.
int32_t FromWidths(std::span<const int32_t> widths);
}  // namespace Pdf417WidthKey

class Pdf417ClusterTables {
public:
    // The dictionary of cluster 3 * index; an index outside 0..2 is a range failure.
    static const Pdf417PatternDictionary& ClusterMap(int32_t index);
    // The codeword of the key in cluster 0, 3 or 6; -1 for another cluster or
    // an absent key.
    static int32_t FindCodeword(int32_t key, int32_t cluster);
    // The codeword of the key in the first cluster that holds it, else -1.
    static int32_t FindAnyCluster(int32_t key);
    // The key of the symbol character whose module proportions are nearest
    // to the first 8 runs (proportions of the sum of all runs); 0 when the
    // runs sum to 0. Fewer than 8 runs is a range failure.
    static int32_t ClosestPattern(std::span<const int32_t> runs);
};

}  // namespace zelkar::recognition
