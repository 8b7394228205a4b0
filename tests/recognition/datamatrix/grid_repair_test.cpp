// Repair of grids whose rows were sampled one module off: dark lines across
// the box, their thinning and spacing, and the row shift.
#include <gtest/gtest.h>

#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"

namespace zelkar::recognition {
namespace {

TEST(DataMatrixGridRepair, DarkLinesAndTheirThinning) {
    EXPECT_EQ(DataMatrixGridSampler::MergeAdjacentLines({10, 11}, 1), (std::vector<int32_t>{11}));
    EXPECT_EQ(DataMatrixGridSampler::MergeAdjacentLines({10, 11, 12}, 1), (std::vector<int32_t>{12}));
    EXPECT_EQ(DataMatrixGridSampler::MergeAdjacentLines({10, 11, 12, 13}, 1), (std::vector<int32_t>{12}));
    EXPECT_EQ(DataMatrixGridSampler::MergeAdjacentLines({1, 2, 3, 4, 5, 6, 30, 50, 51}, 1),
              (std::vector<int32_t>{4, 51}));
    EXPECT_TRUE(std::isnan(DataMatrixGridSampler::AverageSpacing({5})));
    EXPECT_FLOAT_EQ(DataMatrixGridSampler::AverageSpacing({5, 15, 35}), 15);

    // A box 60 wide and 30 high: a column is dark enough with 9 light pixels of 30, not with 10.
    for (const int light : {9, 10}) {
        GrayImage image(60, 30, 255);
        for (int x = 20; x < 23; ++x)
            for (int y = light; y < 30; ++y) image.Pixels[static_cast<size_t>(y * 60 + x)] = 0;
        const auto lines = DataMatrixGridSampler::FindDarkLines(image, {0, 0}, {60, 30}, true, 1.0f);
        EXPECT_EQ(lines.size(), light == 9 ? 1u : 0u) << light;
    }
}

TEST(DataMatrixGridRepair, RowsShiftedWhereABarConfirmsThem) {
    // A 32 x 32 grid of two regions a side: solid columns 0 and 16, clock columns 15 and 31.
    auto make = [](int gapStart, int gapLength) {
        BitGrid g(32, 32);
        for (int r = 0; r < 32; ++r) {
            g.Set(0, r, true);
            g.Set(16, r, true);
            g.Set(15, r, r % 2 == 0);
            g.Set(31, r, r % 2 == 0);
            g.Set(r, 31, true);
        }
        // Rows sampled one module to the right: the solid side reads light, the bar lies one column on.
        for (int r = gapStart; r < gapStart + gapLength; ++r) {
            for (int c = 31; c >= 1; --c) g.Set(c, r, g.Get(c - 1, r));
            g.Set(0, r, false);
        }
        return g;
    };
    BitGrid shifted = make(5, 6);
    DataMatrixGridSampler::RepairRowShift(shifted, 16);
    for (int r = 5; r < 11; ++r) {
        EXPECT_TRUE(shifted.Get(0, r)) << r;
        EXPECT_TRUE(shifted.Get(16, r)) << r;
        EXPECT_FALSE(shifted.Get(17, r) && shifted.Get(1, r)) << r;
    }
    // A gap of three rows is left alone; a pitch of 0 changes nothing.
    BitGrid shortGap = make(5, 3);
    const auto before = testing::RowsOfGrid(shortGap);
    DataMatrixGridSampler::RepairRowShift(shortGap, 16);
    EXPECT_EQ(testing::RowsOfGrid(shortGap), before);
    BitGrid noPitch = make(5, 6);
    const auto unchanged = testing::RowsOfGrid(noPitch);
    DataMatrixGridSampler::RepairRowShift(noPitch, 0);
    EXPECT_EQ(testing::RowsOfGrid(noPitch), unchanged);
    // A solid column 0 has no gap.
    BitGrid solid = make(0, 0);
    const auto whole = testing::RowsOfGrid(solid);
    DataMatrixGridSampler::RepairRowShift(solid, 16);
    EXPECT_EQ(testing::RowsOfGrid(solid), whole);
    EXPECT_FALSE(DataMatrixGridSampler::FindDarkRun(solid, 40, 0, 4, true).has_value());
}

}  // namespace
}  // namespace zelkar::recognition
