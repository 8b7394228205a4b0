// A table of pictures of every public symbology under a few settings
// (captions on and off, quarter and free turns, decorations, symbology
// options, the sized rendering), each kept as a hash of its pixels, so that
// a change of the code behind the generator shows in one line of the table.
//
// ZELKAR_RECORD_PICTURES=1 writes the table afresh instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

// The number becomes the Type setting and also the first part of the table key, so a new or
// renumbered entry needs a table recorded afresh.
struct Symbology {
    int32_t Number;
    const char16_t* Data;
};

// Data each public symbology accepts.
constexpr Symbology kSymbologies[] = {
    {1, u"123456"},          {2, u"123-45"},
    {3, u"123456"},          {4, u"123456"},
    {5, u"CODE39"},          {6, u"Code39ext"},
    {7, u"CODE93"},          {8, u"Code93ext"},
    {9, u"Hello128"},        {10, u"1234567"},
    {11, u"123456789012"},   {12, u"(01)12345678901231"},
    {13, u"1234567890123"},  {14, u"1234567890123"},
    {15, u"12345678901234567"}, {16, u"1234567890123"},
    {17, u"12345"},          {18, u"12345678901"},
    {19, u"0123456"},        {20, u"12345"},
    {21, u"12345678901"},    {22, u"12345"},
    {23, u"Hello DataMatrix"}, {24, u"Hello QR"},
    {25, u"Hello PDF417"},   {26, u"Hello Macro"},
    {27, u"0123456789012"},  {28, u"0123456789012"},
    {29, u"0123456789012"},  {30, u"(01)98898765432106"},
    {31, u"01234567094987654321"}, {32, u"98.12.345678.12345678"},
    {33, u"123456"},         {34, u"123456789"},
    {35, u"12345678901"},    {36, u"1234567890123"},
    {37, u"LU17 8XE"},       {38, u"123456"},
    {39, u"Hello Aztec"},    {40, u"Hello Micro"},
};

using Settings = generation::BarcodeSettings;

// Apply changes the settings after type and data are set, and Sized picks the rendering to a fixed
// size. The name becomes part of the key and must hold no white space, because the table is read
// back word by word.
struct Variant {
    const char* Name;
    std::function<void(Settings&)> Apply;
    bool Sized = false;
};

// The list is built on the first call and shared by later ones. Its order sets the order of lines
// in a recorded table.
const std::vector<Variant>& Variants() {
    static const std::vector<Variant> variants = {
        {"plain", [](Settings&) {}},
        {"notext", [](Settings& s) { s.ShowText = false; }},
        {"turn90", [](Settings& s) { s.Rotate = 90; }},
        {"dressed",
         [](Settings& s) {
             s.ShowTopText = true;
             s.TopText = u"Top caption";
             s.ShowBottomText = true;
             s.BottomText = u"Bottom";
             s.HasBorder = true;
             s.BorderWidth = 2;
             // A turn that is no multiple of 90 degrees, so this variant also covers the drawing
             // of slanted edges.
             s.Rotate = 30;
             s.ResolutionType = 1;
             s.DpiX = 300;
             s.DpiY = 300;
             s.TextAlignment = 0;
             s.LeftMargin = 2;
             s.TopMargin = 3;
             s.ShowCheckSumChar = true;
             s.ShowStartCharAndStopChar = true;
             s.ShowTextOnBottom = true;
             // A two-digit supplement here and a five-digit one under "options" cover both lengths
             // that EAN and UPC codes know.
             s.SupData = u"12";
             s.ITF14BearerBars = 1;
         }},
        {"options",
         [](Settings& s) {
             // One set of values serves all symbologies. Where a symbology refuses one of them,
             // Outcome turns the error into the recorded result, so the refusal is compared too.
             s.UseChecksum = 0;
             s.Code128SetMode = 2;
             s.CodabarStartChar = u'B';
             s.CodabarStopChar = u'C';
             s.WideNarrowRatio = 2.5f;
             s.X = 1.0f;
             s.Y = 3;
             s.BarHeight = 20;
             s.XYRatio = 2;
             s.Pdf417DataMode = 1;
             s.Pdf417ECL = 4;
             s.Pdf417Truncated = true;
             s.MacroFileIndex = 3;
             s.MacroSegmentIndex = 1;
             s.QRCodeDataMode = 4;
             s.QRCodeECL = 3;
             s.AztecLayers = 5;
             s.AztecErrorCorrection = 40;
             s.RowCount = 16;
             s.ColumnCount = 48;
             s.SupData = u"12345";
         }},
        {"sized", [](Settings&) {}, true},
    };
    return variants;
}

