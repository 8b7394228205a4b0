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

TEST(Bilinear, InsideReadsTheSameBitsWithoutBorderTests) {
    std::vector<uint8_t> pixels(7 * 5);
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>((k * 37 + 11) % 256);
    const GrayImage image(7, 5, pixels);
    // Every point whose four neighbouring centres lie in the picture, in steps
    // that fall on, between and just off the centres.
    int32_t compared = 0;
    for (double y = 0.5; y < 4.5; y += 0.125)
        for (double x = 0.5; x < 6.5; x += 0.0625 + 0.001) {
            const double plain = GrayPixelAccess::Bilinear(image, x, y);
            EXPECT_EQ(GrayPixelAccess::BilinearInside(image, x, y), plain) << x << ", " << y;
            ++compared;
        }
    EXPECT_GT(compared, 1000);
    EXPECT_DOUBLE_EQ(GrayPixelAccess::BilinearInside(image, 1.5, 2.5), pixels[2 * 7 + 1]);
    // Past the last centres Bilinear still blends in the light outside.
    EXPECT_DOUBLE_EQ(GrayPixelAccess::Bilinear(image, 7.0, 4.5), (pixels[4 * 7 + 6] + 255.0) / 2);
}

}  // namespace
}  // namespace zelkar::recognition
