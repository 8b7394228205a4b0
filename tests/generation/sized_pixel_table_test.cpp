// The raw pixels of the sized rendering against a recorded table: each
// symbology asked at the size of its own PNG (the usual request), a little
// under it, well under and over it, with text and captions, turned, on
// opaque, translucent and transparent backgrounds. A change to the sized
// rendering must leave every byte as it was.
//
// ZELKAR_SIZED_TABLE_WRITE=<file> writes the table instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "platform/raster/codec.hpp"
#include "support/recorded_table.hpp"

namespace zelkar::generation {
namespace {

using zelkar::testing::Fnv;
using zelkar::testing::kFnvBasis;
using zelkar::testing::WriteOrCompareTable;

struct Symbol {
    int type;
    const char16_t* data;
};

const Symbol kSymbols[] = {
    {5, u"CODE39-17"},        {9, u"Item7-055433"},
    {11, u"590123412345"},    {12, u"(10)LOT7(21)055433"},
    {23, u"https://example.com/p/7"}, {24, u"https://example.com/p/7"},
    {25, u"https://example.com/p/7"}, {30, u"(10)LOT7(21)055433"},
    {31, u"01234567094987654321"},    {39, u"https://example.com/p/7"},
    {37, u"SN34RD1A"},        {33, u"123456"},
};

Color Argb(uint32_t argb) { return Color::FromArgb(static_cast<int32_t>(argb)); }

// A request: settings on top of pixel unit, X = 2, margins 10, bars 50, no
// text; the size as a scale of the PNG's size plus a few pixels.
struct Mode {
    const char* name;
    void (*apply)(BarcodeSettings&);
    float scaleW = 1, scaleH = 1;
    int32_t extraW = 0, extraH = 0;
};

const Mode kModes[] = {
    {"exact", [](BarcodeSettings&) {}},
    {"exactText", [](BarcodeSettings& s) { s.ShowText = true; }},
    {"exactTextTop",
     [](BarcodeSettings& s) {
         s.ShowText = true;
         s.ShowTextOnBottom = false;
     }},
    {"captions",
     [](BarcodeSettings& s) {
         s.ShowText = true;
         s.ShowTopText = true;
         s.TopText = u"Top caption";
         s.ShowBottomText = true;
         s.BottomText = u"Bottom caption";
     }},
    {"oddExtra", [](BarcodeSettings&) {}, 1, 1, 3, 5},
    {"twoNarrower", [](BarcodeSettings&) {}, 1, 1, -2, 2},
    {"narrower", [](BarcodeSettings&) {}, 0.8f, 1, 0, 10},
    {"shorter", [](BarcodeSettings&) {}, 1, 0.8f},
    {"between", [](BarcodeSettings&) {}, 1.5f, 1.5f},
    {"over", [](BarcodeSettings& s) { s.ShowText = true; }, 3, 3},
    {"rot90", [](BarcodeSettings& s) { s.Rotate = 90; }},
    {"rot180text",
     [](BarcodeSettings& s) {
         s.Rotate = 180;
         s.ShowText = true;
     }},
    {"rot30", [](BarcodeSettings& s) { s.Rotate = 30; }},
    {"border",
     [](BarcodeSettings& s) {
         s.HasBorder = true;
         s.BorderWidth = 3;
     }},
    {"colours",
     [](BarcodeSettings& s) {
         s.BackColor = Argb(0xFFFFF0A0u);
         s.BarColor = 0xFF203080u;
         s.ShowText = true;
     }},
    {"translucent",
     [](BarcodeSettings& s) {
         s.BackColor = Argb(0x80FFFFFFu);
         s.ShowText = true;
     }},
    {"clearBack", [](BarcodeSettings& s) { s.BackColor = Argb(0); }},
};

// "W x H hash" of the raw pixel bytes; "fails" when the generator throws.
std::string Fingerprint(const Symbol& symbol, const Mode& mode) {
    auto settings = std::make_shared<BarcodeSettings>();
    settings->Type = symbol.type;
    settings->SetData(symbol.data);
    settings->Unit = 2;
    settings->X = 2;
    settings->Y = 2;
    settings->BarHeight = 50;
    settings->LeftMargin = settings->RightMargin = settings->TopMargin = settings->BottomMargin = 10;
    settings->ShowText = false;
    mode.apply(*settings);
    BarCodeGenerator generator(settings);
    try {
        const auto png = raster::DecodeBitmap(generator.GenerateImageBytes());
        if (!png) return "undecodable";
        const int32_t w = static_cast<int32_t>(static_cast<float>(png->Width()) * mode.scaleW) + mode.extraW;
        const int32_t h = static_cast<int32_t>(static_cast<float>(png->Height()) * mode.scaleH) + mode.extraH;
        const std::vector<uint8_t> px = generator.GenerateImageBytes(Size{w, h});
        std::ostringstream s;
        s << w << 'x' << h << ' ' << px.size() << ' ' << std::hex << Fnv(kFnvBasis, px.data(), px.size());
        return s.str();
    } catch (const std::exception&) {
        return "fails";
    }
}

std::string TablePath() { return std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/generation/sized_pixel_table.txt"; }

TEST(SizedPixelTableTest, EveryRequestGivesTheRecordedPixels) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Symbol& symbol : kSymbols) {
        for (const Mode& mode : kModes) {
            rows.emplace_back(std::to_string(symbol.type) + "/" + mode.name, Fingerprint(symbol, mode));
        }
    }
    if (WriteOrCompareTable(rows, TablePath(), "ZELKAR_SIZED_TABLE_WRITE")) GTEST_SKIP() << "table written";
}

}  // namespace
}  // namespace zelkar::generation
