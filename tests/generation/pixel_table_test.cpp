// The decoded pixels of every symbology, in every drawing mode the generator
// has (human-readable text and captions, turns, border, resolution, colours,
// the sized rendering), against a table recorded from the generator: a
// change to drawing or PNG writing must leave every pixel as it was.
//
// ZELKAR_PIXEL_TABLE_WRITE=<file> writes the table instead of comparing.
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

// The supplement is empty unless given. Type 11 appears three times with the same data, and only
// the supplement tells its rows apart.
struct Symbol {
    int type;
    const char16_t* data;
    const char16_t* sup = u"";
};

const Symbol kSymbols[] = {
    {1, u"0123456789"},       {2, u"0123456789"},
    {3, u"0123456789"},       {4, u"0123456789"},
    {5, u"CODE39 TEST"},      {6, u"Code39 ext"},
    {7, u"CODE93"},           {8, u"code93 ext"},
    {9, u"Hello 128"},        {10, u"1234567"},
    {11, u"590123412345"},    {11, u"590123412345", u"12"},
    {11, u"590123412345", u"12345"}, {12, u"(01)12345678901231(10)ABC"},
    {13, u"1234567890123"},   {14, u"1234567890123"},
    {15, u"12345678901234567"}, {16, u"1234567890123"},
    {17, u"12345"},           {18, u"01234567890"},
    {19, u"0123456"},         {20, u"12345678901"},
    {21, u"12345678901"},     {22, u"123456"},
    {23, u"Data Matrix 123"}, {24, u"https://example.com/qr"},
    {25, u"PDF417 data 123"}, {26, u"Macro PDF417"},
    {27, u"2001234567890"},   {28, u"2001234567890"},
    {29, u"1501234567890"},   {30, u"(01)98898765432106(3202)012345"},
    {31, u"01234567094987654321"}, {32, u"981234567812345678"},
    {33, u"123456"},          {34, u"123456789"},
    {35, u"12345678901"},     {36, u"1234567890123"},
    {37, u"SN34RD1A"},        {38, u"SG12345"},
    {39, u"Aztec 123"},       {40, u"12345"},
};

// Lets colours be written as 0xAARRGGBB. Values with the top bit set do not fit a signed 32-bit
// literal, hence the unsigned parameter and the cast.
Color Argb(uint32_t argb) { return Color::FromArgb(static_cast<int32_t>(argb)); }

// The function is a plain pointer, so the lambdas in the table cannot capture anything. Each
// starts from fresh settings and states only what differs from the defaults.
struct Mode {
    const char* name;
    void (*apply)(BarcodeSettings&);
    bool sized = false;
};

const Mode kModes[] = {
    {"plain", [](BarcodeSettings& s) { s.ShowText = false; }},
    {"text", [](BarcodeSettings&) {}},
    {"textTop", [](BarcodeSettings& s) { s.ShowTextOnBottom = false; }},
    {"captions",
     [](BarcodeSettings& s) {
         s.ShowTopText = true;
         s.TopText = u"Top caption";
         s.ShowBottomText = true;
         s.BottomText = u"Bottom caption";
         s.ShowTextOnBottom = true;
     }},
    {"rot90", [](BarcodeSettings& s) { s.Rotate = 90; }},
    {"rot180", [](BarcodeSettings& s) { s.Rotate = 180; }},
    {"rot270", [](BarcodeSettings& s) { s.Rotate = 270; }},
    {"rot30", [](BarcodeSettings& s) { s.Rotate = 30; }},
    {"border",
     [](BarcodeSettings& s) {
         s.HasBorder = true;
         s.BorderWidth = 0.5f;
         s.BorderColor = Argb(0xFF2040C0u);
     }},
    {"dashedBorder",
     [](BarcodeSettings& s) {
         s.HasBorder = true;
         s.BorderDashStyle = 1;
         // Text is switched off so that the dashes and the bars are the only things drawn.
         s.ShowText = false;
     }},
    {"dpi300",
     [](BarcodeSettings& s) {
         s.DpiX = 300;
         s.DpiY = 300;
     }},
    {"pixels2",
     [](BarcodeSettings& s) {
         s.Unit = 2;
         s.X = 2;
         s.BarHeight = 40;
         s.LeftMargin = s.RightMargin = s.TopMargin = s.BottomMargin = 10;
         s.ShowText = false;
     }},
    {"yellowBack", [](BarcodeSettings& s) { s.BackColor = Argb(0xFFFFF0A0u); }},
    {"clearBack",
     [](BarcodeSettings& s) {
         // An alpha of zero makes the background fully transparent, which shows whether the alpha
         // channel survives the PNG.
         s.BackColor = Argb(0);
         s.ShowText = false;
     }},
    {"sized",
     [](BarcodeSettings& s) {
         s.Unit = 2;
         s.X = 2;
     },
     true},
};

