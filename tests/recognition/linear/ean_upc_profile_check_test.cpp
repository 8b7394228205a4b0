// The gray-profile look at an EAN/UPC reading: on a blurred row where a
// threshold makes narrow spaces vanish, each digit's pattern is weighed
// against the other values its place allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/linear/ean_upc_profile_check.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "run_builders.hpp"

namespace zelkar::recognition::testing {
namespace {

constexpr int32_t kPx = 3;  // pixels a module
const PointF kFrom{10.0f * kPx, 4.0f};
const PointF kTo{(10.0f + 95) * kPx, 4.0f};

// The EAN-13 drawn at kPx a module, blurred along its rows by three box
// passes (about 0.8 module), on dark and light levels.
GrayImage Blurred(const std::string& digits, uint8_t dark = 0, uint8_t light = 255) {
    GrayImage image = RowPicture(Ean13Runs(digits, kPx), 9);
    for (uint8_t& p : image.Pixels) p = p == 0 ? dark : light;
    for (int pass = 0; pass < 3; ++pass) {
        for (int32_t y = 0; y < image.Height; ++y) {
            std::vector<uint8_t> row(image.Pixels.begin() + y * image.Width,
                                     image.Pixels.begin() + (y + 1) * image.Width);
            for (int32_t x = 0; x < image.Width; ++x) {
                int sum = 0, n = 0;
                for (int32_t d = -2; d <= 2; ++d)
                    if (x + d >= 0 && x + d < image.Width) sum += row[static_cast<size_t>(x + d)], ++n;
                image.Pixels[static_cast<size_t>(y * image.Width + x)] = static_cast<uint8_t>(sum / n);
            }
        }
    }
    return image;
}

TEST(EanUpcProfileCheck, OwnDigitsFitAndAMisreadDigitIsNamed) {
    const std::u16string digits = u"5901234123457";
    const GrayImage picture = Blurred("5901234123457");
    const std::u16string values = *Ean13Reader::Values(digits);
    const auto own = EanUpcProfileCheck::Weigh(picture, kFrom, kTo, values, {-1, 0, 1});
    ASSERT_TRUE(own.has_value());
    ASSERT_EQ(own->size(), 12u);
    for (size_t i = 0; i < own->size(); ++i) {
        EXPECT_EQ((*own)[i].Best, values[i]) << i;
        EXPECT_FLOAT_EQ((*own)[i].Ratio, 1) << i;
    }
    // Values read in place of the printed ones (set A 2 as 8, set C 1 as 7
    // and 7 as 1, set B 4 as set B 8): each misfits far more than the
    // printed value, which is named.
    const struct {
        size_t place;
        char16_t read;
    } misreads[] = {{3, 8}, {6, 27}, {11, 21}, {5, 18}};
    for (const auto& m : misreads) {
        std::u16string misread = values;
        misread[m.place] = m.read;
        const auto weighed = EanUpcProfileCheck::Weigh(picture, kFrom, kTo, misread, {0});
        ASSERT_TRUE(weighed.has_value());
        EXPECT_EQ((*weighed)[m.place].Best, values[m.place]) << m.place;
        EXPECT_GT((*weighed)[m.place].Ratio, 3) << m.place;
    }
}

TEST(EanUpcProfileCheck, NothingWithoutContrastOrOutsideThePicture) {
    const std::u16string values = *Ean13Reader::Values(u"5901234123457");
    EXPECT_FALSE(EanUpcProfileCheck::Weigh(Blurred("5901234123457", 120, 130), kFrom, kTo, values, {0}));
    const GrayImage picture = Blurred("5901234123457");
    EXPECT_FALSE(EanUpcProfileCheck::Weigh(picture, kFrom, {kTo.X + 200, kTo.Y}, values, {0}));
    EXPECT_FALSE(EanUpcProfileCheck::Weigh(picture, kFrom, kTo, values, {-50}));
    EXPECT_FALSE(EanUpcProfileCheck::Weigh(picture, kFrom, kFrom, values, {0}));
    EXPECT_FALSE(EanUpcProfileCheck::Weigh(picture, kFrom, kTo, u"12345", {0}));
    EXPECT_FALSE(EanUpcProfileCheck::Weigh(GrayImage(), kFrom, kTo, values, {0}));
}

}  // namespace
}  // namespace zelkar::recognition::testing
