#pragma once
// The pattern matches of one MicroPDF417 line read, by the runs they were
// made of: the scan lines of a picture cross the same bars at many offsets
// and give the same widths again and again. Direct-mapped; only runs below
// 256 pixels are kept (their widths pack into one 64-bit key exactly), and
// an answer is the matcher's own, so a hit gives what matching again would.

#include <cstdint>
#include <span>
#include <vector>

namespace zelkar::recognition {

class MicroPdf417MatchCache {
public:
    static constexpr int32_t kBits = 14;

    // The answer of match(runs, at) for the `count` runs from `at` (at most 8).
    template <class Match>
    int32_t Find(std::span<const int32_t> runs, size_t at, size_t count, Match&& match) {
        uint64_t key = 0;
        for (size_t k = 0; k < count; ++k) {
            const int32_t r = at + k < runs.size() ? runs[at + k] : 256;
            if (r < 0 || r > 255) return match(runs, at);
            key = key << 8 | static_cast<uint64_t>(r);
        }
        if (slots_.empty()) slots_.resize(size_t{1} << kBits);
        Slot& slot = slots_[static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits))];
        if (!slot.used || slot.key != key) {
            slot.key = key;
            slot.value = match(runs, at);
            slot.used = true;
        }
        return slot.value;
    }

private:
    struct Slot {
        uint64_t key = 0;
        int32_t value = 0;
        bool used = false;
    };
    std::vector<Slot> slots_;
};

}  // namespace zelkar::recognition
