/*
 * Follows colours from a packed 32-bit ARGB value through the 5 by 5 colour matrix to work on
 * whole pixel arrays. ImageAttributes gathers the settings: it multiplies matrices together and
 * flattens its colour map into a list that alternates old and new colours. ImageAttributesRenderer
 * takes such lists, thresholds and opacities; its remap and threshold steps change the pixels in
 * place.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/color_matrix.hpp"
#include "graphics/image_attributes.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

TEST(ArgbColor, ComponentsClampAndPack) {
    // Arguments run alpha, red, green, blue, and each is clamped to 0 to 255 before packing: 300
    // becomes FF, -5 becomes 00, 128 is 80.
    EXPECT_EQ(ArgbColor(300, -5, 128, 255).Value(), 0xFF0080FFu);
    EXPECT_EQ(ArgbColor(0, 256, 0, 1).Value(), 0x00FF0001u);
    const ArgbColor c(300, -5, 128, 255);
    EXPECT_EQ(c.A(), 255);
    EXPECT_EQ(c.R(), 0);
    EXPECT_EQ(c.G(), 128);
    EXPECT_EQ(c.GetHashCode(), static_cast<int32_t>(0xFF0080FFu));
    // The text is the value read as a signed 32-bit number: 0xFF0080FF - 2^32 = -16744193.
    EXPECT_EQ(c.ToString(), u"-16744193");
}

TEST(ArgbColor, AbsentAndTransparentBlackAreDistinct) {
    const ArgbColor black = ArgbColor::FromArgb(0);
    const ArgbColor same = ArgbColor::FromArgb(0);
    const ArgbColor red = ArgbColor::FromArgb(0xFFFF0000);
    // A null pointer stands for an absent colour. It equals only another null, never the colour
    // whose value is 0.
    EXPECT_TRUE(ArgbColor::AreEqual(nullptr, nullptr));
    EXPECT_FALSE(ArgbColor::AreEqual(nullptr, &black));
    EXPECT_FALSE(ArgbColor::AreEqual(&black, nullptr));
    EXPECT_TRUE(ArgbColor::AreEqual(&black, &same));
    EXPECT_FALSE(ArgbColor::AreEqual(&black, &red));
    EXPECT_FALSE(black.Equals(nullptr));

    // Conversion maps the value 0 to the empty platform colour, whereas red comes out as a valid
    // ARGB value.
    EXPECT_TRUE(PlatformColorConverter::FromArgbColor(black).IsEmpty());
    const Color platform = PlatformColorConverter::FromArgbColor(red);
    EXPECT_FALSE(platform.IsEmpty());
    EXPECT_EQ(platform.Argb(), 0xFFFF0000u);
    EXPECT_EQ(platform.StateFlags, Color::kStateArgbValueValid);
}

TEST(ColorMatrix, ElementsIdentityAndIndexChecks) {
    // A default-built matrix is not the identity, so code that accumulates has to start from
    // Identity().
    ColorMatrix zero;
    EXPECT_FALSE(zero.IsIdentity());
    ColorMatrix id = ColorMatrix::Identity();
    EXPECT_TRUE(id.IsIdentity());
    id.SetElement(4, 0, 0.5f);
    EXPECT_FALSE(id.IsIdentity());
    EXPECT_EQ(id.Element(4, 0), 0.5f);
    // Row and column are checked separately. With the 25 elements stored row by row, an unchecked
    // (0, 5) would land on (1, 0).
    for (auto [r, c] : {std::pair{5, 0}, {0, 5}, {-1, 0}, {0, -1}}) {
        EXPECT_THROW(id.SetElement(r, c, 1), IndexOutOfRangeException);
        EXPECT_THROW(static_cast<void>(id.Element(r, c)), IndexOutOfRangeException);
    }
}

TEST(ColorMatrix, MultiplyIsRowTimesColumnAndFilterRowsAreTransposed) {
    ColorMatrix a = ColorMatrix::Identity();
    a.SetElement(0, 0, 2);    // red doubled
    a.SetElement(4, 1, 0.25f);  // green offset
    ColorMatrix b = ColorMatrix::Identity();
    b.SetElement(0, 1, 1);  // red feeds green
    const ColorMatrix c = ColorMatrix::Multiply(&a, &b);
    EXPECT_EQ(c.Element(0, 0), 2);
    // The order of the factors matters: b times a would give 1 here instead of 2.
    EXPECT_EQ(c.Element(0, 1), 2);  // a[0][0] * b[0][1]
    EXPECT_EQ(c.Element(4, 1), 0.25f);
    EXPECT_EQ(c.Element(1, 1), 1);
    EXPECT_THROW(ColorMatrix::Multiply(nullptr, &b), ArgumentNullException);
    EXPECT_THROW(ColorMatrix::Multiply(&a, nullptr), ArgumentNullException);

    // The filter wants five inputs for each output channel, so element (r, c) moves to index c * 5
    // + r. The green offset (4, 1) lands at 1 * 5 + 4 = 9.
    const auto rows = c.ToFilterRows();
    // Row of output green: (m[0][1], m[1][1], m[2][1], m[3][1], m[4][1]).
    EXPECT_EQ(rows[5], 2);
    EXPECT_EQ(rows[6], 1);
    EXPECT_EQ(rows[9], 0.25f);
    EXPECT_EQ(rows[0], 2);
}

TEST(ImageAttributes, MatrixStartsAsIdentityAndAccumulates) {
    ImageAttributes attributes;
    EXPECT_FALSE(attributes.colorMatrix);
    EXPECT_THROW(attributes.MultiplyColorMatrix(nullptr), ArgumentNullException);
    ColorMatrix half = ColorMatrix::Identity();
    half.SetElement(3, 3, 0.5f);
    attributes.MultiplyColorMatrix(&half);
    // The first call started from the identity and stored 0.5; this one multiplies the stored
    // matrix again, 0.5 * 0.5 = 0.25.
    const ColorMatrix& stored = attributes.MultiplyColorMatrix(&half);
    EXPECT_EQ(stored.Element(3, 3), 0.25f);
    EXPECT_EQ(stored.Element(0, 0), 1);

    EXPECT_FALSE(attributes.colorMap);
    // Flattening creates the missing map as a side effect, which is why the map can be used right
    // after.
    EXPECT_TRUE(attributes.FlattenColorMap().empty());
    ASSERT_TRUE(attributes.colorMap);
    attributes.colorMap->push_back({ArgbColor::FromArgb(1), ArgbColor::FromArgb(2)});
    EXPECT_EQ(attributes.FlattenColorMap(), (std::vector<ArgbColor>{ArgbColor::FromArgb(1), ArgbColor::FromArgb(2)}));
}

TEST(ImageAttributesRenderer, RemapTakesFirstMatchingPair) {
    // The list reads as old, new, old, new. The second pair for black, to green, is never reached
    // because the first one matches.
    const std::vector<ArgbColor> list{ArgbColor::FromArgb(0xFF000000), ArgbColor::FromArgb(0xFFFFFFFF),
                                      ArgbColor::FromArgb(0xFF000000), ArgbColor::FromArgb(0xFF00FF00),
                                      ArgbColor::FromArgb(0xFFFFFFFF), ArgbColor::FromArgb(0xFF0000FF)};
    std::vector<uint32_t> px{0xFF000000, 0xFFFFFFFF, 0x12345678};
    ImageAttributesRenderer::RemapPixels(list, px);
    // Black becomes white and stays white (one pair per pixel).
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF0000FF, 0x12345678}));

    std::vector<uint32_t> untouched{1, 2};
    // A list of one colour holds no pair and is ignored without an error.
    ImageAttributesRenderer::RemapPixels(std::span<const ArgbColor>(list.data(), 1), untouched);
    EXPECT_EQ(untouched, (std::vector<uint32_t>{1, 2}));
}

TEST(ImageAttributesRenderer, OddRemapListFailsWithoutChangingPixels) {
    const std::vector<ArgbColor> odd{ArgbColor::FromArgb(1), ArgbColor::FromArgb(2), ArgbColor::FromArgb(3)};
    std::vector<uint32_t> matched{1, 1};
    ImageAttributesRenderer::RemapPixels(odd, matched);  // never reaches the unpaired colour
    EXPECT_EQ(matched, (std::vector<uint32_t>{2, 2}));
    std::vector<uint32_t> px{1, 7};
    // Pixel 7 matches no pair and runs into the colour without a partner. Pixel 1 had already
    // found its replacement, yet it stays 1, so a failure must not leave the array half changed.
    EXPECT_THROW(ImageAttributesRenderer::RemapPixels(odd, px), IndexOutOfRangeException);
    EXPECT_EQ(px, (std::vector<uint32_t>{1, 7}));
}

TEST(ImageAttributesRenderer, ThresholdAndOpacity) {
    std::vector<uint32_t> px{0x0AC80000, 0xFF646464};
    // One bright channel is enough: red 200 lies above 0.5 * 255 = 127.5 and gives white, although
    // the three channels average only 67. Grey 100 lies below and gives black. Alpha is kept in
    // both cases.
    ImageAttributesRenderer::ThresholdPixels(px, 0.5f);
    EXPECT_EQ(px, (std::vector<uint32_t>{0x0AFFFFFF, 0xFF000000}));
    std::vector<uint32_t> keep{0x0AC80000};
    // Thresholds outside 0 to 1 switch the step off.
    ImageAttributesRenderer::ThresholdPixels(keep, -1);
    ImageAttributesRenderer::ThresholdPixels(keep, 1.5f);
    EXPECT_EQ(keep[0], 0x0AC80000u);

    // The result -1 means that no opacity filter is needed, both for full opacity and for the
    // lowest float.
    EXPECT_EQ(ImageAttributesRenderer::OpacityFilterAlpha(1), -1);
    EXPECT_EQ(ImageAttributesRenderer::OpacityFilterAlpha(std::numeric_limits<float>::lowest()), -1);
    EXPECT_EQ(ImageAttributesRenderer::OpacityFilterAlpha(0), 0);
    // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(ImageAttributesRenderer::OpacityFilterAlpha(0.5f), 127);
}
