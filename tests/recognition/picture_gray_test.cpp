// The gray image a scan reads, from encoded pictures of every loadable kind
// (baseline, progressive and cut-short JPEG at two chroma samplings, RGB, RGBA, palette
// with translucency and gray PNG, GIF, BMP): recorded once, compared byte for
// byte, plain and inverted, with the histogram. Faster loading must not move
// a single level. ZELKAR_WRITE_GRAY_TABLE=<file> writes the table instead.
#include <gtest/gtest.h>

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
