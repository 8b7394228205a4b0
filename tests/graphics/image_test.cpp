/*
 * Covers images from raw data to saved file: header resolution, pixel access, building from byte
 * rows, saving, cloning, mirrored drawing, the placeholder picture and loading. A BitmapImage
 * pairs a bitmap, which may be absent, with a header that can be shared between images. Pixels are
 * edited through a buffer from LockPixels and reach the image on Commit. An image without a bitmap
 * saves the placeholder's bytes, and the loader returns the placeholder for a null or empty stream
 * but null for data it cannot decode.
 */
#include <gtest/gtest.h>

#include "graphics/bitmap_codec.hpp"
#include "graphics/image.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using raster::ColorType;

TEST(ImageHeaderInfo, EitherZeroResolutionDefaultsBoth) {
    struct Case {
        double x, y, wantX, wantY;
        bool defaulted;
    } cases[] = {{300, 150, 300, 150, false}, {0, 300, 96, 96, true}, {300, 0, 96, 96, true}, {0, 0, 96, 96, true}};
    for (const Case& c : cases) {
        // The arguments are edges, not a size: 12 - 2 gives width 10 and 23 - 3 gives height 20.
        const auto h = ImageHeaderInfo::FromBounds(2, 3, 12, 23, c.x, c.y);
        EXPECT_EQ(h.Width(), 10);
        EXPECT_EQ(h.Height(), 20);
        EXPECT_EQ(h.HorizontalResolution(), c.wantX);
        EXPECT_EQ(h.VerticalResolution(), c.wantY);
        EXPECT_EQ(h.ResolutionDefaulted(), c.defaulted);
    }
    // An inch is 914400 EMU, so this extent is 2 inches wide and has no height. The width alone
    // would give 200 / 2 = 100 dpi, but the missing height resets both axes.
    const auto emu = ImageHeaderInfo::FromEmuExtent(0, 0, 200, 100, 914400.0 * 2, 0);
    EXPECT_EQ(emu.HorizontalResolution(), 96);  // the zero extent defaults both
    EXPECT_TRUE(emu.ResolutionDefaulted());
    // 200 pixels over 2 inches and 100 pixels over 1 inch both give 100 dpi.
    const auto emu2 = ImageHeaderInfo::FromEmuExtent(0, 0, 200, 100, 914400.0 * 2, 914400.0);
    EXPECT_EQ(emu2.HorizontalResolution(), 100);
    EXPECT_EQ(emu2.VerticalResolution(), 100);
}

TEST(BitmapImage, BlankImageIsTransparentAt96Dpi) {
    BitmapImage image(3, 2, ColorType::Rgba8888, 96, 96);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.FormatCode(), ImageFormatCode::kBmp);
    EXPECT_FALSE(image.ResolutionUnknown());
    EXPECT_EQ(image.GetHorizontalResolution(), 96);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetPixel(x, y), 0u);
    }
    BitmapImage zero(3, 2, ColorType::Rgba8888, 0, 300);
    EXPECT_EQ(zero.GetHorizontalResolution(), 96);
    EXPECT_EQ(zero.GetVerticalResolution(), 96);
    // Two nonzero values set later replace the 96 dpi that were put in by default.
    zero.Header()->SetResolution(192, 96);
    EXPECT_EQ(zero.GetHorizontalResolution(), 192);
}

TEST(BitmapImage, PixelBufferCopiesAndCommits) {
    BitmapImage image(4, 3, ColorType::Rgba8888, 96, 96);
    PixelBuffer buffer = image.LockPixels();
    ASSERT_EQ(buffer.Count(), 12);
    // The index counts along the rows, so 5 in a 4 pixel wide image is (1, 1). The arguments are
    // alpha, red, green and blue: 266 wraps to 10 (0x0A), 20 is 0x14 and -1 wraps to 255, giving
    // 0xFF0A14FF.
    buffer.SetPixel(5, 255, 256 + 10, 20, -1);  // channels modulo 256
    EXPECT_EQ(buffer.GetPixel(5), 0xFF0A14FFu);
    EXPECT_EQ(buffer.GetRed(5), 10);
    EXPECT_EQ(buffer.GetBlue(5), 255);
    EXPECT_EQ(image.GetPixel(1, 1), 0u);  // a copy until committed
    buffer.Commit();
    EXPECT_EQ(image.GetPixel(1, 1), 0xFF0A14FFu);
    // Valid indexes are 0 to 11; the count itself is already out of range.
    EXPECT_THROW(buffer.GetPixel(12), IndexOutOfRangeException);
    EXPECT_THROW(buffer.SetPixelArgb(-1, 0), IndexOutOfRangeException);
}

