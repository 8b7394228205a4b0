// The match cache of the MicroPDF417 line reader: any mix of repeated,
// colliding and wide windows gets the answers of matching each again.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "recognition/pdf417/micro_pdf417_match_cache.hpp"

namespace zelkar::recognition {
namespace {

TEST(MicroPdf417MatchCache, AnswersAsMatchingAgain) {
    // A stand-in matcher that depends on every run of its window (and on
    // nothing else), so a wrong key or a stale slot shows.
    int64_t calls = 0;
    const auto match = [&](std::span<const int32_t> runs, size_t at) {
        ++calls;
        uint32_t v = 17;
        for (size_t k = at; k < at + 6 && k < runs.size(); ++k) v = v * 31u + static_cast<uint32_t>(runs[k]);
        return at + 6 <= runs.size() ? static_cast<int32_t>(v & 0x7FFFFFFFu) : -1;
    };
    std::mt19937 random(36);
    // Windows from a small pool repeat (hits); fresh ones collide in the
    // 2^14 slots; runs of 256 pixels and more or below 0 are never kept.
    std::vector<std::vector<int32_t>> pool(50);
    for (auto& w : pool)
        for (int k = 0; k < 6; ++k) w.push_back(1 + static_cast<int32_t>(random() % 40));
    MicroPdf417MatchCache cache;
    int64_t wide = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        std::vector<int32_t> runs = pool[random() % pool.size()];
        const int kind = trial % 4;
        if (kind == 1) {
            for (auto& r : runs) r = static_cast<int32_t>(random() % 256);
        }
        if (kind == 2) runs[random() % runs.size()] = trial % 8 == 2 ? 256 + static_cast<int32_t>(random() % 5000) : -1;
        if (kind == 3 && trial % 16 == 3) runs.resize(random() % 6);  // a window past the end
        wide += kind == 2 || (kind == 3 && runs.size() < 6);
        const int64_t before = calls;
        const int32_t cached = cache.Find(runs, 0, 6, match);
        const int64_t made = calls - before;
        const int32_t expected = match(runs, 0);
        ASSERT_EQ(cached, expected) << "trial " << trial;
        if (kind == 2 || runs.size() < 6) {
            ASSERT_EQ(made, 1) << "trial " << trial;
        }
    }
    // Most pool windows were answered from the cache.
    EXPECT_LT(calls, 2 * 200000 - 40000);
    EXPECT_GT(wide, 0);
}

}  // namespace
}  // namespace zelkar::recognition
