// The run tests of the postal scan: chains of similar bars, the test that
// passes by lines without them, and the light run that ends a symbol.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recognition/postal/postal_walk.hpp"

namespace zelkar::recognition {
namespace {

TEST(PostalScan, SimilarBarsAndSymbolEnd) {
    const std::vector<int32_t> runs = {50, 4, 4, 4, 5, 4, 4, 4, 3, 4, 9, 4, 4, 4, 30};
    EXPECT_EQ(postal::CountSimilarBars(runs, 1, 5), 7);  // every second run from run 1
    EXPECT_EQ(postal::CountSimilarBars(runs, 10, 5), 0);  // not five runs left
    // The closing gap is the first light run off the mean of the gaps.
    std::vector<int32_t> walk;
    for (int i = 0; i < 40; ++i) walk.insert(walk.end(), {3, 3});
    walk.back() = 20;
    walk.insert(walk.end(), {3, 50});
    EXPECT_EQ(postal::FindSymbolEnd(walk), 79);
}

// Lines without similar bars are passed by both ways: wherever the list or
// the list reversed has five similar bars, the test lets it through; the
// cases at the half-width limit and random lists of bars, texture and gaps.
TEST(PostalScan, LinesWithoutSimilarBarsEitherWay) {
    const auto similarSomewhere = [](const std::vector<int32_t>& runs) {
        for (size_t s = 0; s < runs.size(); ++s)
            if (postal::CountSimilarBars(runs, s, 5) >= 5) return true;
        return false;
    };
    const struct {
        std::vector<int32_t> runs;
        bool may;
    } cases[] = {
        {{50, 4, 4, 4, 5, 4, 4, 4, 3, 4, 9, 4, 4, 4, 30}, true},
        {{4, 9, 6, 9, 4, 9, 6, 9, 4}, true},         // 6 is half of 4 above 4: still similar
        {{4, 9, 7, 9, 4, 9, 7, 9, 4}, false},        // 7 is not
        {{4, 1, 4, 1, 4, 1, 4, 1}, false},           // four bars only
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(postal::MayHoldSimilarBars(c.runs, 5), c.may);
        if (!c.may) {
            EXPECT_FALSE(similarSomewhere(c.runs));
        }
    }
    std::mt19937 random(12);
    int32_t passedBy = 0, held = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::vector<int32_t> runs(8 + random() % 40);
        const int32_t pitch = 1 + static_cast<int32_t>(random() % 8);
        for (int32_t& r : runs) r = random() % 3 == 0 ? pitch : 1 + static_cast<int32_t>(random() % (3 * pitch + 2));
        const bool may = postal::MayHoldSimilarBars(runs, 5);
        std::vector<int32_t> reversed(runs.rbegin(), runs.rend());
        if (!may) {
            ASSERT_FALSE(similarSomewhere(runs)) << trial;
            ASSERT_FALSE(similarSomewhere(reversed)) << trial;
        }
        passedBy += !may;
        held += similarSomewhere(runs);
    }
    EXPECT_GT(passedBy, 1000);
    EXPECT_GT(held, 1000);
}

}  // namespace
}  // namespace zelkar::recognition
