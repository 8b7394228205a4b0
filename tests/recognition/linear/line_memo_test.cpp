// The readers' memo of a scan line and the exact fast paths beside it: every
// reader gives on a line that the other readers have read before it (their
// decodes and verdicts kept) what it gives alone on a fresh line, in both
// passes of the read stage; the inline walk and rounding give what the
// plain walker and std::lround give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/numeric.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

// What a reader added to a line, as far as the results tell.
std::vector<std::string> Described(const ResultLog& log, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < log.size(); ++i) {
        const DecodedResult& r = *log[i];
        out.push_back(Utf16ToUtf8(r.Text) + "|" + (r.CheckText ? Utf16ToUtf8(*r.CheckText) : "-") + "|" +
                      std::to_string(r.ReadType) + "|" + std::to_string(r.FirstElement) + ".." +
                      std::to_string(r.LastElement) + "|" + std::to_string(r.Quality) + "|" +
                      std::to_string(r.GroupNumber));
    }
    return out;
}

// Lines of one picture: a plain row, or a located row whose runs come from
// the binarised middle row.
std::unique_ptr<ScanLine> MakeLine(const GrayImage& image, ScanContext& context,
                                   const std::shared_ptr<ResultCollector>& collector, bool located) {
    const int32_t y = image.Height / 2;
    if (!located) return std::make_unique<ScanLine>(0, y, image.Width - 1, y, context, collector);
    auto line = std::make_unique<LocatedScanLine>(0, y, image.Width - 1, y, context, collector);
    std::vector<uint8_t> row(static_cast<size_t>(image.Width));
    for (int32_t x = 0; x < image.Width; ++x)
        row[static_cast<size_t>(x)] = image.Pixels[static_cast<size_t>(x + y * image.Width)] < 128 ? 0 : 255;
    line->TopLeft = {0, y - 5};
    line->TopRight = {image.Width - 1, y - 5};
    line->BottomRight = {image.Width - 1, y + 5};
    line->BottomLeft = {0, y + 5};
    line->ValueOrigin = {0, static_cast<float>(y) + 0.5f};
    line->ValueStep = {1, 0};
    line->Height = 10;
    line->Index = 3;
    line->BuildRuns(row);
    return line;
}

// Each reader of the registry on one line after all readers before it, in
// the stage's passes (plain, then with candidates), beside the same reader
// alone on a fresh line in the same pass.
void ExpectSharedEqualsAlone(const GrayImage& image, bool located) {
    const auto rows = LinearReaderRegistry::Table();
    GrayScene shared{GrayImage(image)};
    auto sharedCollector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    auto line = MakeLine(image, shared.context, sharedCollector, located);
    for (const bool collect : {false, true}) {
        if (collect && !located) break;
        LinearReaderSettings settings;
        settings.CollectCandidates = collect;
        for (const auto& row : rows) {
            if (!row.Entry) continue;
            const size_t before = line->Results().size();
            try {
                row.Entry(*line, settings);
            } catch (const std::exception&) {
            }
            const auto together = Described(line->Results(), before);

            GrayScene alone{GrayImage(image)};
            auto aloneCollector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
            auto fresh = MakeLine(image, alone.context, aloneCollector, located);
            if (collect) {
                // The fresh line's first pass, as the stage reads it.
                LinearReaderSettings first;
                try {
                    row.Entry(*fresh, first);
                } catch (const std::exception&) {
                }
            }
            const size_t freshBefore = fresh->Results().size();
            try {
                row.Entry(*fresh, settings);
            } catch (const std::exception&) {
            }
            EXPECT_EQ(together, Described(fresh->Results(), freshBefore))
                << row.Reader << (located ? " located" : " plain") << (collect ? " with candidates" : "");
        }
    }
}

