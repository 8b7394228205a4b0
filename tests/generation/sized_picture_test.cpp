// The content box of the sized rendering against a scan of every pixel, and
// the bytes of a region placed on a background, clipped on every side.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "generation/core/sized_picture.hpp"
#include "graphics/image.hpp"
#include "platform/raster/bitmap.hpp"

namespace zelkar::generation {
namespace {

using graphics::BitmapImage;

constexpr uint32_t kBack = 0xFFC0C0C0u;

std::shared_ptr<BitmapImage> Filled(int32_t w, int32_t h, uint32_t pixel) {
    auto picture = std::make_shared<BitmapImage>(w, h, raster::ColorType::Rgba8888, 96.0f, 96.0f);
    raster::Bitmap* b = picture->GetBitmap();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) b->Row(y)[x] = pixel;
    }
    b->NotifyPixelsChanged();
    return picture;
}

void Put(BitmapImage& picture, int32_t x, int32_t y, uint32_t pixel) {
    picture.GetBitmap()->Row(y)[x] = pixel;
    picture.GetBitmap()->NotifyPixelsChanged();
}

int32_t Gray(uint32_t p) { return static_cast<int32_t>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3; }

std::optional<PixelBox> ScanEveryPixel(const BitmapImage& picture, uint32_t back) {
    const raster::Bitmap* b = picture.GetBitmap();
    int32_t left = b->Width(), right = -1, top = b->Height(), bottom = -1;
    for (int32_t y = 0; y < b->Height(); ++y) {
        for (int32_t x = 0; x < b->Width(); ++x) {
            if (Gray(b->Row(y)[x]) == Gray(back)) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

bool SameBox(const std::optional<PixelBox>& a, const std::optional<PixelBox>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->X == b->X && a->Y == b->Y && a->Width == b->Width && a->Height == b->Height;
}

TEST(ContentBox, FindsTheBoxOfAScanOfEveryPixel) {
    // A pixel of another colour with the background's gray level is background.
    const uint32_t sameGray = 0xFFBFC1C0u;
    ASSERT_EQ(Gray(sameGray), Gray(kBack));
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(random() % 9);
        const int32_t h = 1 + static_cast<int32_t>(random() % 9);
        auto picture = Filled(w, h, kBack);
        const int marks = static_cast<int>(random() % 4);
        for (int i = 0; i < marks; ++i) {
            const uint32_t colour = random() % 3 == 0 ? sameGray : 0xFF000000u + (random() & 0xFFFFFFu);
            Put(*picture, static_cast<int32_t>(random() % w), static_cast<int32_t>(random() % h), colour);
        }
        EXPECT_TRUE(SameBox(ContentBox(*picture->GetBitmap(), kBack), ScanEveryPixel(*picture, kBack)))
            << "round " << round << ", " << w << " x " << h;
    }
}

TEST(ContentBox, FindsPixelsOnlyInTheRowsBetweenTopAndBottom) {
    // The extremes on the left and right lie in rows other than the first and last.
    auto picture = Filled(12, 7, kBack);
    Put(*picture, 5, 1, 0xFF000000u);
    Put(*picture, 6, 5, 0xFF000000u);
    Put(*picture, 0, 3, 0xFF000000u);
    Put(*picture, 11, 2, 0xFF000000u);
    const auto box = ContentBox(*picture->GetBitmap(), kBack);
    ASSERT_TRUE(box);
    EXPECT_TRUE(SameBox(box, PixelBox{0, 1, 12, 5}));
    EXPECT_FALSE(ContentBox(*Filled(5, 4, kBack)->GetBitmap(), kBack));
}

// A region placed at (left, top) on the background, as bytes R, G, B, A.
std::vector<uint8_t> Reference(const BitmapImage& source, PixelBox r, int32_t left, int32_t top, int32_t w,
                               int32_t h) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = x - left, sy = y - top;
            const bool inside = sx >= 0 && sy >= 0 && sx < r.Width && sy < r.Height;
            const uint32_t p = inside ? source.GetBitmap()->Row(r.Y + sy)[r.X + sx] : kBack;
            out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    }
    return out;
}

TEST(SizedPicture, PlacesTheRegionOnTheBackgroundClippedOnEverySide) {
    auto source = Filled(9, 6, 0xFF102030u);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 9; ++x) Put(*source, x, y, 0xFF000000u | uint32_t(x * 16 + y) << 8 | uint32_t(y));
    }
    struct Case {
        PixelBox region;
        int32_t left, top, width, height;
    };
    const Case cases[] = {
        {{0, 0, 9, 6}, 0, 0, 9, 6},      // the whole source, nothing around it
        {{2, 1, 5, 3}, 3, 2, 11, 8},     // inside, background on every side
        {{0, 0, 9, 6}, -2, -1, 6, 4},    // larger than the picture, centred
        {{1, 1, 7, 4}, 4, 3, 6, 5},      // runs off the right and the bottom
        {{0, 0, 9, 6}, -20, 0, 5, 5},    // wholly outside: all background
    };
    for (const Case& c : cases) {
        SizedPicture p;
        p.Source = source;
        p.Region = c.region;
        p.Left = c.left;
        p.Top = c.top;
        p.Width = c.width;
        p.Height = c.height;
        p.Back = kBack;
        std::vector<uint8_t> bytes(p.ByteCount());
        p.WriteBytes(bytes.data());
        EXPECT_EQ(bytes, Reference(*source, c.region, c.left, c.top, c.width, c.height))
            << c.left << ", " << c.top << " in " << c.width << " x " << c.height;
        // The bitmap form holds the same pixels.
        const auto picture = p.ToPicture();
        ASSERT_EQ(picture->GetWidth(), c.width);
        EXPECT_EQ(RgbaBytes(*picture), bytes);
    }
}

}  // namespace
}  // namespace zelkar::generation
