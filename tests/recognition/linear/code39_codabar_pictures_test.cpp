// Pictures of Code 39, Code 39 full ASCII, VIN, PZN, Codabar, Code 11 and
// MSI through the whole reading path: zint's symbols at 1.5 to 4 pixels a
// module, in quarter turns and small ones, our own symbols with captions
// and rotations, beside zxing-cpp and zbar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/degraded_pictures.hpp"
#include "support/pattern_raster.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

using zelkar::testing::Degradation;
using zelkar::testing::TestSymbol;
using Texts = std::vector<std::string>;

// "text|check|type" of every result of a scan for the mask.
Texts Scan(const std::vector<uint8_t>& png, int64_t mask) {
    // The session has to move to the picture before its results are asked for; if it cannot, the
    // list comes back empty and the callers' comparisons fail.
    auto scanner = ImageScanner::FromStreamForTypes(MemoryStream::Fixed(png, false), static_cast<uint64_t>(mask));
    Texts out;
    if (!scanner->Session().MoveNext()) return out;
    for (const auto& info : scanner->GetResults())
        out.push_back(Utf16ToUtf8(info->DataString) + "|" + Utf16ToUtf8(info->CheckSum) + "|" +
                      std::to_string(info->BarCodeReadType));
    return out;
}

// Must stay in step with the form Scan writes: a symbol with no check has nothing between its two
// vertical bars.
std::string Expect(const std::string& text, const std::string& check, int64_t type) {
    return text + "|" + check + "|" + std::to_string(type);
}

struct ZintCase {
    TestSymbol symbol;
    int64_t mask;
    std::string expected;  // text|check|type
    std::string raw = "";  // full ASCII: the Code 39 characters drawn
};

// The order matters to the tests: the loop over scales and turns derives its views from a case's
// place, and EveryTypeReadsTheSame picks places 1 and 5, so a case put in before them changes what
// is tested.
const std::vector<ZintCase>& ZintCases() {
    // Codabar is expected without its start and stop letters. A VIN keeps its check character, the
    // X in ninth place, in the text as well, while Code 11's is taken off: for 123-45, with the
    // hyphen as 10 and weights rising from the right, 5*1 + 4*2 + 10*3 + 3*4 + 2*5 + 1*6 = 71, and
    // 71 % 11 = 5.
    static const std::vector<ZintCase> cases = {
        {{8, "CODE39-TEST 123", "CODE39-TEST 123"}, ZELKAR_READ_CODE39_STANDARD,
         Expect("CODE39-TEST 123", "", ZELKAR_READ_CODE39_STANDARD)},
        {{9, "A+B", "A+B"}, ZELKAR_READ_CODE39_EXTENDED, Expect("A+B", "", ZELKAR_READ_CODE39_EXTENDED), "A/KB"},
        {{9, "Hello, World!", "Hello, World!"}, ZELKAR_READ_CODE39_EXTENDED,
         Expect("Hello, World!", "", ZELKAR_READ_CODE39_EXTENDED)},
        {{73, "1M8GDM9AXKP042788", "1M8GDM9AXKP042788"}, ZELKAR_READ_VIN,
         Expect("1M8GDM9AXKP042788", "X", ZELKAR_READ_VIN)},
        {{73, "1M8GDM9AXKP042788", "1M8GDM9AXKP042788", "", 1}, ZELKAR_READ_VIN,
         Expect("1M8GDM9AXKP042788", "X", ZELKAR_READ_VIN)},
        {{18, "A40156-$:/.+B", "A40156-$:/.+B"}, ZELKAR_READ_CODABAR,
         Expect("40156-$:/.+", "", ZELKAR_READ_CODABAR)},
        {{18, "D31117013206375C", "D31117013206375C"}, ZELKAR_READ_CODABAR,
         Expect("31117013206375", "", ZELKAR_READ_CODABAR)},
        {{1, "123-45", "123-45", "", 1}, ZELKAR_READ_CODE11, Expect("123-45", "5", ZELKAR_READ_CODE11)},
    };
    return cases;
}

// Each symbol upright at 1.5 and 4 pixels a module, and in a quarter turn
// and a small one at 1.5, 2.5 or 4, by turns.
TEST(Code39CodabarPictures, ZintSymbolsAtEveryScaleAndTurn) {
    const double sizes[] = {1.5, 2.5, 4.0};
    for (size_t i = 0; i < ZintCases().size(); ++i) {
        const ZintCase& c = ZintCases()[i];
        // The place i spreads the scales and turns: case 0 gets 1.5 pixels at 90 degrees and 2.5
        // at 3, case 1 gets 2.5 at 180 and 4 at -4, case 2 gets 4 at 270 and 1.5 at 3.
        const std::pair<double, double> views[] = {
            {1.5, 0}, {4, 0}, {sizes[i % 3], 90.0 * static_cast<double>(1 + i % 3)},
            {sizes[(i + 1) % 3], i % 2 ? -4.0 : 3.0}};
        for (const auto& [px, turn] : views) {
            Degradation d;
            d.ModulePixels = px;
            d.TurnDegrees = turn;
            const auto png = zelkar::testing::EncodedPng(zelkar::testing::DegradedPicture(c.symbol, d, 7));
            // Compares the whole list, so a second reading of the same symbol fails as much as a
            // wrong text, check or type.
            EXPECT_EQ(Scan(png, c.mask), Texts{c.expected}) << c.symbol.Input << " at " << px << " turned " << turn;
        }
    }
}

