// Readings weighed against the rest of their region: the row log that keeps
// every decode of a located row (check passed or not) with the row's place
// in the picture, a reading that covers only part of a symbol's bars, and
// EAN/UPC readings whose halves the other rows at their place read otherwise.
// Each picture once gave the wrong text named; now it gives its true content
// or nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "run_builders.hpp"
#include "support/command_output.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition::testing {
namespace {

const std::string kData = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/linear/";

// Type and text of every result, as "TYPE:text".
std::vector<std::string> Readings(const std::string& file, int64_t readTypes) {
    auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(kData + file), readTypes);
    std::vector<std::string> out;
    if (!scanner->Session().MoveNext()) return out;
    for (const auto& info : scanner->GetResults())
        out.push_back(ReadTypeName(info->BarCodeReadType) + ":" + Utf16ToUtf8(info->DataString));
    return out;
}

TEST(RegionRules, WrongTextsOfPartsAndContradictedHalves) {
    const struct {
        const char* file;
        int64_t types;
        const char* wrong;     // the reading it gave
        const char* expected;  // a reading it must give, or "" (nothing is also right)
    } cases[] = {
        // The left half of an EAN-13 with its centre guard is a UPC-E, the
        // right half's bars lying in its quiet zone on the region's rows.
        {"wrong-ean13-at-30-degrees.png", ZELKAR_READ_ALL_SUPPORTED, "UPCE:0337453", "EAN13:233745337047"},
        // The first two digits of a 5-digit add-on are a 2-digit one.
        {"wrong-ean13-add-on-tilted.png", ZELKAR_READ_EAN13 | ZELKAR_READ_SUPPLEMENT, "Supplement:70",
         "Supplement:70219"},
        // The end of a Code 128 read on a region that left its first
        // characters out: the picture holds them beside the reading.
        {"wrong-code128-texture.png", ZELKAR_READ_CODE128, "Code128:/X%", ""},
        // UPC-A readings whose left half the region's rows read otherwise
        // (a mirrored EAN-13 whose set B digits the UPC-A candidates forced
        // into set A; a blurred one read on a row at its top).
        {"wrong-ean13-mirrored.png", ZELKAR_READ_ALL_SUPPORTED, "UPCA:71123595086", ""},
        {"wrong-ean13-blurred.png", ZELKAR_READ_ALL_SUPPORTED, "UPCA:79654212872", ""},
        // A UPC-A guess beside an EAN-13 read on eleven rows: the EAN-13
        // readings of the guess's row read other left halves.
        {"ean13-upca-guess-turned-1.png", ZELKAR_READ_ALL_SUPPORTED, "UPCA:56264016944", "EAN13:356007016944"},
        // Seven digits between UPC-E guards (the quiet zone one module wide).
        {"wrong-upce-narrow-quiet-zone.png", ZELKAR_READ_UPCE, "UPCE:1946471", ""},
        // A UPC-E guess on the column profile of three stacked DataBar rows
        // (rssexpandedstacked-1/57 turned by -5 degrees), where the band rows
        // read nine to twelve values between UPC-E guards.
        {"databar-stacked-turned-5.png", ZELKAR_READ_ALL_SUPPORTED, "UPCE:1933926", ""},
    };
    for (const auto& c : cases) {
        const auto got = Readings(c.file, c.types);
        EXPECT_EQ(std::count(got.begin(), got.end(), c.wrong), 0) << c.file;
        if (*c.expected) {
            EXPECT_EQ(std::count(got.begin(), got.end(), c.expected), 1) << c.file;
        }
    }
}

// The picture turned by ImageMagick (degrees clockwise, white outside),
// kept in a temporary file.
std::string Turned(const std::string& file, int degrees) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zelkar_region_" + std::to_string(getpid()) + "_" + std::to_string(degrees) + "_" + file))
                                 .string();
    zelkar::testing::CommandOutput("convert '" + kData + file + "' -background white -rotate " +
                                   std::to_string(degrees) + " '" + path + "'");
    return path;
}

