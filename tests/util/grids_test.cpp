/*
 * Checks pixel access on gray images and the building, copying and size limits of the typed grids.
 * Cells lie row by row in one vector, and several checks read that vector directly to confirm the
 * index behind a coordinate. Pixel access tolerates coordinates outside the image, whereas
 * constructors throw on sizes they can't hold.
 */
#include <gtest/gtest.h>

#include "recognition/core/gray_image.hpp"
#include "util/errors.hpp"
#include "util/grids.hpp"

using namespace zelkar;
using recognition::GrayImage;
namespace GrayPixelAccess = recognition::GrayPixelAccess;

TEST(GrayPixelAccess, OutsideReadsWhiteAndIgnoresWrites) {
    GrayImage image(4, 3);
    // Each pixel holds its own index, so (3, 2) must read 2 * 4 + 3 = 11.
    for (int i = 0; i < 12; ++i) image.Pixels[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(GrayPixelAccess::GetPixel(image, 3, 2), 11);
    EXPECT_EQ(GrayPixelAccess::GetPixelAtPoint(image, Point{1, 1}), 5);
    EXPECT_EQ(GrayPixelAccess::GetValueAtPoint(image, Point{1, 1}), 5);
    struct Outside { int32_t x, y; } outside[] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}};
    for (auto o : outside) EXPECT_EQ(GrayPixelAccess::GetPixel(image, o.x, o.y), 255) << o.x << "," << o.y;
    const auto before = image.Pixels;
    for (auto o : outside) GrayPixelAccess::SetPixel(image, o.x, o.y, 7);
    // Without a bounds check on x, the write to (4, 0) would land on index 4, the first pixel of
    // the next row.
    EXPECT_EQ(image.Pixels, before);
    GrayPixelAccess::SetPixel(image, 3, 2, 99);
    EXPECT_EQ(image.Pixels[11], 99);

    // A pixel array shorter than the size: the missing pixels read white.
    GrayImage shortImage(4, 3, std::vector<uint8_t>(5, 0));
    EXPECT_EQ(GrayPixelAccess::GetPixel(shortImage, 0, 1), 0);
    // Index 5 is the first one past the five pixels present, though the coordinate is inside the
    // image.
    EXPECT_EQ(GrayPixelAccess::GetPixel(shortImage, 1, 1), 255);
    GrayPixelAccess::SetPixel(shortImage, 3, 2, 1);
    EXPECT_EQ(shortImage.Pixels.size(), 5u);
}

TEST(Grids, ConstructionAndCopies) {
    GrayImage image(2, 1);
    image.Pixels[1] = 200;
    const FloatGrid fromImage = recognition::ToFloatGrid(image);
    EXPECT_EQ(fromImage.Cells[1], 200.0f);
    EXPECT_EQ(fromImage.Width, 2);

    // The fill value is narrowed to a signed byte, so 255 is stored as -1.
    const SByteGrid marks(2, 2, 255);
    for (int8_t v : marks.Cells) EXPECT_EQ(v, -1);
    const SByteGrid zero(2, 2, 0);
    for (int8_t v : zero.Cells) EXPECT_EQ(v, 0);

    ShortGrid original(3, 2, 7);
    const ShortGrid copy = original;
    original.At(1, 1) = 9;
    EXPECT_EQ(copy.At(1, 1), 7);
    EXPECT_EQ(original.Cells[4], 9);

    const ColorGrid colors(2, 2);
    for (const auto& c : colors.Cells) EXPECT_FALSE(c.has_value());
    EXPECT_EQ(IntGrid(3, 3).Cells.size(), 9u);
    EXPECT_EQ(FloatGrid(2, 2, 1.5f).Cells[3], 1.5f);
}

TEST(Grids, SizesAreCheckedBeforeAllocation) {
    EXPECT_THROW(IntGrid(-1, 2), ArgumentOutOfRangeException);
    EXPECT_THROW(IntGrid(2, -1), ArgumentOutOfRangeException);
    // The product is 2^32, which wraps to 0 in 32 bits and would look like an empty grid.
    EXPECT_THROW(IntGrid(65536, 65536), ArgumentOutOfRangeException);
    // 46341 squared is 2147488281, just above the largest 32-bit signed value.
    EXPECT_THROW(FloatGrid(46341, 46341), ArgumentOutOfRangeException);
    EXPECT_THROW(GrayImage(70000, 70000), ArgumentOutOfRangeException);
    EXPECT_NO_THROW(IntGrid(0, 100000));
}
