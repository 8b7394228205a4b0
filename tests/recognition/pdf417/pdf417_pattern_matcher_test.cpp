// The roundings behind the PDF417 pattern matcher answer as the step-by-step
// roundings do, the mirrored short cut included: every short width list,
// measured-looking lists, and the lists at the edges of the short cut
// (halves, equal largest carries, elements turned down to one module).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "recognition/pdf417/pdf417_pattern_matcher.hpp"
#include "recognition/pdf417/pdf417_pattern_roundings.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using Pdf417PatternRoundings::Rounding32;

template <int32_t N>
std::array<std::pair<int64_t, int32_t>, 4> Reference(const std::vector<int32_t>& runs, int32_t modules) {
    int32_t sum = 0;
    for (const int32_t r : runs) sum += r;
    return Rounding32<N>(runs.data(), static_cast<int32_t>(runs.size()), modules, sum).RunAll();
}

std::array<std::pair<int64_t, int32_t>, 4> Reference(const std::vector<int32_t>& runs, int32_t modules) {
    switch (runs.size()) {
        case 6: return Reference<6>(runs, modules);
        case 8: return Reference<8>(runs, modules);
        default: return Reference<0>(runs, modules);
    }
}

void ExpectReference(const std::vector<int32_t>& runs, int32_t modules) {
    const auto ours = Pdf417PatternMatcher::Roundings(runs, modules);
    const auto reference = Reference(runs, modules);
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(ours[k], reference[k]) << "rounding " << k << " of " << ::testing::PrintToString(runs) << " to "
                                         << modules;
    }
}

TEST(Pdf417PatternMatcher, RoundingsAreTheStepByStepOnes) {
    // Every list of three to six widths of 1..7 pixels and of eight widths
    // of 1..4, for the module counts of row address patterns, symbol
    // characters and single modules.
    for (size_t n : {3u, 4u, 5u, 6u, 8u}) {
        const int32_t widest = n == 8 ? 4 : 7;
        std::vector<int32_t> runs(n, 1);
        while (true) {
            for (const int32_t modules : {1, 10, 17}) ExpectReference(runs, modules);
            size_t k = 0;
            while (k < n && runs[k] == widest) runs[k++] = 1;
            if (k == n) break;
            ++runs[k];
        }
    }
    // Symbol characters and row address patterns at 1 to 20 pixels a module
    // with blur and noise.
    std::mt19937 random(11);
    for (int trial = 0; trial < 300000; ++trial) {
        const bool codeword = trial % 2 == 0;
        const size_t n = codeword ? 8 : 6;
        const int32_t scale = 1 + static_cast<int32_t>(random() % 20);
        std::vector<int32_t> runs(n);
        for (auto& r : runs)
            r = std::max(1, scale * (1 + static_cast<int32_t>(random() % 6)) + static_cast<int32_t>(random() % 7) - 3);
        ExpectReference(runs, codeword ? 17 : 10);
    }
}

TEST(Pdf417PatternMatcher, RoundingsAtTheEdgesOfTheMirror) {
    const struct {
        std::vector<int32_t> runs;
        int32_t modules;
    } cases[] = {
        {{2, 2, 2, 2, 2, 2, 2, 2}, 17},        // every boundary at a half or a whole module
        {{10, 10, 10, 10, 10, 10}, 10},        // whole sums only: no carry to turn
        {{3, 1, 3, 1, 3, 1, 3, 2}, 17},        // equal largest carries
        {{6, 4, 5, 7, 3, 9, 5, 4}, 17},        // one largest carry
        {{12, 5, 6, 6, 11, 3}, 10},            // a turn that would leave an element no module
        {{1, 40, 1, 40, 1, 40, 1, 40}, 17},    // sub-module elements pushed up
        {{25, 8, 9, 8, 8, 9, 17, 16}, 17},     // a turned first boundary
        {{8, 9, 8, 8, 9, 17, 16, 25}, 17},     // a turned last-but-one boundary
    };
    for (const auto& c : cases) ExpectReference(c.runs, c.modules);
}

TEST(Pdf417PatternMatcher, RoundingsRefuseWidthsMatchNeverHandsOn) {
    const struct {
        std::vector<int32_t> runs;
        int32_t modules;
    } cases[] = {
        {{}, 17},                                                   // no widths
        {std::vector<int32_t>(17, 2), 17},                          // more than 16
        {{3, 0, 4}, 10},                                            // an empty run
        {{3, -2, 4}, 10},                                           // a negative one
        {{3, 2, 4}, 0},                                             // no modules
        {{1 << 30, 1 << 30}, 17},                                   // sums past 32 bits
    };
    for (const auto& c : cases)
        EXPECT_THROW(Pdf417PatternMatcher::Roundings(c.runs, c.modules), ArgumentOutOfRangeException)
            << ::testing::PrintToString(c.runs);
}

}  // namespace
}  // namespace zelkar::recognition
