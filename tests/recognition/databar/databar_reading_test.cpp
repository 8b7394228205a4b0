// DataBar symbols drawn by zint read through the linear read stage at 1 to 4
// pixels a module, upright, turned by quarter turns and by small angles, also
// touching the picture's edge; the same pictures read by zxing-cpp and zbar;
// the library's own symbols with captions read back; two scans on two threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../linear/linear_reading_support.hpp"
#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/pattern_raster.hpp"
#include "support/sample_presentation.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition::testing {
namespace {

constexpr uint64_t kOmni = ZELKAR_READ_DATABAR_OMNIDIRECTIONAL, kTruncated = ZELKAR_READ_DATABAR_TRUNCATED,
                   kLimited = ZELKAR_READ_DATABAR_LIMITED, kExpanded = ZELKAR_READ_DATABAR_EXPANDED;

struct Symbol {
    int zint;           // zint's symbology: 29 Omnidirectional, 30 Limited, 31 Expanded
    std::string data;   // zint's input; Expanded in GS1 mode with [ai]
    uint64_t mask;      // the read type asked for
    std::string check;  // the check text (Omnidirectional and Limited)
    int height = 33;    // modules (Truncated: 13)
    bool zbar = true;   // zbar reads it (it reads no symbol of 21 characters)

