// Bilinear gray values between pixel centres, light outside the picture and
// where a short pixel array ends.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {
namespace {

TEST(Bilinear, CentresMidpointsAndOutside) {
    const GrayImage image(2, 2, std::vector<uint8_t>{0, 100, 200, 40});
    const struct {
        double x, y, value;
    } cases[] = {
        {0.5, 0.5, 0},      {1.5, 0.5, 100},   {0.5, 1.5, 200},  {1.5, 1.5, 40},  // centres
        {1.0, 0.5, 50},     {1.0, 1.0, 85},    {0.5, 1.0, 100},                  // between centres
        {0.0, 0.5, 127.5},  {-3.0, -3.0, 255}, {2.5, 0.5, 255},                  // at and past the border
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GrayPixelAccess::Bilinear(image, c.x, c.y), c.value) << c.x << ", " << c.y;
}

TEST(Bilinear, PixelsMissingFromAShortArrayAreLight) {
    const GrayImage image(3, 3, std::vector<uint8_t>{10, 10, 10, 10});
    EXPECT_DOUBLE_EQ(GrayPixelAccess::Bilinear(image, 0.5, 1.5), 10);
    EXPECT_DOUBLE_EQ(GrayPixelAccess::Bilinear(image, 1.5, 1.5), 255);
    EXPECT_DOUBLE_EQ(GrayPixelAccess::Bilinear(image, 2.5, 2.5), 255);
}

}  // namespace
}  // namespace zelkar::recognition
