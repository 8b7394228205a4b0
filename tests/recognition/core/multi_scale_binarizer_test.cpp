// The multi-scale driver against its steps composed in full: the local
// statistics, then every level binarised, its components kept by size and
// their thresholds spread, whether or not a level can keep any.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "recognition/core/document_binarizer.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {
namespace {

GrayImage PlainMultiScale(const GrayImage& image, int32_t r, int32_t f, int32_t levels, float k, float n) {
    GrayImage thresholds;
    DocumentBinarizer::LocalStatistics(image, 1, r, thresholds, n, nullptr);
    const float side = static_cast<float>(2 * r + 1);
    float area = side * 0.7f * side;
    const float fullSize = static_cast<float>(image.Width) * static_cast<float>(image.Height);
    GrayImage level;
    int32_t scale = 1;
    for (int32_t i = 0; i <= levels - 2; ++i) {
        level = DocumentBinarizer::DownscaleBlockMean(i == 0 ? image : level, f);
        const float ff = static_cast<float>(f) * static_cast<float>(f);
        const float maxSize = i == levels - 2 ? fullSize : area * ff;
        GrayImage levelThresholds;
        GrayImage binary = DocumentBinarizer::BinarizeMinMaxMean(level, r, levelThresholds, k);
        DocumentBinarizer::RemoveComponentsBySize(binary, SaturatingCast<int32_t>(area * 0.9f / ff),
                                                  SaturatingCast<int32_t>(maxSize));
        scale *= f;
        DocumentBinarizer::SpreadThresholds(thresholds, binary, levelThresholds, scale);
        area = maxSize;
    }
    return DocumentBinarizer::ApplyThresholdImage(image, thresholds);
}

// Bars of random widths and levels under a lighting slope with noise, in
// sizes whose quarter level holds fewer pixels than it could keep, about as
// many, and more; a radius whose half level is too small as well.
TEST(MultiScaleBinarizerTest, EqualsEveryLevelComposedInFull) {
    struct Case {
        int32_t Width, Height, Radius;
    };
    const Case cases[] = {{40, 30, 30},  {190, 190, 30}, {196, 196, 30}, {200, 200, 30}, {260, 90, 30},
                          {300, 260, 30}, {61, 400, 30}, {3, 3, 30},     {90, 60, 6},    {30, 20, 12}};
    std::mt19937 random(5);
    for (const Case& c : cases) {
        GrayImage image(c.Width, c.Height);
        std::vector<uint8_t> columns(static_cast<size_t>(c.Width));
        bool dark = true;
        for (int32_t x = 0; x < c.Width;) {
            const int32_t width = 1 + static_cast<int32_t>(random() % 7);
            const int32_t level = dark ? 30 + static_cast<int32_t>(random() % 60) : 150 + static_cast<int32_t>(random() % 80);
            for (int32_t i = 0; i < width && x < c.Width; ++i, ++x) columns[static_cast<size_t>(x)] = static_cast<uint8_t>(level);
            dark = !dark;
        }
        for (int32_t y = 0; y < c.Height; ++y)
            for (int32_t x = 0; x < c.Width; ++x) {
                const int32_t v = columns[static_cast<size_t>(x)] - y / 8 + static_cast<int32_t>(random() % 9) - 4;
                image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(c.Width) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        const GrayImage expected = PlainMultiScale(image, c.Radius, 2, 3, 0.52f, 0.1f);
        const GrayImage binary = DocumentBinarizer::BinarizeMultiScale(image, c.Radius, 1, 2, 3, 0.52f, 0.1f);
        ASSERT_EQ(binary.Width, expected.Width);
        ASSERT_EQ(binary.Height, expected.Height);
        EXPECT_EQ(binary.Pixels, expected.Pixels) << c.Width << "x" << c.Height << " r" << c.Radius;
    }
}

}  // namespace
}  // namespace zelkar::recognition
