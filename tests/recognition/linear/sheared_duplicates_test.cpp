// Sheared symbols are read along lines at several heights; one symbol is one
// result, while two identical labels beside or above each other stay two.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image.hpp"
#include "linear_reading_support.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition::testing {
namespace {

// Each row moved right by its height times tan(degrees), linearly
// interpolated, white where nothing lands.
GrayImage Sheared(const GrayImage& image, double degrees) {
    const double t = std::tan(degrees * std::acos(-1.0) / 180);
    const int32_t extra = static_cast<int32_t>(std::ceil(t * image.Height));
    GrayImage out(image.Width + extra, image.Height, 255);
    auto at = [&](int32_t x, int32_t y) -> double {
        return x < 0 || x >= image.Width ? 255.0 : image.Pixels[static_cast<size_t>(x + y * image.Width)];
    };
    for (int32_t y = 0; y < image.Height; ++y) {
        for (int32_t x = 0; x < out.Width; ++x) {
            const double sx = x - t * y;
            const int32_t x0 = static_cast<int32_t>(std::floor(sx));
            const double f = sx - x0;
            out.Pixels[static_cast<size_t>(x + y * out.Width)] =
                static_cast<uint8_t>(std::lround((1 - f) * at(x0, y) + f * at(x0 + 1, y)));
        }
    }
    return out;
}

// Two copies of the picture, side by side or one above the other, a gap
// of white between them.
GrayImage Twice(const GrayImage& image, bool above, int32_t gap) {
    GrayImage out(above ? image.Width : 2 * image.Width + gap, above ? 2 * image.Height + gap : image.Height, 255);
    for (int32_t copy = 0; copy < 2; ++copy) {
        const int32_t ox = above ? 0 : copy * (image.Width + gap), oy = above ? copy * (image.Height + gap) : 0;
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width; ++x)
                out.Pixels[static_cast<size_t>(ox + x + (oy + y) * out.Width)] =
                    image.Pixels[static_cast<size_t>(x + y * image.Width)];
    }
    return out;
}

GrayImage ZintPicture(int type, const std::string& data) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zelkar-sheared-" + std::to_string(type) + "-" + std::to_string(::getpid()) + ".png");
    zelkar::testing::CommandOutput("zint -b " + std::to_string(type) + " --quietzones -d " + data + " -o '" +
                                   path.string() + "' 2>/dev/null");
    if (!std::filesystem::exists(path)) return GrayImage(1, 1, 255);
    const auto picture = graphics::ImageBase::FromFile(path.string());
    GrayImage gray = GrayImage::FromImage(picture.get());
    std::filesystem::remove(path);
    return gray;
}

size_t CountOf(const ResultLog& log, uint64_t type, const std::string& text) {
    size_t n = 0;
    for (const auto& r : log)
        if (r->ReadType == type && Utf16ToUtf8(r->GetText()) == text) ++n;
    return n;
}

struct Case {
    int zintType;
    uint64_t readType;
    std::string data, text;
    std::vector<bool> twice;  // pairs checked: beside (false), above (true)
};

TEST(ShearedDuplicates, OneSymbolIsOneResultAndTwoLabelsStayTwo) {
    const Case cases[] = {{13, ZELKAR_READ_EAN13, "590123412345", "590123412345", {false, true}},
                          {34, ZELKAR_READ_UPCA, "01234567890", "01234567890", {true}}};
    for (const Case& c : cases) {
        const GrayImage upright = ZintPicture(c.zintType, c.data);
        ASSERT_GT(upright.Width, 1) << "zint made no picture";
        // Sheared by 8 and 12 degrees, the located rows hold the symbol at
        // two heights.
        for (double degrees : {8.0, 12.0}) {
            const ResultLog log = ReadLinear(Sheared(upright, degrees), c.readType);
            EXPECT_EQ(CountOf(log, c.readType, c.text), 1u) << c.text << " sheared " << degrees;
        }
        for (bool above : c.twice) {
            const ResultLog log = ReadLinear(Twice(Sheared(upright, 8), above, 40), c.readType);
            EXPECT_EQ(CountOf(log, c.readType, c.text), 2u) << c.text << (above ? " above" : " beside");
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
