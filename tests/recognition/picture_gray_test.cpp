// The gray image a scan reads, from encoded pictures of every loadable kind
// (baseline, progressive and cut-short JPEG at two chroma samplings, RGB, RGBA, palette
// with translucency and gray PNG, GIF, BMP): recorded once, compared byte for
// byte, plain and inverted, with the histogram. Faster loading must not move
// a single level. ZELKAR_WRITE_GRAY_TABLE=<file> writes the table instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/image.hpp"
#include "recognition/pipeline/preparation_stages.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "support/recorded_table.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/stream.hpp"

namespace zelkar::recognition {
namespace {

constexpr const char* kPictures[] = {
    "pictures/colour-420.jpg", "pictures/colour-420-truncated.jpg", "pictures/colour-444.jpg", "pictures/colour-alpha.png",
    "pictures/code128-translucent.png", "pictures/qr-colours.gif", "pictures/datamatrix-colours.bmp",
    "qr/mqr-small-blurred.jpg",     "qr/mqr-tilted.png",       "qr/qr-blurred.png",
    "qr/mqr-no-quiet-zone.png",     "linear/code128-ink-spread.png", "aztec/7.png",
};

std::string PathOf(const std::string& relative) { return std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/" + relative; }

// The picture as a colour bitmap, or loaded as a scan loads a file (whole
// opaque JPEG and PNG pictures straight to gray).
std::string Fingerprint(const std::string& relative, bool inverted, bool asScanned = false) {
    ScanSession session;
    if (asScanned) {
        session.SetPicture(ScanPicture::FromStream(FileStream::OpenRead(PathOf(relative))));
    } else {
        session.SetImage(graphics::BitmapImage::FromStream(FileStream::OpenRead(PathOf(relative)), true));
    }
    if (inverted) session.Options.OptionBits |= ScanOptions::kInvertedGray;
    ResultLog log;
    ScanContext context(session.Request(), log);
    GrayConversionStage().Run(context);
    if (!context.Gray) return "fails";
    uint64_t h = testing::Fnv(testing::kFnvBasis, context.Gray->Pixels.data(), context.Gray->Pixels.size());
    h = testing::Fnv(h, context.Histogram.data(), sizeof(context.Histogram));
    context.Dispose();
    return std::to_string(context.Gray->Width) + "x" + std::to_string(context.Gray->Height) + ":" +
           std::to_string(h);
}

TEST(PictureGray, LevelsOfEveryPictureKindAsRecorded) {
    testing::TableRows rows;
    for (const char* picture : kPictures)
        for (const bool inverted : {false, true})
            rows.emplace_back(std::string(picture) + (inverted ? "/inverted" : ""), Fingerprint(picture, inverted));
    if (testing::WriteOrCompareTable(rows, std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/pictures/gray-levels.txt",
                                     "ZELKAR_WRITE_GRAY_TABLE"))
        GTEST_SKIP() << "table written";
}

TEST(PictureGray, FilesLoadedStraightToGrayGiveTheSameLevels) {
    for (const char* picture : kPictures)
        for (const bool inverted : {false, true})
            EXPECT_EQ(Fingerprint(picture, inverted, true), Fingerprint(picture, inverted)) << picture << inverted;
}

// A PNG of the rows given (filter bytes included), in stored deflate blocks.
std::vector<uint8_t> StoredPng(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const std::vector<uint8_t>& palette,
                               const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
    };
    const auto chunk = [&](const char* name, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> body(name, name + 4);
        body.insert(body.end(), data.begin(), data.end());
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t b : body) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        be32(png, static_cast<uint32_t>(data.size()));
        png.insert(png.end(), body.begin(), body.end());
        be32(png, crc ^ 0xFFFFFFFFu);
    };
    std::vector<uint8_t> header;
    be32(header, w);
    be32(header, h);
    header.insert(header.end(), {depth, type, 0, 0, 0});
    chunk("IHDR", header);
    if (!palette.empty()) chunk("PLTE", palette);
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                           static_cast<uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
        if (n == 0) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// Gray and palette PNGs of every depth, read straight to gray and through
// colour: 16-bit gray, palettes of 1 to 8 bits a pixel, indices past the
// palette's end, and the filters that mix neighbouring bytes.
TEST(PictureGray, PngDepthsAndPalettesGiveTheColourLevels) {
    const std::vector<uint8_t> colours = {10, 20, 30, 200, 100, 50, 255, 255, 255, 0, 128, 7};
    struct Case {
        uint8_t depth, type;
        size_t entries;  // palette colours
    };
    for (const Case c : {Case{16, 0, 0}, Case{8, 0, 0}, Case{2, 0, 0}, Case{1, 3, 2}, Case{2, 3, 3}, Case{4, 3, 4},
                         Case{8, 3, 4}, Case{16, 2, 0}}) {
        const uint32_t w = 13, h = 6;
        const size_t channels = c.type == 2 ? 3 : 1;
        const size_t rowBytes = (w * channels * c.depth + 7) / 8;
        std::vector<uint8_t> raw;
        for (uint32_t y = 0; y < h; ++y) {
            raw.push_back(static_cast<uint8_t>(y % 5));  // filters none, sub, up, average, Paeth
            for (size_t x = 0; x < rowBytes; ++x) raw.push_back(static_cast<uint8_t>(x * 37 + y * 91 + 11));
        }
        const std::vector<uint8_t> palette(colours.begin(), colours.begin() + static_cast<ptrdiff_t>(3 * c.entries));
        const std::vector<uint8_t> png = StoredPng(w, h, c.depth, c.type, palette, raw);
        const auto stream = [&] { return std::make_shared<MemoryStream>(png, false, false); };
        ScanSession gray, colour;
        gray.SetPicture(ScanPicture::FromStream(stream()));
        colour.SetImage(graphics::BitmapImage::FromStream(stream(), true));
        ResultLog logs[2];
        ScanContext a(gray.Request(), logs[0]), b(colour.Request(), logs[1]);
        GrayConversionStage().Run(a);
        GrayConversionStage().Run(b);
        ASSERT_TRUE(a.Gray && b.Gray) << int{c.depth} << " " << int{c.type};
        EXPECT_EQ(a.Gray->Pixels, b.Gray->Pixels) << int{c.depth} << " " << int{c.type};
        EXPECT_EQ(a.Histogram, b.Histogram);
        a.Dispose();
        b.Dispose();
    }
}

// A picture held as gray levels: its colour bitmap is decoded only when
// asked for, the same as the colour load; the levels are handed over once,
// and a turn or a replaced bitmap drops them.
TEST(PictureGray, GrayHeldPictureDecodesItsColoursOnDemand) {
    for (const char* relative : {"pictures/colour-444.jpg", "qr/qr-blurred.png"}) {
        const auto colour = graphics::BitmapImage::FromStream(FileStream::OpenRead(PathOf(relative)), true);
        auto held = ScanPicture::FromStream(FileStream::OpenRead(PathOf(relative)));
        ASSERT_FALSE(held->IsEmpty()) << relative;
        EXPECT_EQ(held->Width(), colour->GetWidth());
        EXPECT_EQ(held->Height(), colour->GetHeight());
        EXPECT_EQ(held->HorizontalResolution(), colour->GetHorizontalResolution());
        EXPECT_EQ(held->VerticalResolution(), colour->GetVerticalResolution());
        const auto gray = held->TakeGray();
        ASSERT_TRUE(gray) << relative;
        EXPECT_FALSE(held->TakeGray());
        ASSERT_TRUE(held->Bitmap()) << relative;
        EXPECT_EQ(held->Bitmap()->GetBitmap()->ReadPixels(), colour->GetBitmap()->ReadPixels()) << relative;
        EXPECT_EQ(held->Bitmap()->GetHorizontalResolution(), colour->GetHorizontalResolution());

        auto turned = ScanPicture::FromStream(FileStream::OpenRead(PathOf(relative)));
        turned->Rotate(90);
        EXPECT_FALSE(turned->TakeGray()) << relative;
        ASSERT_TRUE(turned->Bitmap());
        EXPECT_EQ(turned->Width(), colour->GetWidth());
        auto replaced = ScanPicture::FromStream(FileStream::OpenRead(PathOf(relative)));
        replaced->SetBitmap(colour);
        EXPECT_FALSE(replaced->TakeGray()) << relative;
        replaced->Dispose();
        EXPECT_TRUE(replaced->IsEmpty());
    }
    // Kinds that need colour are loaded in colour at once.
    auto gif = ScanPicture::FromStream(FileStream::OpenRead(PathOf("pictures/qr-colours.gif")));
    EXPECT_FALSE(gif->TakeGray());
    EXPECT_TRUE(gif->Bitmap());
}

// Scans of a file loaded straight to gray keep every option that needs the
// colour picture: turned and colour-clustered scans read what the colour
// load reads.
TEST(PictureGray, ScansOfGrayHeldFilesKeepTheColourOptions) {
    for (const int32_t options : {1, 1 | ScanOptions::kColorClustering, 1 | ScanOptions::kInvertedGray})
        for (const int32_t turn : {ScanOptions::kNoTurn, ScanOptions::kTurn90}) {
            const auto read = [&](bool asScanned) {
                ScanSession session;
                if (asScanned) {
                    session.SetPicture(ScanPicture::FromStream(FileStream::OpenRead(PathOf("qr/qr-blurred.png"))));
                } else {
                    session.SetImage(
                        graphics::BitmapImage::FromStream(FileStream::OpenRead(PathOf("qr/qr-blurred.png")), true));
                }
                session.SetReadTypes(ReadFlag(BarCodeReadType::QR));
                session.Options.OptionBits = options;
                session.Options.RotationCode = turn;
                std::vector<std::u16string> texts;
                while (session.MoveNext()) texts.push_back(session.GetCurrentText());
                return texts;
            };
            EXPECT_EQ(read(true), read(false)) << options << " " << turn;
        }
}

}  // namespace
}  // namespace zelkar::recognition
