// The row check's merge of finder candidates whose centres lie closer than
// half the smaller mean row width: into the one with the larger bounds area,
// the first kept on equal areas, positions examined as the list shrinks;
// the same with hundreds of candidates (a picture of texture).
#include <gtest/gtest.h>

#include <vector>

#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;

// A candidate passing the row check: three row hits `w` wide, `w` / 3 high,
// centred on (x, y).
QrFinderPatternPtr Candidate(int32_t x, int32_t y, int32_t w) {
    auto p = std::make_shared<QrFinderPattern>();
    const int32_t h = w / 3;
    for (int32_t r = 0; r < 3; ++r)
        p->RowHits.push_back(QrFinderRowHit::Make(1.0f, {x - w / 2, y - h / 2 + r * h / 2}, {x + w / 2, y - h / 2 + r * h / 2}));
    p->Bounds = F::BoundsOfHits(p->RowHits);
    p->CentreX = static_cast<float>(x);
    p->CentreY = static_cast<float>(y);
    p->MeanRowWidth = static_cast<float>(w);
    return p;
}

TEST(QrFinderMerge, CloseCandidatesMergeIntoTheLargerOne) {
    const auto small = Candidate(100, 100, 21), large = Candidate(103, 100, 30), twin = Candidate(100, 101, 21);
    const auto apart = Candidate(111, 100, 21);  // 11 pixels: not below half of 21
    struct Case {
        const char* name;
        std::vector<QrFinderPatternPtr> list, kept;
    };
    const Case cases[] = {
        {"larger area wins", {small, large}, {large}},
        {"larger area wins at the first position", {large, small}, {large}},
        {"equal areas keep the first", {small, twin}, {small}},
        {"far enough apart", {small, apart}, {small, apart}},
        // `small` merges into `large`, which is examined again and swallows
        // `apart` (8 pixels, below half of 21) and then `twin`.
        {"a merged candidate is examined again", {small, apart, large, twin}, {large}},
    };
    for (const Case& c : cases) EXPECT_EQ(F::KeepRowCheckedAndMerge(c.list), c.kept) << c.name;
}

TEST(QrFinderMerge, HundredsOfCandidatesMergeAsFew) {
    // 150 groups of three at one centre (widths 20, 30, 12), listed as all
    // first members, then all second, then all third: each group leaves its
    // widest member at the first member's place; a ring of single
    // candidates between them stays.
    std::vector<QrFinderPatternPtr> list, expected;
    std::vector<QrFinderPatternPtr> second, third, singles;
    for (int32_t g = 0; g < 150; ++g) {
        const int32_t x = 60 + 120 * (g % 15), y = 60 + 120 * (g / 15);
        list.push_back(Candidate(x, y, 20));
        second.push_back(Candidate(x + 2, y + 1, 30));
        third.push_back(Candidate(x - 1, y, 12));
        singles.push_back(Candidate(x + 60, y + 60, 24));
        expected.push_back(second.back());
    }
    for (const auto* more : {&second, &third, &singles}) list.insert(list.end(), more->begin(), more->end());
    expected.insert(expected.end(), singles.begin(), singles.end());
    EXPECT_EQ(F::KeepRowCheckedAndMerge(list), expected);
}

}  // namespace
}  // namespace zelkar::recognition