TEST(RegionRules, MisreadDigitsThatPassTheCheckByChance) {
    // Rows across blurred or turned bars that misread two digits, the check
    // digit passing: the gray profile along the row fits other digits there
    // far better. The right readings of the same symbols stay.
    const struct {
        const char* file;
        int degrees;
        const char* wrong;
        const char* expected;
    } cases[] = {
        {"ean13-isbn-add-on.png", -7, "EAN13:179020875284", ""},
        {"ean13-isbn-add-on.png", 0, "", "EAN13:978020175284"},
        {"wrong-ean13-blurred.png", -4, "UPCA:39614812872", ""},
    };
    for (const auto& c : cases) {
        const std::string path = c.degrees ? Turned(c.file, c.degrees) : kData + c.file;
        auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(path), ZELKAR_READ_ALL_SUPPORTED);
        std::vector<std::string> got;
        if (scanner->Session().MoveNext())
            for (const auto& info : scanner->GetResults())
                got.push_back(ReadTypeName(info->BarCodeReadType) + ":" + Utf16ToUtf8(info->DataString));
        if (c.degrees) std::filesystem::remove(path);
        if (*c.wrong) EXPECT_EQ(std::count(got.begin(), got.end(), c.wrong), 0) << c.file << " " << c.degrees;
        if (*c.expected) EXPECT_EQ(std::count(got.begin(), got.end(), c.expected), 1) << c.file << " " << c.degrees;
    }
}

TEST(RegionRules, LocatedRowsMapTheirRunsIntoThePicture) {
    GrayScene scene(200, 50);
    LocatedScanLine line(10, 20, 110, 20, scene.context);
    // Five padding values, then 100 values from x = 10 on, one a pixel.
    std::vector<uint8_t> row(5, 255);
    for (int i = 0; i < 100; ++i) row.push_back(i >= 20 && i < 30 ? 0 : 255);
    line.BuildRuns(row);
    line.ValueOrigin = {5, 20};
    line.ValueStep = {1, 0};
    const auto edges = line.RunEdges();
    ASSERT_EQ(edges.size(), 4u);  // light, dark, light and the end
    EXPECT_FLOAT_EQ(edges[1].X, 30);
    EXPECT_FLOAT_EQ(edges[2].X, 40);
    EXPECT_FLOAT_EQ(edges[3].X, 110);
    // Reversed values run from the far end back.
    LocatedScanLine back(10, 20, 110, 20, scene.context);
    std::vector<uint8_t> reversed(row.begin(), row.begin() + 5);
    reversed.insert(reversed.end(), row.rbegin(), row.rend() - 5);
    back.BuildRuns(reversed);
    back.ValueOrigin = {115, 20};
    back.ValueStep = {-1, 0};
    const auto backEdges = back.RunEdges();
    ASSERT_EQ(backEdges.size(), 4u);
    EXPECT_FLOAT_EQ(backEdges[1].X, 40);
    EXPECT_FLOAT_EQ(backEdges[2].X, 30);
    // Without a frame: no edges.
    LocatedScanLine unknown(10, 20, 110, 20, scene.context);
    unknown.BuildRuns(row);
    EXPECT_TRUE(unknown.RunEdges().empty());
}

