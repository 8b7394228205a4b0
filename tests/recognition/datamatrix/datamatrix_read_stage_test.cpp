// The Data Matrix read stages on one scan: the GS1 stage that follows the
// plain stage gives what it gives alone, and reads again a gray image that
// changed; and black-and-white pictures, read once as their own binarized
// copy, give what a near copy read through every pass gives; a picture with
// a short pixel array reads nothing, without an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image.hpp"
#include "recognition/datamatrix/datamatrix_read_stage.hpp"
#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
#include "recognition/datamatrix/ecc000140_test_encoder.hpp"
#include "recognition/pipeline/scan_session.hpp"

namespace zelkar::recognition {
namespace {

constexpr uint64_t kBoth = DataMatrixReader::kDataMatrix | DataMatrixReader::kGs1DataMatrix;

// What a result reports, for comparisons.
struct Reported {
    std::u16string Text;
    uint64_t Type;
    std::vector<Point> Points;
    float Angle, Quality;
    bool operator==(const Reported&) const = default;
};

std::vector<Reported> Report(const ResultLog& log, size_t from = 0) {
    std::vector<Reported> out;
    for (size_t k = from; k < log.size(); ++k)
        out.push_back({log[k]->GetText(), log[k]->ReadType, log[k]->Points(), log[k]->Angle, log[k]->Quality});
    return out;
}

// A page with the tiles side by side on white.
GrayImage Page(const std::vector<GrayImage>& tiles) {
    int32_t width = 20, height = 0;
    for (const GrayImage& t : tiles) width += t.Width + 20, height = std::max(height, t.Height + 40);
    GrayImage page(width, height, 255);
    int32_t left = 20;
    for (const GrayImage& t : tiles) {
        for (int32_t y = 0; y < t.Height; ++y)
            for (int32_t x = 0; x < t.Width; ++x)
                page.Pixels[static_cast<size_t>((20 + y) * width + left + x)] = t.Pixels[static_cast<size_t>(y * t.Width + x)];
        left += t.Width + 20;
    }
    return page;
}

struct StageScan {
    ScanSession session;
    ResultLog log;
    std::unique_ptr<ScanContext> context;
    explicit StageScan(const GrayImage& gray) {
        session.SetImage(std::make_shared<graphics::BitmapImage>(4, 3, raster::kNative32, 96.0f, 96.0f));
        session.SetReadTypes(kBoth);
        context = std::make_unique<ScanContext>(session.Request(), log);
        context->Gray = std::make_shared<GrayImage>(gray);
    }
};

TEST(DataMatrixReadStage, Gs1StageAfterThePlainStageGivesWhatItGivesAlone) {
    const GrayImage gs1 =
        testing::LoadGray(testing::ZintPng("stage_gs1", "[01]09501101530003[10]AB-123", "--gs1 --scale=3"));
    const GrayImage plain = testing::LoadGray(testing::ZintPng("stage_plain", "PLAIN 42", "--scale=3"));
    const auto ecc140 = testing::EncodeEcc000140(u"ECC 140", 5, 21, 3);
    ASSERT_TRUE(ecc140.has_value());
    const GrayImage old = testing::RenderGrid(*ecc140, 4, 3);
    const struct {
        const char* name;
        GrayImage gray;
        size_t symbols;
    } cases[] = {
        {"gs1", gs1, 1}, {"ecc140", old, 1}, {"gs1, plain and ecc140", Page({gs1, plain, old}), 3}, {"blank", GrayImage(60, 40, 255), 0},
    };
    for (const auto& c : cases) {
        StageScan both(c.gray), alone(c.gray);
        DataMatrixReadStage().Run(*both.context);
        const size_t plainCount = both.log.size();
        Gs1DataMatrixReadStage().Run(*both.context);
        Gs1DataMatrixReadStage().Run(*alone.context);
        EXPECT_EQ(plainCount, c.symbols) << c.name;
        EXPECT_EQ(Report(both.log, plainCount), Report(alone.log)) << c.name;
    }
    // Formatting is the GS1 stage's own: the plain stage keeps the FNC1 text.
    StageScan both(gs1);
    DataMatrixReadStage().Run(*both.context);
    Gs1DataMatrixReadStage().Run(*both.context);
    ASSERT_EQ(both.log.size(), 2u);
    EXPECT_EQ(both.log[0]->ReadType, DataMatrixReader::kDataMatrix);
    EXPECT_EQ(both.log[1]->GetText(), u"(01)09501101530003(10)AB-123");
    EXPECT_EQ(both.log[1]->ReadType, DataMatrixReader::kGs1DataMatrix);
}

TEST(DataMatrixReadStage, Gs1StageReadsAgainAGrayImageThatChanged) {
    const GrayImage gs1 =
        testing::LoadGray(testing::ZintPng("stage_changed", "[01]09501101530003[10]AB-123", "--gs1 --scale=3"));
    // Pixels blanked in place, and a new image of other pixels: the plain
    // stage's reading is not the GS1 stage's.
    for (const bool inPlace : {true, false}) {
        StageScan scan(gs1);
        DataMatrixReadStage().Run(*scan.context);
        ASSERT_EQ(scan.log.size(), 1u);
        if (inPlace) {
            std::fill(scan.context->Gray->Pixels.begin(), scan.context->Gray->Pixels.end(), uint8_t{255});
        } else {
            scan.context->Gray = std::make_shared<GrayImage>(gs1.Width, gs1.Height, 255);
        }
        Gs1DataMatrixReadStage().Run(*scan.context);
        EXPECT_EQ(scan.log.size(), 1u) << inPlace;
    }
}

TEST(DataMatrixReading, BlackAndWhitePicturesReadAsANearCopyReadThroughEveryPass) {
    // A picture of black and white alone is its own binarized copy and is
    // read once; its copy with dark level 1 binarizes to the picture and goes
    // through every pass. Upright, turned a little (deskewed) and much (the
    // L-finder's sub-images), and a page of symbols found by different passes.
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "DESKEW ME 2024");
    const GrayImage upright = testing::RenderGrid(symbol, 5, 3);
    const GrayImage little = testing::RenderGrid(symbol, 8, 4, 4.0);
    const GrayImage much = testing::RenderGrid(symbol, 6, 4, 30.0);
    const struct {
        const char* name;
        GrayImage gray;
        size_t symbols;
    } cases[] = {
        {"upright", upright, 1}, {"little", little, 1}, {"much", much, 1}, {"page", Page({upright, little, much}), 3},
    };
    for (const auto& c : cases) {
        GrayImage near = c.gray;
        for (uint8_t& p : near.Pixels)
            if (p == 0) p = 1;
        DataMatrixReadSettings settings;
        settings.ReadTypeMask = DataMatrixReader::kDataMatrix;
        ResultLog once, every;
        DataMatrixReader(settings).ReadAll(c.gray, once);
        DataMatrixReader(settings).ReadAll(near, every);
        EXPECT_EQ(once.size(), c.symbols) << c.name;
        EXPECT_EQ(Report(once), Report(every)) << c.name;
    }
}

TEST(DataMatrixReading, PicturesWithAShortPixelArrayReadNothing) {
    // A blank picture gives its passes no region to fail on; the binarized
    // copy cannot be made: the reading ends without a symbol and without an
    // exception, in black and white as in gray levels.
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "DESKEW ME 2024");
    const GrayImage drawn = testing::RenderGrid(symbol, 5, 3);
    for (const bool blank : {true, false}) {
        for (const bool blackAndWhite : {true, false}) {
            GrayImage image = blank ? GrayImage(drawn.Width, drawn.Height, 255) : drawn;
            if (!blackAndWhite)
                for (uint8_t& p : image.Pixels) p = p == 0 ? 20 : 230;
            image.Pixels.resize(image.Pixels.size() / 2);
            DataMatrixReadSettings settings;
            settings.ReadTypeMask = DataMatrixReader::kDataMatrix;
            ResultLog results;
            EXPECT_NO_THROW(DataMatrixReader(settings).ReadAll(image, results)) << blank << blackAndWhite;
            EXPECT_TRUE(results.empty()) << blank << blackAndWhite;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
