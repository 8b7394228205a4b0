/*
 * Runs the ImageAttributesRenderer steps on bitmaps one pixel high and compares the pixels as ARGB
 * words. A step takes ownership of a bitmap and hands one back, either the same object or a new
 * one, so the tests keep the raw address from before the move to tell which it was. Threshold and
 * remap alter an RGBA 8888 bitmap in place, while an opacity that has an effect yields a new
 * bitmap. ApplyAttributes chains remap, matrix and threshold on a copy, so the caller's pixels are
 * not modified.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/color_matrix.hpp"
#include "graphics/image_attributes.hpp"
#include "platform/raster/bitmap.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::graphics;
using raster::AlphaType;
using raster::Bitmap;
using raster::ColorType;

namespace {

// The number of words is the width, so entry i read back later is pixel (i, 0). With the
// premultiplied default, partly transparent colours can come back slightly rounded.
std::unique_ptr<Bitmap> MakeBitmap(const std::vector<uint32_t>& argb, ColorType ct = ColorType::Rgba8888,
                                   AlphaType at = AlphaType::Premul) {
    auto bitmap = Bitmap::Make(raster::ImageInfo::Make(static_cast<int32_t>(argb.size()), 1, ct, at));
    EXPECT_TRUE(bitmap);
    EXPECT_TRUE(bitmap->WritePixels(argb));
    return bitmap;
}

std::vector<ArgbColor> Colors(const std::vector<uint32_t>& words) {
    std::vector<ArgbColor> out;
    for (uint32_t w : words) out.push_back(ArgbColor::FromArgb(w));
    return out;
}

// Shifts for an ARGB word: 24 is alpha, 16 red, 8 green and 0 blue.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Every channel within one step (premultiplied storage rounds).
void ExpectNear(uint32_t actual, uint32_t expected, const char* what) {
    // Compared channel by channel, since one step in red already changes the whole word by
    // 0x10000.
    for (int shift : {24, 16, 8, 0}) {
        EXPECT_LE(std::abs(Channel(actual, shift) - Channel(expected, shift)), 1)
            << what << std::hex << ": got 0x" << actual << ", expected 0x" << expected;
    }
}

}  // namespace

TEST(ImageAttributesBitmap, ThresholdKeepsAlphaAndPicksWhiteOrBlack) {
    // At 0.5 the limit is 127.5. The first pixel's red is 200 at alpha 10, stored premultiplied as
    // about 8, so it turns white only if the colour is unpremultiplied first. Grey 100 falls below
    // and turns black. In the third pixel green alone reaches 128, which shows that one channel
    // over the limit is enough.
    auto bitmap = MakeBitmap({0x0AC80000, 0xFF646464, 0xFF008000});
    Bitmap* before = bitmap.get();
    auto out = ImageAttributesRenderer::ApplyThreshold(std::move(bitmap), 0.5f);
    ASSERT_EQ(out.get(), before);  // changed in place
    EXPECT_EQ(out->ReadPixels(), (std::vector<uint32_t>{0x0AFFFFFF, 0xFF000000, 0xFFFFFFFF}));

    // Outside 0..1 (and NaN) nothing happens.
    for (float t : {-0.01f, 1.01f, std::numeric_limits<float>::quiet_NaN()}) {
        out = ImageAttributesRenderer::ApplyThreshold(std::move(out), t);
        EXPECT_EQ(out.get(), before);
        EXPECT_EQ(out->ReadPixels(), (std::vector<uint32_t>{0x0AFFFFFF, 0xFF000000, 0xFFFFFFFF}));
    }

    // An RGB 565 bitmap is converted to RGBA 8888 first.
    auto opaque = MakeBitmap({0xFFFF0000, 0xFF000000}, ColorType::Rgb565, AlphaType::Opaque);
    // At threshold 1 a channel of 255 still turns white, so reaching the limit counts as passing.
    auto converted = ImageAttributesRenderer::ApplyThreshold(std::move(opaque), 1.0f);
    EXPECT_EQ(converted->GetColorType(), ColorType::Rgba8888);
    EXPECT_EQ(converted->ReadPixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000}));
}

TEST(ImageAttributesBitmap, OpacityScalesColourAndAlpha) {
    auto bitmap = MakeBitmap({0xFFFF0000, 0x80204060});
    Bitmap* before = bitmap.get();
    // Values of 1 and above and negative ones leave the bitmap alone. Negative values are not
    // clamped to 0, which would erase the picture as the call with 0 below does.
    for (float o : {1.0f, 1.5f, std::numeric_limits<float>::lowest(), -0.5f}) {
        bitmap = ImageAttributesRenderer::ApplyOpacity(std::move(bitmap), o);
        EXPECT_EQ(bitmap.get(), before) << o;
    }
    EXPECT_EQ(bitmap->ReadPixels(), (std::vector<uint32_t>{0xFFFF0000, 0x80204060}));

    auto clear = ImageAttributesRenderer::ApplyOpacity(MakeBitmap({0xFFFF0000, 0x80204060}), 0);
    EXPECT_EQ(clear->Info(), raster::ImageInfo::Make(2, 1, ColorType::Rgba8888, AlphaType::Premul));
    EXPECT_EQ(clear->ReadPixels(), (std::vector<uint32_t>{0, 0}));

    // 0.5 gives the filter alpha 127: alpha scaled, colour unchanged once unpremultiplied.
    auto half = ImageAttributesRenderer::ApplyOpacity(std::move(bitmap), 0.5f);
    // An opacity inside the range produces a new bitmap, unlike the values in the loop above.
    EXPECT_NE(half.get(), before);
    const auto px = half->ReadPixels();
    // 0.5 * 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(Channel(px[0], 24), 127);
    ExpectNear(px[0], 0x7FFF0000, "opaque red");
    // 128 * 127 / 255 is 63.75, so the stored alpha should be about 64.
    EXPECT_NEAR(Channel(px[1], 24), 0x80 * 127 / 255.0, 1);
    // The wider tolerance comes from premultiplied storage: at alpha 64 one stored step is worth
    // 255 / 64, about 4, in the colour read back.
    EXPECT_NEAR(Channel(px[1], 16), 0x20, 3);
    EXPECT_NEAR(Channel(px[1], 8), 0x40, 3);
    EXPECT_NEAR(Channel(px[1], 0), 0x60, 3);
}

TEST(ImageAttributesBitmap, IdentityOrNoMatrixKeepsTheBitmap) {
    auto bitmap = MakeBitmap({0x80112233});
    Bitmap* before = bitmap.get();
    const ColorMatrix identity = ColorMatrix::Identity();
    bitmap = ImageAttributesRenderer::ApplyColorMatrix(&identity, std::move(bitmap));
    EXPECT_EQ(bitmap.get(), before);
    bitmap = ImageAttributesRenderer::ApplyColorMatrix(nullptr, std::move(bitmap));
    EXPECT_EQ(bitmap.get(), before);
    // A null bitmap is refused even with the identity, so the check comes before the shortcut that
    // returns the input.
    EXPECT_THROW(ImageAttributesRenderer::ApplyColorMatrix(&identity, nullptr), ArgumentNullException);
}

TEST(ImageAttributesBitmap, ColorMatrixMapsRowVectorsPerPixel) {
    const std::vector<uint32_t> input{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699, 0xFFFFFFFF};

    // Channel rotation: new red = green, new green = blue, new blue = red; a
    // transposed filter would rotate the other way.
    ColorMatrix rotate;
    // The row is the input channel and the column the output channel, so (1, 0) feeds green into
    // red. Elements not set stay 0: pure red comes out as pure blue, with nothing left in its own
    // channel.
    rotate.SetElement(1, 0, 1);
    rotate.SetElement(2, 1, 1);
    rotate.SetElement(0, 2, 1);
    // Carries alpha through; with 0 here the result would be fully transparent.
    rotate.SetElement(3, 3, 1);
    auto rotated = ImageAttributesRenderer::ApplyColorMatrix(&rotate, MakeBitmap(input));
    EXPECT_EQ(rotated->Info(), raster::ImageInfo::Make(5, 1, ColorType::Rgba8888, AlphaType::Premul));
    EXPECT_EQ(rotated->ReadPixels(),
              (std::vector<uint32_t>{0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF669933, 0xFFFFFFFF}));

    // Grayscale with a translation row (+0.1 on red) and alpha halved.
    ColorMatrix gray;
    // All three output columns get the same weights, so red, green and blue receive the same grey
    // before the translation is added.
    for (int c = 0; c < 3; ++c) {
        gray.SetElement(0, c, 0.3f);
        gray.SetElement(1, c, 0.59f);
        gray.SetElement(2, c, 0.11f);
    }
    gray.SetElement(3, 3, 0.5f);
    // Row 4 is added as a constant, here 0.1 to the red output only.
    gray.SetElement(4, 0, 0.1f);
    auto grayed = ImageAttributesRenderer::ApplyColorMatrix(&gray, MakeBitmap(input));
    const auto px = grayed->ReadPixels();
    ASSERT_EQ(px.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const float r = Channel(input[i], 16) / 255.0f, g = Channel(input[i], 8) / 255.0f,
                    b = Channel(input[i], 0) / 255.0f;
        const float y = 0.3f * r + 0.59f * g + 0.11f * b;
        // The upper limit is needed for white, where grey 1.0 plus 0.1 in red would exceed a byte.
        // For pure green, grey is 0.59, or 150, and red 0.69, or 176.
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::fmin(v, 1.0f) * 255.0f)); };
        const uint32_t expected = (byte(0.5f) << 24) | (byte(y + 0.1f) << 16) | (byte(y) << 8) | byte(y);
        ExpectNear(px[i], expected, "gray");
    }
}

TEST(ImageAttributesBitmap, RemapReplacesWordsInPlace) {
    auto bitmap = MakeBitmap({0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFF123456});
    Bitmap* before = bitmap.get();
    // Flat list of old and new colours in turn. The match uses the whole word including alpha:
    // 0xFF000000 becomes red while 0x00000000 becomes green. The colour that is not listed,
    // 0xFF123456, stays.
    const auto list = Colors({0xFF000000, 0xFFFF0000, 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0x800000FF});
    bitmap = ImageAttributesRenderer::RemapColors(list, std::move(bitmap));
    EXPECT_EQ(bitmap.get(), before);
    EXPECT_EQ(bitmap->ReadPixels(), (std::vector<uint32_t>{0xFFFF0000, 0x800000FF, 0xFF00FF00, 0xFF123456}));

    // Fewer than 2 colours change nothing.
    bitmap = ImageAttributesRenderer::RemapColors(std::span<const ArgbColor>(list.data(), 1), std::move(bitmap));
    bitmap = ImageAttributesRenderer::RemapColors({}, std::move(bitmap));
    EXPECT_EQ(bitmap.get(), before);
    EXPECT_EQ(bitmap->ReadPixels(), (std::vector<uint32_t>{0xFFFF0000, 0x800000FF, 0xFF00FF00, 0xFF123456}));
}

TEST(ImageAttributesBitmap, OddRemapListFailsOnlyWhenTheUnpairedColourIsReached) {
    const auto odd = Colors({0xFF000000, 0xFFFFFFFF, 0xFF00FF00});
    // Black matches the first pair, so the search ends before it gets to the lone third colour.
    auto matched = ImageAttributesRenderer::RemapColors(odd, MakeBitmap({0xFF000000, 0xFF000000}));
    EXPECT_EQ(matched->ReadPixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
    // Blue does not match black, so the search moves on to the third entry, which has no partner,
    // and fails there although blue is not equal to it either.
    EXPECT_THROW(ImageAttributesRenderer::RemapColors(odd, MakeBitmap({0xFF000000, 0xFF0000FF})),
                 IndexOutOfRangeException);
}

TEST(ImageAttributesBitmap, AttributesChainRemapMatrixThreshold) {
    ImageAttributes attributes;
    // Black -> dark red; the matrix moves red into blue; 0.2 threshold.
    attributes.colorMap.emplace();
    attributes.colorMap->push_back({ArgbColor::FromArgb(0xFF000000), ArgbColor::FromArgb(0xFF400000)});
    ColorMatrix toBlue;
    toBlue.SetElement(0, 2, 1);
    toBlue.SetElement(3, 3, 1);
    attributes.MultiplyColorMatrix(&toBlue);
    attributes.threshold = 0.2f;

    // The green pixel pins down the order of the steps. If the matrix ran before the remap, green
    // would already be black when the map is applied, would turn dark red (64) and would end up
    // white instead of black.
    auto bitmap = MakeBitmap({0xFF000000, 0xFF00FF00, 0x80300000});
    auto out = ImageAttributesRenderer::ApplyAttributes(std::move(bitmap), attributes);
    ASSERT_TRUE(out);
    // 0x40 in blue passes 51; green is dropped by the matrix; 0x30 (48) red becomes 48 blue, below 51.
    EXPECT_EQ(out->ReadPixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0x80000000}));
}

TEST(ImageAttributesBitmap, AttributesDefaultsAndFailureReturnTheInput) {
    // Nothing to do: the record gains an empty map and the identity, the bitmap is kept.
    ImageAttributes none;
    auto bitmap = MakeBitmap({0xFF102030});
    Bitmap* before = bitmap.get();
    // The record is changed by the call even when there is no work for the pixels, so callers must
    // not expect its empty fields to stay empty.
    bitmap = ImageAttributesRenderer::ApplyAttributes(std::move(bitmap), none);
    EXPECT_EQ(bitmap.get(), before);
    ASSERT_TRUE(none.colorMap);
    EXPECT_TRUE(none.colorMap->empty());
    ASSERT_TRUE(none.colorMatrix);
    EXPECT_TRUE(none.colorMatrix->IsIdentity());

    // A failing step (here the null bitmap every step rejects) hands back the input.
    EXPECT_EQ(ImageAttributesRenderer::ApplyAttributes(nullptr, none), nullptr);
}

TEST(ImageAttributesBitmap, AttributesLeaveTheInputUntouchedUntilTheyReturn) {
    // The chain works on a copy: an RGB 565 input is neither converted nor
    // changed in place, and the result is a separate RGBA 8888 bitmap.
    ImageAttributes attributes;
    attributes.colorMap.emplace();
    attributes.colorMap->push_back({ArgbColor::FromArgb(0xFF000000), ArgbColor::FromArgb(0xFFFFFFFF)});
    attributes.threshold = 0.5f;
    auto input = MakeBitmap({0xFF000000, 0xFF0000FF}, ColorType::Rgb565, AlphaType::Opaque);
    // Kept for comparing addresses only; ownership goes to the call below.
    const Bitmap* in = input.get();
    auto out = ImageAttributesRenderer::ApplyAttributes(std::move(input), attributes);
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), in);
    EXPECT_EQ(out->GetColorType(), ColorType::Rgba8888);
    // Black becomes white through the map, and blue passes the threshold on its one full channel.
    EXPECT_EQ(out->ReadPixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
}
