// The scan context and the engine as a read stage sees them: the options
// copied once from the session, stages that append results, the time limit
// that ends the run after the stage during which it expired, and read stages
// whose failures end only themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "graphics/image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "recognition/pipeline/scan_engine.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {
namespace {

constexpr uint64_t kQr = static_cast<uint64_t>(ToBits(BarCodeReadType::QR));

// A stage that runs a function on the context.
class LambdaStage final : public PipelineStage {
public:
    explicit LambdaStage(std::function<void(ScanContext&)> run) : run_(std::move(run)) {}
    void Run(ScanContext& context) override { run_(context); }

private:
    std::function<void(ScanContext&)> run_;
};

// An engine over stages given by the test.
class StagesEngine final : public ScanEngine {
public:
    void Add(std::function<void(ScanContext&)> run, bool guarded = false) {
        stages_.Add(std::make_shared<LambdaStage>(std::move(run)), guarded);
    }
};

TEST(ScanContext, CopiesTheSessionsOptionsWhenTheScanStarts) {
    ScanSession session;
    session.SetImage(std::make_shared<graphics::BitmapImage>(4, 3, raster::kNative32, 96.0f, 96.0f));
    session.SetReadTypes(kQr);
    session.Options.OptionBits = 1 | ScanOptions::kMedianFilter | ScanOptions::kInvertedGray;
    session.MedianWindow = 5;
    session.CustomerFieldMode = 0;
    ResultLog log;
    ScanContext context(session.Request(), log);
    session.Options.OptionBits = 1 | ScanOptions::kColorClustering;
    session.MedianWindow = 3;
    session.CustomerFieldMode = 2;
    session.SetReadTypes(1);

    EXPECT_EQ(context.ReadTypes, kQr);
    EXPECT_TRUE(context.UseMedianFilter());
    EXPECT_TRUE(context.UseInvertedGray());
    EXPECT_FALSE(context.UseColorClustering());
    EXPECT_EQ(context.MedianWindow, 5);
    EXPECT_EQ(context.CustomerFieldMode, 0);
    EXPECT_EQ(context.Width, 4);
    EXPECT_EQ(context.Height, 3);
    EXPECT_EQ(context.Region, (Rectangle{0, 0, 4, 3}));
    // The picture is shared: the context's picture is the session's.
    EXPECT_EQ(context.Picture, session.Picture());
    EXPECT_FALSE(context.Expired.load());
}

// The rectangle's Otsu level counts every pixel outside the picture as
// light, and a short pixel array's missing pixels too.
TEST(ScanContext, RegionThresholdCountsPixelsOutsideAsLight) {
    ScanSession session;
    session.SetImage(std::make_shared<graphics::BitmapImage>(4, 3, raster::kNative32, 96.0f, 96.0f));
    ResultLog log;
    ScanContext context(session.Request(), log);
    std::mt19937 random(8);
    std::vector<uint8_t> pixels(23 * 17);
    for (uint8_t& v : pixels) v = static_cast<uint8_t>(random() % 3 == 0 ? 20 + random() % 60 : 150 + random() % 100);
    const auto plain = [&](const Rectangle& r) {
        std::array<int64_t, 256> h{};
        int64_t n = 0;
        for (int64_t y = r.Y; y < int64_t{r.Y} + r.Height; ++y)
            for (int64_t x = r.X; x < int64_t{r.X} + r.Width; ++x, ++n)
                ++h[GrayPixelAccess::GetPixel(*context.Gray, static_cast<int32_t>(x), static_cast<int32_t>(y))];
        return OtsuThresholdOfHistogram(h, n);
    };
    for (const bool shortArray : {false, true}) {
        context.Gray = std::make_shared<GrayImage>(
            23, 17, std::vector<uint8_t>(pixels.begin(), pixels.end() - (shortArray ? 30 : 0)));
        for (const Rectangle r : {Rectangle{0, 0, 23, 17}, Rectangle{3, 4, 7, 5}, Rectangle{-5, -3, 12, 9},
                                  Rectangle{18, 12, 20, 20}, Rectangle{-40, -40, 10, 10}, Rectangle{5, 5, 0, 4},
                                  Rectangle{5, 5, -3, 4}, Rectangle{-2, 3, 30, 1}})
            EXPECT_EQ(context.RegionThreshold(r), plain(r)) << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
    }
}

// The scan's whole-line levels are the thresholds of the lines' values, read
// as the bounds-safe access reads them; another image starts them again.
TEST(ScanContext, LineLevelsAreTheThresholdsOfWholeLines) {
    std::mt19937 random(21);
    LineLevels levels;
    std::vector<GrayImage> images;
    for (const bool shortArray : {false, true}) {
        std::vector<uint8_t> pixels(31 * 19);
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(random() % 4 == 0 ? random() % 90 : 140 + random() % 110);
        if (shortArray) pixels.resize(pixels.size() - 40);
        images.emplace_back(31, 19, std::move(pixels));
    }
    for (const GrayImage& image : images) {
        for (int round = 0; round < 2; ++round) {  // worked out, then kept
            for (int32_t y = 0; y < image.Height; ++y) {
                std::vector<uint8_t> row;
                for (int32_t x = 0; x < image.Width; ++x) row.push_back(GrayPixelAccess::GetPixel(image, x, y));
                EXPECT_EQ(levels.Row(image, y), OtsuThresholdOfValues(row)) << y;
            }
            for (int32_t x = 0; x < image.Width; ++x) {
                // As a column's histogram gives it.
                std::array<int64_t, 256> h{};
                for (int32_t y = 0; y < image.Height; ++y) ++h[GrayPixelAccess::GetPixel(image, x, y)];
                EXPECT_EQ(levels.Column(image, x), OtsuThresholdOfHistogram(h, image.Height)) << x;
            }
        }
    }
}

// Shared work: one object of each type a scan, made on first use and kept
// across stages; another scan starts with its own.
TEST(ScanContext, SharedWorkIsOneObjectPerTypeAndScan) {
    struct Counted {
        std::vector<int32_t> Values;
    };
    struct Other {
        int32_t Value = 7;
    };
    ScanSession session;
    session.SetImage(std::make_shared<graphics::BitmapImage>(4, 3, raster::kNative32, 96.0f, 96.0f));
    ResultLog log;
    Counted* first = nullptr;
    {
        ScanContext context(session.Request(), log);
        StagesEngine engine;
        engine.Add([&](ScanContext& c) {
            first = &c.Shared<Counted>();
            first->Values.push_back(1);
        });
        engine.Add([&](ScanContext& c) {
            EXPECT_EQ(&c.Shared<Counted>(), first);
            EXPECT_EQ(c.Shared<Other>().Value, 7);
            c.Shared<Counted>().Values.push_back(2);
        });
        engine.Run(context);
        EXPECT_EQ(context.Shared<Counted>().Values, (std::vector<int32_t>{1, 2}));
        EXPECT_NE(static_cast<void*>(&context.Shared<Other>()), static_cast<void*>(first));
    }
    ScanContext again(session.Request(), log);
    EXPECT_TRUE(again.Shared<Counted>().Values.empty());
}

TEST(ScanEngine, ReadStagesAppendAndAnExpiredLimitEndsTheRun) {
    ScanSession session;
    session.SetImage(std::make_shared<graphics::BitmapImage>(2, 2, raster::kNative32, 96.0f, 96.0f));
    session.SetReadTypes(kQr);
    // Long enough that the first stage runs before the timer fires on a busy
    // machine; the second stage waits for it.
    session.TimeLimit = 200;
    ResultLog log;
    ScanContext context(session.Request(), log);
    std::vector<int> ran;
    StagesEngine engine;
    engine.Add([&](ScanContext& c) {
        ran.push_back(1);
        if (c.ReadTypes & kQr) c.Results.push_back(DecodedResult::FromText(u"found", kQr));
    });
    engine.Add([&](ScanContext& c) {
        ran.push_back(2);
        // Waits for the limit (bounded, should the timer never fire).
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!c.Expired.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    engine.Add([&](ScanContext&) { ran.push_back(3); });
    engine.Run(context);
    EXPECT_TRUE(context.Expired.load());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]->GetText(), u"found");
    context.Dispose();
    context.Dispose();  // harmless twice
}

TEST(ScanEngine, AFailingReadStageEndsOnlyThatStage) {
    ScanSession session;
    session.SetImage(std::make_shared<graphics::BitmapImage>(2, 2, raster::kNative32, 96.0f, 96.0f));
    ResultLog log;
    ScanContext context(session.Request(), log);
    const auto found = [](const char16_t* text) {
        return [text](ScanContext& c) { c.Results.push_back(DecodedResult::FromText(text, kQr)); };
    };
    std::vector<int> ran;
    StagesEngine engine;
    // What a stage appended before its failure stays; library, standard and
    // out-of-memory failures alike end only the stage that raised them.
    engine.Add(
        [&](ScanContext& c) {
            found(u"before")(c);
            throw ScanException("reader failure");
        },
        true);
    engine.Add([](ScanContext&) { (void)std::vector<int>{}.at(3); }, true);
    engine.Add([](ScanContext&) { throw std::bad_alloc(); }, true);
    engine.Add(found(u"after"), true);
    engine.Add([&](ScanContext&) { ran.push_back(5); });
    EXPECT_NO_THROW(engine.Run(context));
    EXPECT_EQ(ran, (std::vector<int>{5}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]->GetText(), u"before");
    EXPECT_EQ(log[1]->GetText(), u"after");

    // A stage that is not guarded (preparation, the final stage) ends the scan.
    StagesEngine unguarded;
    unguarded.Add([](ScanContext&) { throw std::bad_alloc(); });
    unguarded.Add([&](ScanContext&) { ran.push_back(6); }, true);
    EXPECT_THROW(unguarded.Run(context), std::bad_alloc);
    EXPECT_EQ(ran, (std::vector<int>{5}));
    context.Dispose();
}

}  // namespace
}  // namespace zelkar::recognition