// Takes the running hash and returns the next, so hashing a picture row by row gives the same
// result as hashing all its bytes at once. The multiplication wraps modulo 2^64, and a size of 0
// leaves the hash as it was.
uint64_t Fnv1a(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Leading zeros are not written, so the length varies. That does no harm, as the results are
// compared as whole strings.
std::string Hex(uint64_t h) {
    std::ostringstream out;
    out << std::hex << h;
    return out.str();
}

// "WxH:hash" of the decoded pixels, or "error:Kind:hash" of the failure.
std::string Outcome(int32_t number, const char16_t* data, const Variant& variant) {
    auto settings = std::make_shared<Settings>();
    settings->Type = number;
    settings->SetData(data);
    variant.Apply(*settings);
    // Stands outside the try block, so an exception from the constructor fails the test and does
    // not become a line of the table.
    BarCodeGenerator generator(settings);
    try {
        // The usual FNV-1a starting value for 64 bits; the hash of an error message below starts
        // from it as well.
        uint64_t h = 14695981039346656037ull;
        int32_t width = 0, height = 0;
        if (variant.Sized) {
            // The bytes of the sized rendering are hashed as they come, without decoding, and
            // their count is kept beside the hash.
            const std::vector<uint8_t> pixels = generator.GenerateImageBytes(Size{300, 150});
            h = Fnv1a(h, pixels.data(), pixels.size());
            return "raw:" + std::to_string(pixels.size()) + ":" + Hex(h);
        }
        const std::vector<uint8_t> png = generator.GenerateImageBytes();
        // Hashes the decoded pixels and not the PNG file, so a change in compression alone leaves
        // the table valid.
        const auto bitmap = raster::DecodeBitmap(png);
        if (!bitmap) return "undecodable";
        width = bitmap->Width();
        height = bitmap->Height();
        // Only the width times four bytes of each row are hashed, so any padding at the end of a
        // row has no influence.
        for (int32_t y = 0; y < height; ++y) h = Fnv1a(h, bitmap->Row(y), static_cast<size_t>(width) * 4);
        return std::to_string(width) + "x" + std::to_string(height) + ":" + Hex(h);
    } catch (const Error& e) {
        // The message is part of the hash, so rewording an error changes the table as much as a
        // change of its kind. Exceptions of other types are not caught and fail the test.
        return std::string("error:") + e.Kind() + ":" + Hex(Fnv1a(14695981039346656037ull, e.what(), std::strlen(e.what())));
    }
}

std::string TablePath() { return std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/generation/picture_table.txt"; }

std::map<std::string, std::string> ReadTable() {
    // A file that cannot be opened gives an empty map, which the test reports. Keys and outcomes
    // are split at white space, so neither may contain any, or all later pairs would be out of
    // step.
    std::map<std::string, std::string> table;
    std::ifstream in(TablePath());
    std::string key, value;
    while (in >> key >> value) table[key] = value;
    return table;
}

TEST(PictureTable, EverySymbologyDrawsAsRecorded) {
    // Only the presence of the variable counts: setting it to 0 records as well.
    const bool record = std::getenv("ZELKAR_RECORD_PICTURES") != nullptr;
    const auto table = record ? std::map<std::string, std::string>() : ReadTable();
    if (!record) {
        ASSERT_FALSE(table.empty()) << "no table at " << TablePath();
    }
    std::ostringstream written;
    size_t drawn = 0;
    for (const Symbology& s : kSymbologies) {
        for (const Variant& v : Variants()) {
            const std::string key = std::to_string(s.Number) + "/" + v.Name;
            const std::string outcome = Outcome(s.Number, s.Data, v);
            // Searching backwards from position 0 can only match at the start, so this tests for
            // the prefix.
            if (outcome.rfind("error:", 0) != 0) ++drawn;
            written << key << " " << outcome << "\n";
            if (record) continue;
            const auto it = table.find(key);
            // A missing key ends the test at once, while a differing outcome below is reported and
            // the loop goes on, so one run lists all changed pictures.
            ASSERT_NE(it, table.end()) << key;
            EXPECT_EQ(outcome, it->second) << key;
        }
    }
    // Nearly every case draws: the table is about pictures, not failures.
    EXPECT_GT(drawn, std::size(kSymbologies) * Variants().size() * 3 / 4);
    // Written in one go after the loop, replacing the old file, so a run that breaks off earlier
    // leaves the old table in place.
    if (record) std::ofstream(TablePath()) << written.str();
}

}  // namespace
}  // namespace zelkar::generation