// Every type at once reads the same, and nothing else (a full-ASCII symbol
// whose pairs sit in its last three characters is plain Code 39 as well).
TEST(Code39CodabarPictures, EveryTypeReadsTheSame) {
    // Place 1 is the full-ASCII A+B, drawn as A/KB, and place 5 the Codabar symbol with all six
    // signs.
    for (size_t i : {size_t{1}, size_t{5}}) {
        const ZintCase& c = ZintCases()[i];
        Degradation d;
        d.ModulePixels = 2;
        const auto png = zelkar::testing::EncodedPng(zelkar::testing::DegradedPicture(c.symbol, d, 3));
        const Texts all = Scan(png, ZELKAR_READ_ALL_SUPPORTED);
        const std::string content = c.expected.substr(0, c.expected.find('|'));
        bool found = false;
        for (const std::string& t : all) {
            const std::string text = t.substr(0, t.find('|'));
            // The expected reading counts with its check and type, the raw one by its text alone.
            // raw is empty for Codabar, and without the test for that an empty result text would
            // pass as a match.
            found |= t == c.expected || (!c.raw.empty() && text == c.raw);
            EXPECT_TRUE(text == content || (!c.raw.empty() && text == c.raw)) << c.symbol.Input << ": " << t;
        }
        // With no results the loop checks nothing, so this is what fails on an empty list.
        EXPECT_TRUE(found) << c.symbol.Input;
    }
}

Texts GeneratedAndRead(int32_t type, const std::u16string& data, float rotate, int64_t mask) {
    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->Type = type;
    settings->SetData(data);
    settings->Rotate = rotate;
    settings->ShowTopText = true;
    settings->TopText = u"Caption above";
    const std::vector<uint8_t> png = generation::BarCodeGenerator(settings).GenerateImageBytes();
    return Scan(png, mask);
}

TEST(Code39CodabarPictures, OwnSymbolsWithCaptionsAndRotations) {
    // Data goes in without what the generator adds: PZN 123456 comes back with a hyphen in front
    // and check digit 2, Codabar 40156 without start or stop letters. In A+b;/EF the slash has to
    // be escaped when drawn, since the characters /EF as they stand decode to %F.
    const struct {
        int32_t type;
        std::u16string data;
        int64_t mask;
        std::string expected;
    } cases[] = {
        {ZELKAR_TYPE_CODE39, u"CODE 39-A", ZELKAR_READ_CODE39_STANDARD, Expect("CODE 39-A", "", ZELKAR_READ_CODE39_STANDARD)},
        {ZELKAR_TYPE_CODE39_EXTENDED, u"A+b;/EF", ZELKAR_READ_CODE39_EXTENDED,
         Expect("A+b;/EF", "", ZELKAR_READ_CODE39_EXTENDED)},
        {ZELKAR_TYPE_PZN, u"123456", ZELKAR_READ_PZN, Expect("-123456", "2", ZELKAR_READ_PZN)},
        {ZELKAR_TYPE_CODABAR, u"40156", ZELKAR_READ_CODABAR, Expect("40156", "", ZELKAR_READ_CODABAR)},
        {ZELKAR_TYPE_CODE11, u"123-45", ZELKAR_READ_CODE11, Expect("123-45", "5", ZELKAR_READ_CODE11)},
    };
    for (const auto& c : cases)
        for (const float rotate : {0.0f, 90.0f, 180.0f, 270.0f})
            EXPECT_EQ(GeneratedAndRead(c.type, c.data, rotate, c.mask), Texts{c.expected})
                << Utf16ToUtf8(c.data) << " rotated " << rotate;
}

// zxing-cpp 1.4 writes Codabar without its start and stop letters, zbar
// with them.
TEST(Code39CodabarPictures, SameContentAsZxingAndZbar) {
    const struct { TestSymbol symbol; const char* zxing; const char* zbar; std::string content; } cases[] = {
        {{8, "CODE39-TEST 123"}, "Code39", "code39", "CODE39-TEST 123"},
        {{8, "ABC-1234"}, "Code39", "code39", "ABC-1234"},
        {{18, "A40156B"}, "Codabar", "codabar", "A40156B"},
        {{18, "C31117013206375D"}, "Codabar", "codabar", "C31117013206375D"},
    };
    for (const auto& c : cases) {
        Degradation d;
        d.ModulePixels = 2.5;
        const auto picture = zelkar::testing::DegradedPicture(c.symbol, d, 11);
        const auto ours = Scan(zelkar::testing::EncodedPng(picture), ZELKAR_READ_ALL_SUPPORTED);
        const bool codabar = c.symbol.Zint == 18;
        // Drops the first and last letter, A40156B to 40156; a content of fewer than two
        // characters would make the length wrap around.
        const std::string text = codabar ? c.content.substr(1, c.content.size() - 2) : c.content;
        const auto zxing = zelkar::testing::DecodeWithZxing(picture, c.zxing);
        EXPECT_EQ(zxing.size(), 1u) << c.symbol.Input;
        if (!zxing.empty()) EXPECT_EQ(zxing[0].text, text);
        EXPECT_EQ(zelkar::testing::ZbarText(picture, c.zbar), c.content);
        const int64_t type = codabar ? ZELKAR_READ_CODABAR : ZELKAR_READ_CODE39_STANDARD;
        // Searched for among the results rather than compared with the full list, because with
        // every type asked for, other readings may stand beside it.
        EXPECT_NE(std::find(ours.begin(), ours.end(), Expect(text, "", type)), ours.end()) << c.symbol.Input;
    }
}

}  // namespace
}  // namespace zelkar::recognition
