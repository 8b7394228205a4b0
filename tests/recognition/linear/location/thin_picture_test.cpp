// Pictures too small for any tile group of the region search (a single
// scanned row, a strip a few pixels high) are read along grid lines; larger
// ones keep the located lines.
#include <gtest/gtest.h>

#include <string>

#include "recognition/linear/linear_read_stage.hpp"
#include "recognition/linear/location/region_search.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "../linear_reading_support.hpp"

namespace zelkar::recognition {
namespace {

using R = BarCodeReadType;

TEST(ThinPictures, SizesThatCanHoldATileGroup) {
    // The largest group covers every 5-pixel tile; 60 tiles of 25 square
    // pixels are the smallest accepted area. Shorter sides above 100 pixels
    // are searched halved, with tiles of 10 pixels.
    const struct {
        int32_t width, height;
        bool holds;
    } cases[] = {
        {69, 1, false}, {295, 5, false}, {296, 5, true}, {300, 1, true}, {150, 10, true},
        {145, 10, false}, {101, 101, true}, {0, 50, false}, {50, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinearRegionSearch::CanHoldCandidate(c.width, c.height), c.holds) << c.width << "x" << c.height;
}

TEST(ThinPictures, SingleRowsAreRead) {
    const struct {
        int type;
        const char* data;
        uint64_t mask;
        int32_t pixels, height;
        std::u16string text;
    } cases[] = {
        {13, "1234567", ToBits(R::EAN8), 1, 1, u"1234567"},
        {13, "1234567", ToBits(R::EAN8), 1, 3, u"1234567"},
        {20, "Z12", ToBits(R::Code128), 1, 2, u"Z12"},
    };
    for (const auto& c : cases) {
        GrayImage picture = testing::FromModules(testing::ZintModules(c.type, c.data), c.pixels, c.height, 2);
        ASSERT_FALSE(LinearRegionSearch::CanHoldCandidate(picture.Width, picture.Height)) << c.data;
        testing::GrayScene scene{std::move(picture)};
        scene.context.ReadTypes = c.mask;
        LinearReadStage stage(LinearReadStage::LocatorSource());
        const ResultLog log = stage.ScanAndMerge(scene.context);
        ASSERT_EQ(log.size(), 1u) << c.data << " " << c.height;
        EXPECT_EQ(log[0]->GetText(), c.text);
    }
}

}  // namespace
}  // namespace zelkar::recognition
