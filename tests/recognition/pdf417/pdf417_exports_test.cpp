// PDF417 and Macro PDF417 read back through the C exports: zint's symbols
// (columns, levels, compaction modes, Macro fields, module sizes, turns) and
// our own, with zxing-cpp reading the same pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf417_exports_support.hpp"
#include "pdf417_test_support.hpp"
#include "recognition/pdf417/pdf417_read_stage.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using testing::TempFolder;

// Bit 34 lies beyond 32 bits, so read types must stay int64_t. It is a flag in the result, unlike
// the type numbers 25 and 26 that a scan takes; symbols of both are expected to report this one
// flag.
constexpr int64_t kPdf417 = 0x400000000;

// Each byte becomes the code point of the same value, so 0x85 turns into U+0085 and then the two
// UTF-8 bytes C2 85. The loop variable must be unsigned: a signed char would widen 0x85 to 0xFF85.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::u16string text;
    for (unsigned char c : bytes) text.push_back(c);
    return Utf16ToUtf8(text);
}

testing::GrayPicture AsPicture(const GrayImage& gray) { return {gray.Width, gray.Height, gray.Pixels}; }

// -1 stands for no value. Segment indexes count from 0, and a segmentIndex left at -1 makes
// ExpectReads skip all three fields, so a fileId or segmentCount given alone is not compared.
struct MacroFields {
    int32_t segmentIndex = -1, fileId = -1, segmentCount = -1;
};

// Reads the picture through the exports (one symbol, its text) and through
// the read stage (the Macro fields); zxing-cpp must read the same text
// where it reads the picture at all.
void ExpectReads(const std::string& path, const std::string& expected, const MacroFields& macro = {}, int32_t type = 25,
                 bool zxingReads = true) {
    // ScanFile returns an empty list when the scan reports an error, so a failed scan shows up
    // here as a size of 0. The assertion also guards the scanned[0] reads below.
    const auto scanned = testing::ScanFile(path, type);
    ASSERT_EQ(scanned.size(), 1u) << path;
    EXPECT_EQ(scanned[0].text, expected);
    EXPECT_EQ(scanned[0].readType, kPdf417);
    EXPECT_EQ(scanned[0].corners.size(), 4u);
    GrayImage gray = testing::LoadGray(path);
    if (macro.segmentIndex >= 0) {
        // The Macro fields travel in the result record, not through the exports.
        const auto results = Pdf417ReadStage::ReadSymbols(gray);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->MacroPdf417[0], macro.segmentIndex);
        EXPECT_EQ(results[0]->MacroPdf417[1], macro.fileId);
        EXPECT_EQ(results[0]->MacroPdf417[2], macro.segmentCount);
    }
    if (!zxingReads) return;
    const auto zxing = testing::DecodeWithZxing(AsPicture(gray), "PDF417");
    ASSERT_EQ(zxing.size(), 1u);
    EXPECT_EQ(zxing[0].text, expected);
}

TEST(Pdf417Exports, ZintSymbols) {
    TempFolder folder;
    const std::string text = "PDF417 reads text, 12345 digits and bytes!";
    std::string bytes6;  // a multiple of six bytes: 924
    // The values run from 0x80 to 0xF3 in steps of 5. The first is a UTF-8 continuation byte with
    // no lead byte, so the data cannot pass for UTF-8 and the expected text is plain Latin-1.
    for (int i = 0; i < 24; ++i) bytes6.push_back(static_cast<char>(0x80 + i * 5));
    struct Case {
        std::string options;
        std::string data;
        std::string expected;
        MacroFields macro;
    };
    // zint counts segments from 1 and the result from 0, so --structapp=2,3,123 is expected as {1,
    // 123, 3}. The identifier 123456789012 exceeds int32 and is expected as -1. The 11-byte case
    // is one group of six with five bytes left over, where the 24-byte one is four whole groups.
    const std::vector<Case> cases = {
        {"--cols=1 --secure=0", "A1", "A1", {}},
        {"--cols=2 --secure=1", "Columns two", "Columns two", {}},
        {"--cols=5 --secure=3", text, text, {}},
        {"--cols=12 --secure=5", text + text, text + text, {}},
        {"--cols=30 --secure=8", text, text, {}},
        {"--secure=4", "123456789012345678901234567890123456789012345678", "123456789012345678901234567890123456789012345678", {}},
        {"--secure=2 --binary", bytes6, Latin1ToUtf8(bytes6), {}},
        {"--secure=2 --binary", bytes6.substr(0, 11), Latin1ToUtf8(bytes6.substr(0, 11)), {}},
        {"--secure=2", "Mixed: abc DEF 0123456789 #$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "Mixed: abc DEF 0123456789 #$%&'()*+,-./:;<=>?@[\\]^_`{|}~", {}},
        {"--eci=26", "Grüße aus Köln", "Grüße aus Köln", {}},
        {"--structapp=2,3,123", "Second of three", "Second of three", {1, 123, 3}},
        {"--structapp=1,3,123456789012", "An identifier too long for an int32", "An identifier too long for an int32", {0, -1, 3}},
        {"--scale=1", text, text, {}},
        {"--scale=1.5", text, text, {}},
        {"--scale=3", text, text, {}},
        {"--rotate=90", text, text, {}},
        {"--rotate=180", text, text, {}},
        {"--rotate=270", text, text, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].options);
        const std::string path = testing::ZintPng(folder, "-b 55 " + cases[i].options, cases[i].data, std::to_string(i) + ".png");
        // A missing picture ends the whole test, while a failed assertion inside ExpectReads
        // leaves only that helper, so the later cases still run.
        ASSERT_FALSE(path.empty());
        ExpectReads(path, cases[i].expected, cases[i].macro);
    }
}