TEST(BitmapImage, LockPixelsConvertsOnlyWhatIsNotRgba) {
    BitmapImage rgba(2, 2, ColorType::Rgba8888, 96, 96);
    // The address shows whether locking swapped the bitmap; an RGBA 8888 image must keep its own.
    const raster::Bitmap* before = rgba.GetBitmap();
    rgba.LockPixels();
    EXPECT_EQ(rgba.GetBitmap(), before);

    BitmapImage rgb565(2, 2, ColorType::Rgb565, 96, 96);
    // Locking alone replaces the image's bitmap with an unpremultiplied RGBA 8888 one, even though
    // nothing is committed. A bitmap pointer fetched before the call must not be used after it.
    rgb565.LockPixels();
    EXPECT_EQ(rgb565.GetBitmap()->GetColorType(), ColorType::Rgba8888);
    EXPECT_EQ(rgb565.GetBitmap()->GetAlphaType(), raster::AlphaType::Unpremul);
}

TEST(BitmapImage, FromPixelDataHonoursStrideAndFormat) {
    // 2 x 2 pixels of 24-bit BGR, rows padded to 8 bytes; padding bytes are 0x77.
    const std::vector<uint8_t> bgr = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x77, 0x77,
                                      0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x77, 0x77};
    // With stride 8 the second row starts at byte 8, so pixel (0, 1) is made of 0x10, 0x20, 0x30
    // in blue, green, red order. A reader that ignored the stride would pick up padding.
    auto image = BitmapImage::FromPixelData(2, 2, 8, 137224, bgr);
    ASSERT_NE(image->GetBitmap(), nullptr);
    EXPECT_EQ(image->GetBitmap()->GetColorType(), ColorType::Rgb565);
    // RGB 565 keeps the top 5-6-5 bits: (0x30, 0x20, 0x10) reads back reduced.
    const uint32_t p = image->GetPixel(0, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
    // The masks compare just the bits that 565 storage can hold: the upper five of red and blue
    // and the upper six of green.
    EXPECT_EQ((p >> 16) & 0xF8, 0x30u & 0xF8);
    EXPECT_EQ((p >> 8) & 0xFC, 0x20u & 0xFC);
    EXPECT_EQ(p & 0xF8, 0x10u & 0xF8);

    // 32-bit premultiplied ARGB words (B, G, R, A), stride 12 for 2 pixels.
    const std::vector<uint8_t> bgra = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 9, 9, 9, 9,
                                       0x00, 0xFF, 0x00, 0xFF, 0x11, 0x22, 0x33, 0xFF, 9, 9, 9, 9};
    // Two pixels take 8 bytes and 4 more are padding, so row 1 starts at byte 12. Its second
    // pixel, 0x11 0x22 0x33 0xFF, reads as 0xFF332211.
    auto argb = BitmapImage::FromPixelData(2, 2, 12, 925707, bgra);
    ASSERT_NE(argb->GetBitmap(), nullptr);
    EXPECT_EQ(argb->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(argb->GetPixel(0, 1), 0xFF00FF00u);
    EXPECT_EQ(argb->GetPixel(1, 1), 0xFF332211u);
    EXPECT_EQ(argb->GetHorizontalResolution(), 96);
}

TEST(BitmapImage, FromPixelData24BitRowOfThreeWithStride12ReadsThreeBytesAPixel) {
    // The row is 9 bytes of pixels and 3 of padding; the padding is no alpha.
    const std::vector<uint8_t> row = {0x00, 0x00, 0xF8, 0x00, 0xFC, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00};
    // 12 bytes over 3 pixels would divide evenly into 4 each, so the pixel size must come from the
    // format and not from stride over width. With 4 bytes a pixel, the second pixel would start at
    // byte 4 instead of 3 and the colours would shift.
    auto image = BitmapImage::FromPixelData(3, 1, 12, 137224, row);
    ASSERT_NE(image->GetBitmap(), nullptr);
    EXPECT_EQ(image->GetPixel(0, 0) & 0xFFF8FCF8u, 0xFFF80000u);
    EXPECT_EQ(image->GetPixel(1, 0) & 0xFFF8FCF8u, 0xFF00FC00u);
    EXPECT_EQ(image->GetPixel(2, 0) & 0xFFF8FCF8u, 0xFF0000F8u);
}

