// The width roundings behind the PDF417 pattern matcher: the running-sum
// roundings answer as the step-by-step ones wherever they call themselves
// valid, and call themselves invalid where a step's value falls to -total.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "recognition/pdf417/pdf417_pattern_roundings.hpp"

namespace zelkar::recognition {
namespace {

using Pdf417PatternRoundings::Rounding32;
using Pdf417PatternRoundings::RunningSumRounding;

struct Outcome {
    bool valid;
    std::array<std::pair<int64_t, int32_t>, 4> fast, reference;
};

template <int32_t N>
Outcome RoundBoth(const std::vector<int32_t>& runs, int32_t modules) {
    int32_t sum = 0;
    for (const int32_t r : runs) sum += r;
    const auto n = static_cast<int32_t>(runs.size());
    RunningSumRounding<N> fast(runs.data(), n, modules, sum);
    const auto outcomes = fast.RunAll();
    return {fast.Valid(), outcomes, Rounding32<N>(runs.data(), n, modules, sum).RunAll()};
}

Outcome RoundBoth(const std::vector<int32_t>& runs, int32_t modules) {
    switch (runs.size()) {
        case 6: return RoundBoth<6>(runs, modules);
        case 8: return RoundBoth<8>(runs, modules);
        case 9: return RoundBoth<9>(runs, modules);
        default: return RoundBoth<0>(runs, modules);
    }
}

// Every valid answer is the step-by-step one; returns the invalid count.
int64_t ExpectAgreement(const std::vector<int32_t>& runs, int32_t modules) {
    const Outcome o = RoundBoth(runs, modules);
    if (!o.valid) return 1;
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(o.fast[k].first, o.reference[k].first) << "rounding " << k << " of " << ::testing::PrintToString(runs);
        EXPECT_EQ(o.fast[k].second, o.reference[k].second) << "rounding " << k << " of " << ::testing::PrintToString(runs);
    }
    return 0;
}

TEST(Pdf417PatternRoundings, AgreeOnEveryShortWidthList) {
    // Every list of one to six widths of 1..7 pixels, for the module counts
    // of row address patterns, symbol characters and a single module: ties
    // at exactly half a module, turned elements at the ends, equal carries.
    int64_t invalid = 0, lists = 0;
    for (size_t n = 1; n <= 6; ++n) {
        std::vector<int32_t> runs(n, 1);
        while (true) {
            for (const int32_t modules : {1, 10, 17}) invalid += ExpectAgreement(runs, modules);
            ++lists;
            size_t k = 0;
            while (k < n && runs[k] == 7) runs[k++] = 1;
            if (k == n) break;
            ++runs[k];
        }
    }
    EXPECT_EQ(lists, 137256);
    EXPECT_GT(invalid, 0);  // the step-by-step roundings were needed
}

TEST(Pdf417PatternRoundings, AgreeOnMeasuredLookingWidths) {
    // Symbol characters and row address patterns at 1 to 12 pixels a module
    // with blur and noise, and lists with sub-module runs among wide ones,
    // up to 16 elements.
    std::mt19937 random(8);
    int64_t invalid = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        const int kind = trial % 3;
        const size_t n = kind == 0 ? 8 : kind == 1 ? 6 : 1 + random() % 16;
        const int32_t modules = kind == 0 ? 17 : kind == 1 ? 10 : 1 + static_cast<int32_t>(random() % 40);
        const int32_t scale = 1 + static_cast<int32_t>(random() % 12);
        std::vector<int32_t> runs(n);
        for (auto& r : runs) {
            r = scale * (1 + static_cast<int32_t>(random() % 6)) + static_cast<int32_t>(random() % 5) - 2;
            if (r < 1 || (kind == 2 && random() % 4 == 0)) r = 1;
        }
        invalid += ExpectAgreement(runs, modules);
    }
    EXPECT_GT(invalid, 0);
}

TEST(Pdf417PatternRoundings, TinyRunsInARowLeaveItToTheSteps) {
    // Three runs of a fifth of a module: the carry falls below -total and
    // the step-by-step rounding's truncated quotient goes negative.
    EXPECT_FALSE(RoundBoth({1, 1, 1, 1, 1, 100}, 6).valid);
    EXPECT_FALSE(RoundBoth({1, 1, 1, 60, 1, 1, 1, 60}, 4).valid);
    // Clean widths never need them.
    EXPECT_TRUE(RoundBoth({9, 3, 3, 3, 3, 3, 3, 24}, 17).valid);
    EXPECT_TRUE(RoundBoth({1, 1, 1, 1, 1, 1}, 10).valid);
}

}  // namespace
}  // namespace zelkar::recognition