// "W x H hash" of the decoded PNG (premultiplied native pixels) or of the raw
// pixel bytes; "fails" when the generator throws.
std::string Fingerprint(const Symbol& symbol, const Mode& mode) {
    auto settings = std::make_shared<BarcodeSettings>();
    settings->Type = symbol.type;
    settings->SetData(symbol.data);
    settings->SupData = symbol.sup;
    // Comes after type, data and supplement, so a mode has the last word on every setting.
    mode.apply(*settings);
    // Built outside the try block: a failure here stops the test, while a failure to draw below
    // becomes a row of the table.
    BarCodeGenerator generator(settings);
    uint64_t h = kFnvBasis;
    int32_t w = 0, ht = 0;
    try {
        if (mode.sized) {
            // The raw bytes carry no size of their own, so the requested size goes into the row.
            w = 360;
            ht = 240;
            const std::vector<uint8_t> px = generator.GenerateImageBytes(Size{w, ht});
            h = Fnv(h, px.data(), px.size());
        } else {
            const std::vector<uint8_t> png = generator.GenerateImageBytes();
            const auto bitmap = raster::DecodeBitmap(png);
            if (!bitmap) return "undecodable";
            w = bitmap->Width();
            ht = bitmap->Height();
            // Each row feeds the hash left by the one before, so the order of the rows matters as
            // well as their content. Four bytes are taken for each pixel.
            for (int32_t y = 0; y < ht; ++y) h = Fnv(h, bitmap->Row(y), size_t(w) * 4);
        }
    } catch (const std::exception&) {
        // Every standard exception gives the same word. The table thus records that a case fails,
        // but a change of the error's type or message does not show.
        return "fails";
    }
    std::ostringstream s;
    // The switch to hexadecimal comes after the sizes, so 360 by 240 appears as 360x240 and only
    // the hash is in hexadecimal.
    s << w << 'x' << ht << ' ' << std::hex << h;
    return s.str();
}

// Type 11 with supplement 12 in mode plain gives 11+12/plain, and without a supplement 11/plain.
// The supplement is narrowed to char, which suits the digits used here.
std::string Key(const Symbol& symbol, const Mode& mode) {
    std::string sup;
    for (const char16_t* c = symbol.sup; *c; ++c) sup += static_cast<char>(*c);
    return std::to_string(symbol.type) + (sup.empty() ? "" : "+" + sup) + "/" + mode.name;
}

std::string TablePath() { return std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/generation/pixel_table.txt"; }

TEST(PixelTableTest, EverySymbologyAndModeDrawsTheRecordedPixels) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Symbol& symbol : kSymbols) {
        // All pictures are drawn before anything is compared, with the modes changing fastest, so
        // the rows keep the order of the two lists.
        for (const Mode& mode : kModes) rows.emplace_back(Key(symbol, mode), Fingerprint(symbol, mode));
    }
    // A true result means that the table was written and nothing was compared. The test is then
    // marked as skipped, so a recording run cannot be taken for a pass.
    if (WriteOrCompareTable(rows, TablePath(), "ZELKAR_PIXEL_TABLE_WRITE")) GTEST_SKIP() << "table written";
}

}  // namespace
}  // namespace zelkar::generation