TEST(LineMemo, ReadersSharingALineReadAsAlone) {
    // zint: 3 Interleaved 2 of 5, 89 ITF-14, 8 Code 39, 9 Code 39 full
    // ASCII, 13 EAN-13, 20 Code 128, 18 Codabar, 47 MSI, 1 Code 11.
    const std::vector<std::pair<int, std::string>> symbols = {
        {3, "12345678"}, {89, "1234567890123"}, {8, "CODE39"}, {9, "Ab+1"}, {13, "590123412345"},
        {20, "Memo 128"}, {18, "A123456B"}, {47, "1234567"}, {1, "123-45"}};
    for (const auto& [type, data] : symbols) {
        const std::string modules = ZintModules(type, data);
        ASSERT_FALSE(modules.empty()) << type;
        for (int32_t px : {1, 2, 3}) {
            const GrayImage image = FromModules(modules, px, 24);
            for (const bool located : {false, true}) {
                SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(px) + " px");
                ExpectSharedEqualsAlone(image, located);
            }
        }
    }
}

// The picture blurred along its rows and with noise added: rows whose
// readings come from the width matcher's candidates.
GrayImage Degraded(const GrayImage& image, uint32_t seed) {
    std::mt19937 random(seed);
    GrayImage out = image;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            int32_t sum = 0;
            for (int32_t d = -1; d <= 1; ++d)
                sum += image.Pixels[static_cast<size_t>(std::clamp(x + d, 0, image.Width - 1) + y * image.Width)];
            const int32_t v = sum / 3 + static_cast<int32_t>(random() % 81) - 40;
            out.Pixels[static_cast<size_t>(x + y * image.Width)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    return out;
}

TEST(LineMemo, ReadersSharingDegradedRowsReadAsAlone) {
    const std::vector<std::pair<int, std::string>> symbols = {
        {3, "87654321"}, {89, "9876543210987"}, {8, "MEMO-39"}, {13, "400638133393"}, {20, "degraded"}};
    uint32_t seed = 1;
    for (const auto& [type, data] : symbols)
        for (int32_t px : {2, 3})
            for (int k = 0; k < 3; ++k) {
                const GrayImage image = Degraded(FromModules(ZintModules(type, data), px, 16), seed++);
                SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(px) + " px, noise " + std::to_string(k));
                ExpectSharedEqualsAlone(image, true);
            }
}

TEST(LineMemo, ReadersSharingRandomStripesReadAsAlone) {
    std::mt19937 random(7);
    for (int k = 0; k < 12; ++k) {
        std::string modules;
        const int count = 60 + static_cast<int>(random() % 200);
        for (int m = 0; m < count; ++m) modules.push_back(random() % 2 ? '1' : '0');
        const GrayImage image = FromModules(modules, 1 + static_cast<int32_t>(random() % 3), 16);
        for (const bool located : {false, true}) ExpectSharedEqualsAlone(image, located);
    }
}

TEST(LineWalker, WalkYieldsTheStepsOfMoveNext) {
    std::mt19937 random(11);
    auto coordinate = [&] { return static_cast<int32_t>(random() % 401) - 200; };
    for (int k = 0; k < 3000; ++k) {
        const Point a{coordinate(), coordinate()};
        const Point b = k % 10 == 0 ? a : Point{coordinate(), coordinate()};
        LineWalker walker(a.X, a.Y, b.X, b.Y);
        std::vector<Point> stepped;
        while (walker.MoveNext()) stepped.push_back(walker.Current());
        std::vector<Point> walked;
        walker.Walk([&](Point p) { walked.push_back(p); });
        ASSERT_EQ(walked, stepped) << a.X << "," << a.Y << " to " << b.X << "," << b.Y;
        ASSERT_EQ(static_cast<int64_t>(walked.size()), walker.Count());
    }
}

TEST(RoundHalfAway, EqualsLround) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> spread(-5000, 5000);
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                  -0.49999999999999994, 4503599627370495.5, -4503599627370495.5, 0x1p52, 0x1p61,
                                  -0x1p61, 0x1p62, 1e300, -1e300};
    for (int k = 0; k < 100000; ++k) {
        const double v = spread(random);
        values.push_back(v);
        values.push_back(std::floor(v) + 0.5);
        values.push_back(std::nextafter(std::floor(v) + 0.5, 0.0));
        values.push_back(static_cast<double>(static_cast<float>(v) / 7.0f));
    }
    for (double v : values) ASSERT_EQ(RoundHalfAway(v), std::lround(v)) << v;
}

}  // namespace
}  // namespace zelkar::recognition::testing
