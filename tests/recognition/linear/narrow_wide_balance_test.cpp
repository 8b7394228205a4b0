// The balanced runs of a row whose bars blur into its spaces: the lower
// quartile of each colour's widths (the row's two ends left out) decides,
// and rows whose narrow widths are all wide enough have nothing to balance,
// however their widths lie about the quartile.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "recognition/linear/code39_codabar_widths.hpp"

namespace zelkar::recognition::testing {
namespace {

// The lower quartile of one colour: the widths at 1 + parity, 3 + parity, ...
// short of the last run, in order, the one a quarter of the way up.
int32_t Quartile(const std::vector<int32_t>& runs, size_t parity) {
    std::vector<int32_t> w;
    for (size_t i = 1 + parity; i + 1 < runs.size(); i += 2) w.push_back(runs[i]);
    if (w.empty()) return 0;
    std::sort(w.begin(), w.end());
    return w[w.size() / 4];
}

// What Balance gives by the quartiles themselves.
bool Expected(const std::vector<int32_t>& runs, std::vector<int32_t>& balanced) {
    if (runs.size() < 5) return false;
    const int32_t odd = Quartile(runs, 0), even = Quartile(runs, 1);
    const int32_t d = even - odd;
    if (d == 0 || std::min(odd, even) > NarrowWideReading::kBalancedNarrowMost || std::min(odd, even) < 1)
        return false;
    balanced.clear();
    for (size_t i = 0; i < runs.size(); ++i) balanced.push_back(std::max(1, 2 * runs[i] + (i % 2 == 0 ? -d : d)));
    return true;
}

TEST(NarrowWideBalance, QuartilesAboutTheNarrowLimit) {
    struct Case {
        std::string name;
        std::vector<int32_t> runs;
        bool balanced;
    };
    // Eight widths of each colour between the two ends: the quartile is the
    // third narrowest.
    const std::vector<Case> cases = {
        {"both colours 4 and wider", {30, 4, 4, 4, 4, 9, 9, 4, 4, 4, 4, 9, 9, 4, 4, 4, 4, 30}, false},
        {"spaces 3, bars 4", {30, 4, 3, 4, 3, 9, 9, 4, 3, 4, 3, 9, 9, 4, 3, 4, 3, 30}, true},
        {"two 3s: quartile 4", {30, 4, 3, 4, 3, 9, 9, 4, 4, 4, 4, 9, 9, 4, 4, 4, 4, 30}, false},
        {"three 3s: quartile 3", {30, 4, 3, 4, 3, 9, 9, 4, 3, 4, 4, 9, 9, 4, 4, 4, 4, 30}, true},
        {"equal quartiles", {30, 2, 2, 2, 2, 6, 6, 2, 2, 2, 2, 6, 6, 2, 2, 2, 2, 30}, false},
        {"bars blurred wide", {30, 3, 1, 3, 1, 7, 5, 3, 1, 3, 1, 7, 5, 3, 1, 3, 1, 30}, true},
        {"too short", {30, 3, 1, 30}, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> balanced, expected;
        EXPECT_EQ(NarrowWideReading::Balance(c.runs, balanced), c.balanced) << c.name;
        ASSERT_EQ(Expected(c.runs, expected), c.balanced) << c.name;
        if (c.balanced) EXPECT_EQ(balanced, expected) << c.name;
    }
}

TEST(NarrowWideBalance, RandomRowsAsTheQuartilesSay) {
    std::mt19937 random(5);
    int32_t balancedRows = 0;
    for (int k = 0; k < 400; ++k) {
        std::vector<int32_t> runs(static_cast<size_t>(5 + k % 60));
        std::uniform_int_distribution<int32_t> width(1, 2 + k % 7);
        for (int32_t& w : runs) w = width(random);
        std::vector<int32_t> balanced, expected;
        const bool made = NarrowWideReading::Balance(runs, balanced);
        ASSERT_EQ(made, Expected(runs, expected)) << k;
        if (made) {
            EXPECT_EQ(balanced, expected) << k;
            ++balancedRows;
        }
    }
    EXPECT_GT(balancedRows, 50);
    EXPECT_LT(balancedRows, 350);
}

}  // namespace
}  // namespace zelkar::recognition::testing