TEST(Pdf417Exports, OwnSymbols) {
    TempFolder folder;
    const std::string text = "Our own PDF417, read back 0123456789";
    struct Case {
        // Filled by position in the order of GeneratedPdf417: data, type, level, mode, fileIndex,
        // segmentIndex, truncated, columns, modulePixels, rotate. Moving a field there changes the
        // meaning of the cases below.
        testing::GeneratedPdf417 symbol;
        std::string expected;
        MacroFields macro;
        bool zxingReads = true;
    };
    std::vector<Case> cases;
    for (int32_t level : {0, 4, 8}) cases.push_back({{text, 25, level}, text, {}});
    cases.push_back({{"98765432109876543210", 25, 2, 2}, "98765432109876543210", {}});
    cases.push_back({{"Bytes mode text", 25, 2, 3}, "Bytes mode text", {}});
    cases.push_back({{"Compact symbol", 25, 2, 0, -1, 0, true}, "Compact symbol", {}});
    // The symbol takes file 17 before segment 3, but MacroFields puts the segment first.
    // GeneratePng sets no segment count, and the result is expected to hold 0 for it, not -1. This
    // case is number 6, and its picture is scanned again by that name at the end, so new cases
    // belong after it.
    cases.push_back({{"Macro segment", 26, 2, 0, 17, 3}, "Macro segment", {3, 17, 0}});
    cases.push_back({{"Macro file 1999", 26, 3, 0, 1999, 0}, "Macro file 1999", {0, 1999, 0}});
    // Columns, module widths of 2 and 6 pixels, quarter turns and a skew.
    cases.push_back({{text, 25, 2, 0, -1, 0, false, 1}, text, {}});
    cases.push_back({{text, 25, 5, 0, -1, 0, false, 30}, text, {}});
    // A module width above 0 also makes GeneratePng set rows three modules high and margins of 10,
    // which the turned symbols below rely on.
    cases.push_back({{text, 25, 2, 0, -1, 0, false, 3, 2}, text, {}});
    cases.push_back({{text, 25, 2, 0, -1, 0, false, 3, 6}, text, {}});
    for (float degrees : {90.f, 180.f, 270.f, 3.f})
        cases.push_back({{text, 25, 2, 0, -1, 0, false, 4, 3, degrees}, text, {}});
    // Turned by 7 degrees: beyond what zxing-cpp reads.
    cases.push_back({{text, 25, 2, 0, -1, 0, false, 3, 3, -7.f}, text, {}, false});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].expected);
        const std::string path = folder.File(std::to_string(i) + ".png");
        testing::WriteFile(path, testing::GeneratePng(cases[i].symbol));
        ExpectReads(path, cases[i].expected, cases[i].macro, cases[i].symbol.type, cases[i].zxingReads);
    }
    // Every read type: the PDF417 result still carries the Pdf417 flag.
    const auto all = testing::ScanFile(folder.File("6.png"), 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].readType, kPdf417);
    EXPECT_EQ(all[0].text, "Macro segment");
}

}  // namespace
}  // namespace zelkar::recognition
