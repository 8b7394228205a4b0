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
        // A window inside the runs is tested at once (a run outside 0..255
        // has a bit above the low eight, the sign bit included).
        if (at > runs.size() || count > runs.size() - at) return match(runs, at);
        const int32_t* window = runs.data() + at;
        uint32_t over = 0;
        uint64_t key = 0;
        for (size_t k = 0; k < count; ++k) {
            over |= static_cast<uint32_t>(window[k]);
            key = key << 8 | (static_cast<uint64_t>(window[k]) & 0xFFu);
        }
        if (over > 255) return match(runs, at);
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
