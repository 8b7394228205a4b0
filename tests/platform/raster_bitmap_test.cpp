/*
 * Checks the raster bitmaps: which descriptions are accepted, what colours survive storage,
 * copying and scaling, and who owns the pixel memory. Colours are passed and read as 0xAARRGGBB
 * with unpremultiplied channels, while the storage behind them is premultiplied or 5-6-5, so
 * expected values often differ from those written. The later tests turn to memory: blocks reused
 * between bitmaps must start clear, and memory installed by a caller must be released once, after
 * its last user has gone.
 */
#include <gtest/gtest.h>

#include "platform/raster/raster.hpp"

namespace zelkar::raster {
namespace {

TEST(RasterBitmap, DescriptionsAndPixelRoundTrips) {
    // Refused sizes: an empty side, a side of 32768, and 20000 x 20000, which would need
    // 1,600,000,000 bytes at 4 bytes a pixel.
    EXPECT_FALSE(Bitmap::Make(ImageInfo::Make(0, 5, ColorType::Rgba8888, AlphaType::Premul)));
    EXPECT_FALSE(Bitmap::Make(ImageInfo::Make(32768, 1, ColorType::Rgba8888, AlphaType::Premul)));
    EXPECT_FALSE(Bitmap::Make(ImageInfo::Make(20000, 20000, ColorType::Rgba8888, AlphaType::Premul)));
    // 5-6-5 has no alpha bits, so it is accepted only as opaque.
    EXPECT_FALSE(Bitmap::Make(ImageInfo::Make(4, 4, ColorType::Rgb565, AlphaType::Premul)));
    EXPECT_FALSE(Bitmap::Make(ImageInfo::Make(4, 4, ColorType::Unknown, AlphaType::Premul)));

    // One pixel each that is opaque, half transparent, fully transparent with colour, and almost
    // transparent.
    const std::vector<uint32_t> px{0xFF102030u, 0x80FF8040u, 0x00FFFFFFu, 0x01020304u};
    struct Case {
        ColorType ct;
        AlphaType at;
        std::vector<uint32_t> expected;
    };
    // Example for 5-6-5: blue 0x30 keeps its top five bits, 6, and comes back as 6 * 8 + 1 = 0x31.
    // Premultiplied, 0x80 at alpha 0x80 is stored as 64 and comes back as 0x80, while 2 at alpha 1
    // is stored as 0. Opaque rows keep the colour and force alpha to 0xFF.
    const Case cases[] = {
        {ColorType::Rgba8888, AlphaType::Premul, {0xFF102030u, 0x80FF8040u, 0u, 0x01000000u}},
        {ColorType::Rgba8888, AlphaType::Unpremul, {0xFF102030u, 0x80FF8040u, 0u, 0x01000000u}},
        {kNative32, AlphaType::Opaque, {0xFF102030u, 0xFFFF8040u, 0xFFFFFFFFu, 0xFF020304u}},
        // Storage is premultiplied: alpha 1 keeps no colour.
        // 5-6-5 keeps the top bits and repeats them downwards; alpha is dropped.
        {ColorType::Rgb565, AlphaType::Opaque, {0xFF102031u, 0xFFFF8242u, 0xFFFFFFFFu, 0xFF000000u}},
    };
    for (const Case& k : cases) {
        auto b = Bitmap::Make(ImageInfo::Make(2, 2, k.ct, k.at));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->WritePixels(px));
        EXPECT_EQ(b->ReadPixels(), k.expected) << int(k.ct) << int(k.at);
        EXPECT_EQ(b->GetPixel(1, 0), k.expected[1]);
        // x = 2 is just outside the width of 2 and reads as transparent, not as the next row's
        // pixel.
        EXPECT_EQ(b->GetPixel(2, 0), 0u);
        // Three pixels for a 2 x 2 bitmap: the count has to match.
        EXPECT_FALSE(b->WritePixels(std::vector<uint32_t>(3)));
    }
}

TEST(RasterBitmap, CopiesAndConversions) {
    auto b = Bitmap::Make(ImageInfo::Make(2, 1, ColorType::Rgba8888, AlphaType::Premul));
    const uint32_t px[2] = {0xFF336699u, 0x80FF0000u};
    b->WritePixels(px);
    auto copy = b->Copy();
    EXPECT_EQ(copy->Info(), b->Info());
    EXPECT_EQ(copy->ReadPixels(), b->ReadPixels());
    EXPECT_TRUE(b->CanCopyTo(kNative32));
    EXPECT_FALSE(b->CanCopyTo(ColorType::Rgb565));  // only opaque pictures become 565
    EXPECT_FALSE(b->CanCopyTo(ColorType::Unknown));
    EXPECT_FALSE(b->CopyTo(ColorType::Rgb565, AlphaType::Opaque));
    auto unpremul = b->CopyTo(ColorType::Rgba8888, AlphaType::Unpremul);
    // Changing the alpha type to Unpremul does not alter the colours read, since reading gives
    // unpremultiplied values for both.
    EXPECT_EQ(unpremul->ReadPixels(), b->ReadPixels());

    auto rgb = Bitmap::Make(ImageInfo::Make(1, 1, ColorType::Rgb565, AlphaType::Opaque));
    rgb->EraseColor(0xFF123456u);
    ASSERT_TRUE(rgb->CanCopyTo(ColorType::Rgba8888));
    auto wide = rgb->CopyTo(ColorType::Rgba8888, AlphaType::Unpremul);
    // Compared with what rgb reads back and not with 0xFF123456, because five bits cannot hold
    // blue 0x56 exactly.
    EXPECT_EQ(wide->GetPixel(0, 0), rgb->GetPixel(0, 0));
    EXPECT_EQ(wide->GetAlphaType(), AlphaType::Unpremul);

    // Works in place: red and blue change places, while green and alpha stay.
    b->SwapRedBlue();
    EXPECT_EQ(b->GetPixel(0, 0), 0xFF996633u);
    EXPECT_EQ(b->GetPixel(1, 0), 0x800000FFu);
}

TEST(RasterBitmap, ScalingWithLinearFilteringAndMipmaps) {
    // Stripes one pixel wide average to grey when shrunk with mipmaps.
    auto stripes = Bitmap::Make(ImageInfo::Make(64, 4, ColorType::Rgba8888, AlphaType::Premul));
    std::vector<uint32_t> px(256);
    // The width is even, so each row starts with black and the stripes line up as columns.
    for (int i = 0; i < 256; ++i) px[size_t(i)] = (i % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    stripes->WritePixels(px);
    auto small = Bitmap::Make(ImageInfo::Make(8, 1, ColorType::Rgba8888, AlphaType::Premul));
    ASSERT_TRUE(stripes->ScalePixels(*small, {FilterMode::Linear, MipmapMode::Linear}));
    // Each target pixel covers 8 columns, 4 black and 4 white, so the mean is 127.5. One channel
    // is enough for a grey.
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(int(small->GetPixel(x, 0) & 0xFF), 128, 8) << x;
    // Enlarging with linear filtering blends neighbours.
    auto two = Bitmap::Make(ImageInfo::Make(2, 1, ColorType::Rgba8888, AlphaType::Premul));
    const uint32_t bw[2] = {0xFF000000u, 0xFFFFFFFFu};
    two->WritePixels(bw);
    auto big = Bitmap::Make(ImageInfo::Make(8, 1, ColorType::Rgba8888, AlphaType::Premul));
    ASSERT_TRUE(two->ScalePixels(*big, {FilterMode::Linear, MipmapMode::None}));
    // With pixel centres at half positions, target pixel 0 falls at 0.125 in the source, before
    // the first centre at 0.5, and stays pure black; pixel 7 at 1.875 stays pure white. Pixels 3
    // and 4 lie between the centres and blend.
    EXPECT_EQ(big->GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(big->GetPixel(7, 0), 0xFFFFFFFFu);
    EXPECT_GT(big->GetPixel(4, 0) & 0xFF, 0x40u);
    EXPECT_LT(big->GetPixel(3, 0) & 0xFF, 0xC0u);
}

// Filled by the release callback, which gets it as its context pointer.
struct ReleaseLog {
    int calls = 0;
    void* pixels = nullptr;
};

// Released pixel memory is kept for the next bitmaps of the thread: a new
// bitmap must still start transparent, whatever the last one held, and two
// live bitmaps never share memory.
TEST(RasterBitmap, NewBitmapsStartTransparentOnReusedMemory) {
    // Equal, slightly smaller, larger and much smaller sizes follow each other, so a kept block
    // may be met by a bitmap of another size. The second round starts with memory the first has
    // used.
    const std::pair<int, int> sizes[] = {{300, 200}, {300, 200}, {290, 190}, {600, 400}, {150, 100}, {300, 200}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& [w, h] : sizes) {
            auto a = Bitmap::Make(ImageInfo::Make(w, h, ColorType::Rgba8888, AlphaType::Premul));
            auto b = Bitmap::Make(ImageInfo::Make(w, h, ColorType::Rgba8888, AlphaType::Premul));
            ASSERT_TRUE(a && b);
            ASSERT_NE(a->Pixels(), b->Pixels());
            for (const Bitmap* bm : {a.get(), b.get()}) {
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) ASSERT_EQ(bm->Row(y)[x], 0u) << w << "x" << h << " at " << x << "," << y;
                }
            }
            // Leaves non-zero pixels behind, so that a later bitmap on the same memory would show
            // them if it were not cleared.
            a->EraseColor(0xFF336699u);
            b->EraseColor(0x80FFFFFFu);
        }
    }
}