TEST(BitmapImage, FromPixelDataWithShortDataHasNoBitmap) {
    const std::vector<uint8_t> bytes(15);  // one byte short of 2 rows of 8 (last row needs 6)
    // The last row needs no padding, so the least amount is 8 + 2 * 3 = 14 bytes: 13 fail and 14
    // are enough. Bad sizes do not throw; the image is returned without a bitmap.
    EXPECT_EQ(BitmapImage::FromPixelData(2, 2, 8, 137224, std::span(bytes).first(13))->GetBitmap(), nullptr);
    EXPECT_NE(BitmapImage::FromPixelData(2, 2, 8, 137224, std::span(bytes).first(14))->GetBitmap(), nullptr);
    // A row of two 3-byte pixels takes 6 bytes, so a stride of 5 would make rows overlap.
    EXPECT_EQ(BitmapImage::FromPixelData(2, 2, 5, 137224, bytes)->GetBitmap(), nullptr);  // stride below a row
    EXPECT_EQ(BitmapImage::FromPixelData(0, 2, 8, 137224, bytes)->GetBitmap(), nullptr);
    EXPECT_EQ(BitmapImage::FromPixelData(2, 2, -8, 137224, bytes)->GetBitmap(), nullptr);
    // Saving an image without bitmap writes the placeholder picture.
    auto empty = BitmapImage::FromPixelData(2, 2, 8, 137224, std::span(bytes).first(3));
    MemoryStream out;
    empty->Save(out, ImageFormatCode::kPng);
    EXPECT_EQ(out.ToArray(), PlaceholderPicture::Bytes());
}

TEST(BitmapImage, SaveWritesPngForPngBmpTiffAndJpegForJpeg) {
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (int32_t code : {ImageFormatCode::kPng, ImageFormatCode::kBmp, ImageFormatCode::kTiff}) {
        BitmapImage image(5, 4, ColorType::Rgba8888, 96, 96);
        MemoryStream out;
        // Two bytes go in first, so the signature is expected at offset 2; a save that rewound the
        // stream would overwrite them.
        out.Write(std::vector<uint8_t>{1, 2});  // appended at the stream position
        image.Save(out, code);
        const auto bytes = out.ToArray();
        // Fatal when too short, because the comparison below reads 8 bytes from offset 2.
        ASSERT_GT(bytes.size(), 10u);
        EXPECT_TRUE(std::equal(std::begin(png), std::end(png), bytes.begin() + 2)) << code;
    }
    BitmapImage image(5, 4, ColorType::Rgba8888, 96, 96);
    MemoryStream jpeg;
    image.Save(jpeg, ImageFormatCode::kJpeg);
    EXPECT_EQ(raster::DetectFormat(jpeg.View()), raster::EncodedFormat::Jpeg);
    // Codes other than the four saved above are refused with an exception instead of falling back
    // to some format.
    for (int32_t code : {0, 2, 3, 4, 9, 43}) {
        MemoryStream out;
        EXPECT_THROW(image.Save(out, code), InvalidOperationException) << code;
    }
}

TEST(BitmapImage, SaveFixesAnUnknownResolution) {
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(3, 3, ColorType::Bgra8888, raster::AlphaType::Premul));
    // Zero resolutions make the header fall back to defaults, and the image then reports its
    // resolution as unknown.
    auto header = std::make_shared<ImageHeaderInfo>(ImageHeaderInfo::FromBounds(0, 0, 3, 3, 0, 0));
    auto image = BitmapImage::FromDecoded(std::move(bitmap), ImageFormatCode::kJpeg, header);
    EXPECT_TRUE(image->ResolutionUnknown());
    MemoryStream bmp;
    image->Save(bmp, ImageFormatCode::kBmp);
    EXPECT_TRUE(image->ResolutionUnknown());  // BMP leaves it
    MemoryStream out;
    image->Save(out, ImageFormatCode::kPng);
    EXPECT_FALSE(image->ResolutionUnknown());
    // The PNG save gives the image a new header and leaves the old object alone, so another holder
    // of that header, like this test, sees no change. Code that keeps a header pointer must fetch
    // it again after saving.
    EXPECT_NE(image->Header(), header);
    EXPECT_FALSE(image->Header()->ResolutionDefaulted());
}

TEST(BitmapImage, AttachBitmapEnlargesToTheHeader) {
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(2, 2, ColorType::Bgra8888, raster::AlphaType::Premul));
    bitmap->EraseColor(0xFF0000FFu);
    // The header says 5 by 4 while the bitmap is 2 by 2. The image takes the header's size and the
    // picture stays unscaled at the top left: (1, 1) is its last pixel, and (4, 3) lies in the
    // transparent area added around it.
    auto image = BitmapImage::FromDecoded(
        std::move(bitmap), ImageFormatCode::kPng,
        std::make_shared<ImageHeaderInfo>(ImageHeaderInfo::FromBounds(0, 0, 5, 4, 72, 72)));
    EXPECT_EQ(image->GetWidth(), 5);
    EXPECT_EQ(image->GetHeight(), 4);
    EXPECT_EQ(image->GetPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(image->GetPixel(4, 3), 0u);
    EXPECT_EQ(image->GetHorizontalResolution(), 72);
}