TEST(RegionRules, BarsBesideAReadingWhicheverWayTheRowsRun) {
    // An EAN-8 reading of 43 elements (3 px each, x 100 to 229) on one row of
    // a family, and rows a pixel beside it whose bars (2 px bars, 2 px
    // spaces) run on 20 px past both ends, stop at them, or go on for two
    // bars past the end and then only after a gap wider than any space of a
    // symbol. Rows
    // read right to left list their bars backwards along the reading; the
    // verdict is the same. The picture is blank: only the rows' bars count.
    constexpr int32_t kWidth = 300;
    GrayScene scene(kWidth, 40);
    auto results = std::make_shared<ResultsByType>();
    auto collector = std::make_shared<ResultCollector>(results);
    RowLog& log = results->Rows();
    std::vector<std::unique_ptr<LocatedScanLine>> lines;  // alive: a row is known by its line's address
    auto addRow = [&](int32_t y, bool backwards, const auto& dark) {
        std::vector<uint8_t> values(kWidth);
        for (int32_t x = 0; x < kWidth; ++x) values[static_cast<size_t>(x)] = dark(x) ? 0 : 255;
        auto line = std::make_unique<LocatedScanLine>(0, y, kWidth - 1, y, scene.context, collector);
        line->Index = 3;
        if (backwards) {
            std::reverse(values.begin(), values.end());
            line->ValueOrigin = {kWidth, static_cast<float>(y)};
            line->ValueStep = {-1, 0};
        } else {
            line->ValueOrigin = {0, static_cast<float>(y)};
            line->ValueStep = {1, 0};
        }
        line->BuildRuns(values);
        const size_t row = log.RowOf(*line);
        lines.push_back(std::move(line));
        return row;
    };
    const size_t reading = addRow(10, false, [](int32_t x) { return x >= 100 && x < 229 && (x - 100) / 3 % 2 == 0; });
    const RowLog::Reading read{nullptr, reading, 1, 43, 43, false};
    const uint64_t ean8 = static_cast<uint64_t>(ToBits(BarCodeReadType::EAN8));
    ASSERT_EQ(LinearMergePasses::ModulesOf(ean8, 43), 67);
    enum class Bars { RunOn, Stop, Gap };
    const auto dark = [](Bars bars, int32_t x) {
        if (bars == Bars::RunOn) return x >= 80 && x < 250 && (x - 80) % 4 < 2;
        if (bars == Bars::Stop) return x >= 100 && x < 229 && (x - 100) % 4 < 2;
        // A bar across the end, two beyond it, then the gap.
        if (x >= 227 && x < 231) return true;
        for (int32_t bar : {232, 238, 256, 260, 264})
            if (x >= bar && x < bar + 2) return true;
        return x >= 100 && x < 226 && (x - 100) % 4 < 2;
    };
    struct Case {
        Bars bars;
        bool firstBackwards, secondBackwards, second, holds;
    };
    const Case cases[] = {
        {Bars::RunOn, false, false, true, true},  {Bars::RunOn, true, false, true, true},
        {Bars::RunOn, true, true, true, true},    {Bars::RunOn, false, false, false, false},  // one row is not enough
        {Bars::Stop, false, false, true, false},  {Bars::Stop, true, true, true, false},
        {Bars::Gap, false, false, true, false},   {Bars::Gap, true, true, true, false},
    };
    for (const Case& c : cases) {
        std::vector<size_t> region = {reading};
        const auto rowDark = [&](int32_t x) { return dark(c.bars, x); };
        region.push_back(addRow(11, c.firstBackwards, rowDark));
        if (c.second) region.push_back(addRow(9, c.secondBackwards, rowDark));
        ASSERT_EQ(log.Rows().size(), lines.size());
        EXPECT_EQ(LinearMergePasses::HoldsBarsBeside(log, read, ean8, region), c.holds)
            << "bars " << static_cast<int>(c.bars) << ", backwards " << c.firstBackwards << c.secondBackwards;
    }
}

TEST(RegionRules, RowLogKeepsDecodesThatFailTheirCheck) {
    // An EAN-13 row whose check digit is wrong: the reader reports nothing,
    // the row log keeps the decode and the row.
    const GrayImage image = RowPicture(Ean13Runs("5901234123458"), 8);
    GrayScene scene{GrayImage(image)};
    auto results = std::make_shared<ResultsByType>();
    auto collector = std::make_shared<ResultCollector>(results);
    LocatedScanLine line(0, 4, image.Width - 1, 4, scene.context, collector);
    line.Index = 7;
    std::vector<uint8_t> row(image.Pixels.begin() + 4 * image.Width, image.Pixels.begin() + 5 * image.Width);
    line.BuildRuns(row);
    line.ValueStep = {1, 0};
    Ean13Reader::Read(line, {});
    EXPECT_TRUE(line.Results().empty());
    const RowLog& log = results->Rows();
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_EQ(log.Rows()[0].Group, 7);
    ASSERT_EQ(log.Decodes().size(), 1u);
    EXPECT_EQ(log.Decodes()[0].Values, *Ean13Reader::Values(u"5901234123458"));
    EXPECT_FALSE(log.Decodes()[0].Guessed);
}

}  // namespace
}  // namespace zelkar::recognition::testing