TEST(RasterBitmap, InstalledPixelsAreReleasedOnceAfterTheLastUser) {
    ReleaseLog log;
    auto* memory = new uint32_t[6]();
    // Captures nothing, so it can be passed as a plain function pointer; the log comes in through
    // ctx.
    auto release = [](void* p, void* ctx) {
        auto* l = static_cast<ReleaseLog*>(ctx);
        ++l->calls;
        l->pixels = p;
        delete[] static_cast<uint32_t*>(p);
    };
    // Descriptions that are not the storage layout are refused, release not called.
    EXPECT_FALSE(Bitmap::InstallPixels(ImageInfo::Make(3, 2, ColorType::Rgba8888, AlphaType::Premul), memory, 12,
                                       release, &log));
    // Three pixels of 4 bytes need 12 bytes a row, so 8 is too short. After a refusal the memory
    // still belongs to the caller and can be installed below.
    EXPECT_FALSE(Bitmap::InstallPixels(ImageInfo::Make(3, 2, kNative32, AlphaType::Premul), memory, 8, release, &log));
    EXPECT_EQ(log.calls, 0);
    auto b = Bitmap::InstallPixels(ImageInfo::Make(3, 2, kNative32, AlphaType::Premul), memory, 12, release, &log);
    ASSERT_TRUE(b);
    // R, G, B, A bytes written straight into the memory, then swapped into place.
    auto* bytes = reinterpret_cast<uint8_t*>(memory);
    bytes[0] = 0x11;
    bytes[1] = 0x22;
    bytes[2] = 0x33;
    bytes[3] = 0xFF;
    // The bytes were written behind the bitmap's back, so it has to be told before it is used
    // again.
    b->NotifyPixelsChanged();
    b->SwapRedBlue();
    EXPECT_EQ(b->GetPixel(0, 0), 0xFF112233u);
    auto shader = MakeBitmapShader(b.get(), TileMode::Clamp, TileMode::Clamp, Sampling{});
    b.reset();
    EXPECT_EQ(log.calls, 0);  // the shader still holds the pixels
    shader.reset();
    EXPECT_EQ(log.calls, 1);
    // Only the address is compared; the memory itself was deleted by the callback.
    EXPECT_EQ(log.pixels, memory);
}

}  // namespace
}  // namespace zelkar::raster