    // The reading's text: the GTIN forms with "(01)", element strings in brackets.
    std::u16string Text() const {
        std::string t = zint == 31 ? data : "(01)" + data;
        for (char& c : t) c = c == '[' ? '(' : c == ']' ? ')' : c;
        return Utf8ToUtf16(t);
    }
    std::string Modules() const {
        const auto rows = zelkar::testing::DumpRows(
            zelkar::testing::CommandOutput("zint -b " + std::to_string(zint) + (zint == 31 ? " --gs1" : "") +
                                           " --dump -d '" + data + "' 2>/dev/null"));
        return rows.empty() ? std::string() : rows[0];
    }
};

const std::vector<Symbol>& Symbols() {
    static const std::vector<Symbol> symbols = {
        {29, "0950110153000", kOmni, "3"},
        {29, "2001234567890", kOmni, "9"},
        {29, "0000000000000", kOmni, "0"},
        {29, "9999999999999", kOmni, "7"},
        {29, "1234567890123", kTruncated, "1", 13},
        {30, "0950110153000", kLimited, "3"},
        {30, "1999999999999", kLimited, "1"},
        {30, "0000000000000", kLimited, "0"},
        {31, "[01]98898765432106", kExpanded, ""},
        {31, "[01]98898765432106[3103]001750", kExpanded, ""},
        {31, "[01]98898765432106[3202]009999", kExpanded, ""},
        {31, "[01]98898765432106[3203]022767", kExpanded, ""},
        {31, "[01]98898765432106[3922]1295", kExpanded, ""},
        {31, "[01]98898765432106[3932]9781295", kExpanded, ""},
        {31, "[01]98898765432106[3102]001750[11]100312", kExpanded, ""},
        {31, "[01]98898765432106[3202]001750[11]100312", kExpanded, ""},
        {31, "[01]98898765432106[3102]001750[13]100312", kExpanded, ""},
        {31, "[01]98898765432106[3202]001750[13]100312", kExpanded, ""},
        {31, "[01]98898765432106[3102]001750[15]100312", kExpanded, ""},
        {31, "[01]98898765432106[3202]001750[15]100312", kExpanded, ""},
        {31, "[01]98898765432106[3102]001750[17]100312", kExpanded, ""},
        {31, "[01]98898765432106[3202]001750[17]100312", kExpanded, ""},
        {31, "[01]98898765432106[3103]040000", kExpanded, ""},
        {31, "[01]98898765432106[3202]012345", kExpanded, ""},
        {31, "[10]12345", kExpanded, ""},
        {31, "[10]123[21]4567[30]12", kExpanded, ""},
        {31, "[21]abc%def!", kExpanded, ""},
        {31, "[10]AB/de,1-34.5678[400]P-12[21]X", kExpanded, ""},
        // 21 symbol characters, 11 finders.
        {31, "[90]123456789012345678901234567890[91]123456789012345678901234567890", kExpanded, "", 34, false},
    };
    return symbols;
}

// The picture turned by small angles about its centre (bilinear, white beyond).
GrayImage Rotated(const GrayImage& in, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const int32_t w = static_cast<int32_t>(std::ceil(std::abs(in.Width * c) + std::abs(in.Height * s))) + 2;
    const int32_t h = static_cast<int32_t>(std::ceil(std::abs(in.Width * s) + std::abs(in.Height * c))) + 2;
    GrayImage out(w, h, 255);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - w / 2.0, dy = y - h / 2.0;
            const double sx = c * dx + s * dy + in.Width / 2.0 - 0.5, sy = -s * dx + c * dy + in.Height / 2.0 - 0.5;
            const int32_t x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            auto at = [&](int32_t px, int32_t py) {
                return px < 0 || py < 0 || px >= in.Width || py >= in.Height
                           ? 255.0
                           : in.Pixels[static_cast<size_t>(px + py * in.Width)];
            };
            const double v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                             (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            out.Pixels[static_cast<size_t>(x + y * w)] = static_cast<uint8_t>(std::lround(v));
        }
    return out;
}

// What one scan of the picture for the symbol's type reads, as "text|check".
std::vector<std::string> Readings(const GrayImage& picture, uint64_t mask) {
    std::vector<std::string> out;
    for (const auto& r : ReadLinear(picture, mask))
        out.push_back(Utf16ToUtf8(r->GetText()) + "|" + Utf16ToUtf8(r->CheckText.value_or(u"")) + "|" +
                      std::to_string(r->ReadType));
    return out;
}

std::string Expected(const Symbol& s) {
    const uint64_t type = s.zint == 29 ? kOmni : s.zint == 30 ? kLimited : kExpanded;
    return Utf16ToUtf8(s.Text()) + "|" + s.check + "|" + std::to_string(type);
}

GrayImage Picture(const Symbol& s, int32_t px, int32_t quiet = 12) {
    return FromModules(s.Modules(), px, s.height * px, quiet);
}

TEST(DataBarReading, EverySymbolUprightAndTurned) {
    for (const Symbol& s : Symbols()) {
        const GrayImage picture = Picture(s, 2);
        for (const int quarters : {0, 1})
            EXPECT_EQ(Readings(Turned(picture, quarters), s.mask), std::vector<std::string>{Expected(s)})
                << s.data << " turned " << 90 * quarters;
    }
}

// One symbol of each form at 1 to 4 pixels a module, in four quarter turns
// and turned by a few degrees either way, and cut tight at the picture's edge.
TEST(DataBarReading, EachFormAtEveryScaleAndTurn) {
    for (const size_t i : {size_t{0}, size_t{4}, size_t{5}, size_t{19}, size_t{25}}) {
        const Symbol& s = Symbols()[i];
        const std::vector<std::string> expected = {Expected(s)};
        for (int32_t px = 1; px <= 4; ++px) {
            const GrayImage picture = Picture(s, px);
            for (int quarters = 0; quarters < 4; ++quarters)
                EXPECT_EQ(Readings(Turned(picture, quarters), s.mask), expected)
                    << s.data << " at " << px << " turned " << 90 * quarters;
            if (px == 1) continue;
            for (const double degrees : {-5.0, 3.0})
                EXPECT_EQ(Readings(Rotated(picture, degrees), s.mask), expected)
                    << s.data << " at " << px << " turned " << degrees;
        }
        for (int quarters = 0; quarters < 4; ++quarters)
            EXPECT_EQ(Readings(Turned(Picture(s, 2, 0), quarters), s.mask), expected)
                << s.data << " without quiet zone, turned " << 90 * quarters;
    }
}

// zxing-cpp 1.4 writes Omnidirectional as the 14 digits and Expanded as the
// bracketed element string; zbar writes AIs and data with GS after elements
// that end with FNC1. zxing-cpp reads no one-GTIN Expanded symbol, zbar
// stays in alphanumeric mode after FNC1, and neither reads Limited.
TEST(DataBarReading, SameContentAsZxingAndZbar) {
    for (const Symbol& s : Symbols()) {
        if (s.zint == 30) continue;
        const std::string modules = s.Modules();
        const GrayImage picture = FromModules(modules, 3, 60, 12);
        const zelkar::testing::GrayPicture oracle{picture.Width, picture.Height, picture.Pixels};
        const std::string ours = Utf16ToUtf8(s.Text());
        const std::string zxing =
            zelkar::testing::ZxingTextInChild(oracle, s.zint == 29 ? "DataBar" : "DataBarExpanded");
        if (zxing != "<aborted>" && s.data != "[01]98898765432106") {
            EXPECT_EQ(zxing, s.zint == 29 ? s.data + s.check : ours) << s.data;
        }
        if (!s.zbar ||
            (s.zint == 31 &&
             s.data.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos &&
             s.data.find('[', 1) != std::string::npos))
            continue;
        const std::string zbar = zelkar::testing::ZbarText(oracle, "databar");
        const zelkar::testing::SampleReading reading{static_cast<int64_t>(s.zint == 29 ? kOmni : kExpanded), ours,
                                                     s.check};
        EXPECT_EQ(zbar, zelkar::testing::SamplePresented(reading)) << s.data;
    }
}

std::vector<std::u16string> GeneratedAndRead(int32_t type, const std::u16string& data, uint64_t mask) {
    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->Type = type;
    settings->SetData(data);
    settings->ShowTopText = true;
    settings->TopText = u"Caption above";
    settings->ShowBottomText = true;
    settings->BottomText = u"Caption below";
    const std::vector<uint8_t> png = generation::BarCodeGenerator(settings).GenerateImageBytes();
    auto scanner = ImageScanner::FromStreamForTypes(MemoryStream::Fixed(png, false), mask);
    std::vector<std::u16string> texts;
    if (!scanner->Session().MoveNext()) return texts;
    for (const auto& info : scanner->GetResults()) texts.push_back(info->DataString + u"|" + info->CheckSum);
    return texts;
}

TEST(DataBarReading, OwnSymbolsWithCaptionsReadBack) {
    const struct {
        int32_t type;
        std::u16string data, text;
        uint64_t mask;
    } cases[] = {
        {ZELKAR_TYPE_RSS14, u"0950110153000", u"(01)0950110153000|3", kOmni},
        {ZELKAR_TYPE_RSS14_TRUNCATED, u"2001234567890", u"(01)2001234567890|9", kTruncated},
        {ZELKAR_TYPE_RSS_LIMITED, u"1999999999999", u"(01)1999999999999|1", kLimited},
        {ZELKAR_TYPE_RSS_EXPANDED, u"(01)98898765432106(3202)012345(15)991231",
         u"(01)98898765432106(3202)012345(15)991231|", kExpanded},
        {ZELKAR_TYPE_RSS_EXPANDED, u"(10)AB/de,1-34.5678(400)P-12(21)X", u"(10)AB/de,1-34.5678(400)P-12(21)X|",
         kExpanded},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeneratedAndRead(c.type, c.data, c.mask), std::vector<std::u16string>{c.text}) << Utf16ToUtf8(c.data);
        EXPECT_EQ(GeneratedAndRead(c.type, c.data, static_cast<uint64_t>(ZELKAR_READ_ALL_SUPPORTED)),
                  std::vector<std::u16string>{c.text})
            << Utf16ToUtf8(c.data) << " with every type";
    }
}

// Two scans of different DataBar pictures on two threads at once, again and
// again: each reads its own symbol.
TEST(DataBarReading, TwoScansOnTwoThreads) {
    const Symbol& omni = Symbols()[0];
    const Symbol& expanded = Symbols()[14];
    const GrayImage a = Picture(omni, 2), b = Picture(expanded, 3);
    const std::vector<std::string> wantA = {Expected(omni)}, wantB = {Expected(expanded)};
    int wrongA = 0, wrongB = 0;
    std::thread first([&] {
        for (int i = 0; i < 12; ++i) wrongA += Readings(a, kOmni | kExpanded) != wantA;
    });
    std::thread second([&] {
        for (int i = 0; i < 12; ++i) wrongB += Readings(b, kOmni | kExpanded) != wantB;
    });
    first.join();
    second.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

}  // namespace
}  // namespace zelkar::recognition::testing
