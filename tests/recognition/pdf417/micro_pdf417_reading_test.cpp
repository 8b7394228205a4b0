// MicroPDF417 symbols read from pictures: zint's symbols of all 34 sizes
// through the scan pipeline, the corners in the order top-left, top-right,
// bottom-right, bottom-left, turned and slanted symbols, damage.
#include <gtest/gtest.h>
#include <zint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf417_exports_support.hpp"
#include "pdf417_test_support.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_reader.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using testing::TempFolder;

constexpr int64_t kMicroPdf417 = 0x1000000000;

// (columns, rows) of a zint MicroPDF417 symbol of the data, or (0, 0).
std::pair<int, int> ZintSize(const std::string& data, int columns) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_MICROPDF417;
    s->option_2 = columns;
    std::pair<int, int> size{0, 0};
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) <
        ZINT_ERROR) {
        const int c = s->width == 38 ? 1 : s->width == 55 ? 2 : s->width == 82 ? 3 : s->width == 99 ? 4 : 0;
        if (c == columns) size = {c, s->rows};
    }
    ZBarcode_Delete(s);
    return size;
}

// A text for every one of the 34 sizes, found by lengthening it.
std::map<std::pair<int, int>, std::string> TextsOfEverySize() {
    std::map<std::pair<int, int>, std::string> texts;
    for (int columns = 1; columns <= 4; ++columns) {
        for (int length = 1; length < 400; ++length) {
            std::string data;
            for (int i = 0; i < length; ++i) data.push_back(static_cast<char>('A' + (i * 7 + columns) % 26));
            const auto size = ZintSize(data, columns);
            if (size.first == 0) break;
            texts.emplace(size, data);
        }
    }
    return texts;
}

// A whole scan of the picture for MicroPDF417 alone (it has no symbology number of its own).
std::vector<std::shared_ptr<BarcodeInfo>> ScanMicro(const std::string& path) {
    auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(path), static_cast<uint64_t>(kMicroPdf417));
    if (!scanner->Session().MoveNext()) return {};
    return scanner->GetResults();
}

TEST(MicroPdf417Reading, ZintSymbolsOfEverySize) {
    TempFolder folder;
    const auto texts = TextsOfEverySize();
    ASSERT_EQ(texts.size(), 34u);
    for (const auto& [size, data] : texts) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const std::string path =
            testing::ZintPng(folder, "-b 84 --cols=" + std::to_string(size.first), data, "micro.png");
        ASSERT_FALSE(path.empty());
        const auto results = ScanMicro(path);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(Utf16ToUtf8(results[0]->DataString), data);
        EXPECT_EQ(results[0]->BarCodeReadType, kMicroPdf417);
        const auto corners = results[0]->Vertexes();
        ASSERT_TRUE(corners.has_value());
        ASSERT_EQ(corners->size(), 4u);
        const Point tl = (*corners)[0], tr = (*corners)[1], br = (*corners)[2], bl = (*corners)[3];
        EXPECT_LT(tl.X, tr.X);
        EXPECT_LT(bl.X, br.X);
        EXPECT_LT(tl.Y, bl.Y);
        EXPECT_LT(tr.Y, br.Y);
    }
}

TEST(MicroPdf417Reading, EveryReadTypeThroughTheExports) {
    TempFolder folder;
    const std::string path = testing::ZintPng(folder, "-b 84 --cols=2", "MicroPDF417 through the exports");
    ASSERT_FALSE(path.empty());
    const auto scanned = testing::ScanFile(path, 0);
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].text, "MicroPDF417 through the exports");
    EXPECT_EQ(scanned[0].readType, kMicroPdf417);
    EXPECT_EQ(scanned[0].corners.size(), 4u);
    // The PDF417 type alone does not read it.
    EXPECT_TRUE(testing::ScanFile(path, 25).empty());
}

TEST(MicroPdf417Reading, TurnedAndSlantedSymbols) {
    TempFolder folder;
    const std::string data = "Turned 0123456789";
    const std::string path = testing::ZintPng(folder, "-b 84 --cols=3 --scale=1.5", data);
    ASSERT_FALSE(path.empty());
    const GrayImage upright = testing::LoadGray(path);
    // Quarter and half turns, and turns between.
    std::vector<GrayImage> pictures;
    pictures.push_back(ImageOps::Rotate90(upright));
    pictures.push_back(ImageOps::Rotate90(pictures.back()));
    for (double degrees : {10.0, -25.0, 200.0}) pictures.push_back(testing::Turned(upright, degrees));
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const auto results = MicroPdf417Reader::Read(pictures[i]);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(Utf16ToUtf8(results[0]->Text), data);
    }
}

// Texts and corners of a reading, to compare readings.
std::vector<std::pair<std::string, std::vector<Point>>> Outcome(const ResultLog& results) {
    std::vector<std::pair<std::string, std::vector<Point>>> outcome;
    for (const auto& r : results) outcome.emplace_back(Utf16ToUtf8(r->Text), r->Points());
    return outcome;
}

TEST(MicroPdf417Reading, SharedRowLevelsAndEarlierPicturesLeaveTheReadingAsItIs) {
    // Upright (the rectangle search), turned (the scan lines) and a larger
    // picture read in between: the levels another stage kept in the shared
    // line levels, and what the reading of another picture left behind,
    // change nothing.
    TempFolder folder;
    const std::string data = "Shared levels 42";
    const std::string path = testing::ZintPng(folder, "-b 84 --cols=2 --scale=1.5", data);
    ASSERT_FALSE(path.empty());
    GrayImage upright = testing::LoadGray(path);
    GrayImage turned = testing::Turned(upright, 17.0);
    GrayImage large = testing::Turned(ImageOps::Rotate90(upright), -8.0);
    std::vector<GrayImage*> pictures{&upright, &turned};
    std::vector<std::vector<std::pair<std::string, std::vector<Point>>>> alone;
    for (GrayImage* picture : pictures) {
        alone.push_back(Outcome(MicroPdf417Reader::Read(*picture)));
        ASSERT_EQ(alone.back().size(), 1u);
        EXPECT_EQ(alone.back()[0].first, data);
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(MicroPdf417Reader::Read(large).size(), 1u);
        LineLevels levels;
        for (int32_t y = 0; y < pictures[i]->Height; y += 3) levels.Row(*pictures[i], y);
        EXPECT_EQ(Outcome(MicroPdf417Reader::Read(*pictures[i], nullptr, &levels)), alone[i]);
        EXPECT_EQ(Outcome(MicroPdf417Reader::Read(*pictures[i])), alone[i]);
    }
}

}  // namespace
}  // namespace zelkar::recognition