TEST(BitmapImage, CloneCopiesBitmapAndSharesHeader) {
    BitmapImage image(2, 2, ColorType::Rgba8888, 150, 150);
    image.GetBitmap()->EraseColor(0xFF00FF00u);
    auto copy = std::dynamic_pointer_cast<BitmapImage>(image.Clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetBitmap(), image.GetBitmap());
    // The header is the same object in both images, so a resolution set through one is seen by the
    // other; the pixels are separate.
    EXPECT_EQ(copy->Header(), image.Header());
    EXPECT_EQ(copy->GetPixel(1, 1), 0xFF00FF00u);
    image.Dispose();
    // Disposing twice is allowed. Cloning a disposed image also works and gives an image without a
    // bitmap, while the earlier copy keeps its pixels.
    image.Dispose();
    EXPECT_EQ(image.GetBitmap(), nullptr);
    EXPECT_EQ(image.Clone()->GetBitmap(), nullptr);
    EXPECT_EQ(copy->GetPixel(0, 0), 0xFF00FF00u);
}

TEST(BitmapImage, DrawMirroredIntoFlipsTheSource) {
    BitmapImage source(4, 2, ColorType::Rgba8888, 96, 96);
    PixelBuffer px = source.LockPixels();
    for (int y = 0; y < 2; ++y) {
        // Red steps with x and blue with y, so all eight pixels differ and any wrong flip is
        // caught.
        for (int x = 0; x < 4; ++x) px.SetPixelArgb(y * 4 + x, 0xFF000000u | (x * 0x40u) << 16 | (y * 0x80u));
    }
    px.Commit();
    struct Case {
        bool mx, my;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        BitmapImage target(10, 6, ColorType::Rgba8888, 96, 96);
        source.DrawMirroredInto(target, c.mx, c.my, {0, 0, 4, 2}, {3.9f, 2, 4, 2});  // x truncates to 3
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Mirroring reads from the far end: target column 0 takes source column 3, and row
                // 0 takes row 1.
                const int sx = c.mx ? 3 - x : x, sy = c.my ? 1 - y : y;
                EXPECT_EQ(target.GetPixel(3 + x, 2 + y), source.GetPixel(sx, sy)) << c.mx << c.my << x << y;
            }
        }
        // Columns 2 and 7 border the drawn columns 3 to 6 and must stay blank, which shows that
        // the fractional x neither widened nor smeared the picture.
        EXPECT_EQ(target.GetPixel(2, 2), 0u);
        EXPECT_EQ(target.GetPixel(7, 2), 0u);
    }
}

TEST(PlaceholderPicture, IsTheFramedCross) {
    auto bitmap = PlaceholderPicture::Decode();
    // Fatal on null, since the checks below dereference the decoded bitmap.
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 32);
    EXPECT_EQ(bitmap->Height(), 32);
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->GetPixel(9, 7), 0xFF808080u);
    EXPECT_EQ(bitmap->GetPixel(22, 22), 0xFF000000u);
    EXPECT_EQ(bitmap->GetPixel(21, 10), 0xFFC0C0C0u);
    EXPECT_EQ(bitmap->GetPixel(15, 14), 0xFFFF0000u);
    EXPECT_EQ(bitmap->GetPixel(13, 13), 0xFFFFFFFFu);
}

TEST(BitmapLoader, EmptyStreamsGiveThePlaceholder) {
    auto placeholder = BitmapLoader::Load(nullptr);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->Width(), 32);
    MemoryStream empty;
    EXPECT_EQ(BitmapLoader::Load(&empty)->Width(), 32);

    BitmapImage image(3, 5, ColorType::Rgba8888, 96, 96);
    image.GetBitmap()->EraseColor(0xFF204060u);
    MemoryStream png(BitmapEncoder::ToPngBytes(*image.GetBitmap()));
    // The stream is deliberately left past its beginning. The load must read from the start, or
    // the header would be cut off, and it leaves the position at 0 afterwards.
    png.SetPosition(7);
    auto decoded = BitmapLoader::Load(&png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(png.Position(), 0);
    EXPECT_EQ(decoded->Width(), 3);
    EXPECT_EQ(decoded->GetPixel(2, 4), 0xFF204060u);

    MemoryStream garbage(std::vector<uint8_t>{1, 2, 3, 4, 5});
    // Unreadable data gives null, not the placeholder, so callers have to check the result.
    EXPECT_EQ(BitmapLoader::Load(&garbage), nullptr);
}

}  // namespace
}  // namespace zelkar::graphics
