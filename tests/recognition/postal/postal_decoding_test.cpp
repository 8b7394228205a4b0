// The postal decoders on bar letters and heights: Intelligent Mail (the
// worked examples of USPS-B-3200, the frame check sequence, codeword J,
// routing values), Australia Post (N and C tables, parity, customer
// information modes), the height levels and the scan's run tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "generation/linear_gs1_postal/usps_encoder.hpp"
#include "recognition/postal/australia_post_decoder.hpp"
#include "recognition/postal/intelligent_mail_decoder.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "support/command_output.hpp"
#include "symbology/postal_tables.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using postal::ClusterHeights;

struct ImailExample {
    const char* data;  // as zint takes it
    const char16_t* text;
    const char16_t* bars;
};

// USPS-B-3200, the four worked examples: tracking code 01234567094987654321
// with no routing code and with the 5-, 9- and 11-digit routing codes.
constexpr ImailExample kExamples[] = {
    {"01234567094987654321", u"01234567094987654321",
     u"ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234567094987654321-01234", u"0123456709498765432101234",
     u"DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"01234567094987654321-012345678", u"01234567094987654321012345678",
     u"ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"01234567094987654321-01234567891", u"0123456709498765432101234567891",
     u"AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

// The bar letters of zint's dump rows (ascender, tracker, descender).
std::u16string ZintLetters(const std::string& data) {
    const auto rows = zelkar::testing::ZintRows(85, data);
    std::u16string letters;
    if (rows.size() != 3) return letters;
    for (size_t x = 0; x < rows[1].size(); x += 2) {
        if (rows[1][x] != '1') break;
        const bool up = rows[0][x] == '1', down = rows[2][x] == '1';
        letters.push_back(up ? (down ? u'F' : u'A') : (down ? u'D' : u'T'));
    }
    return letters;
}

TEST(IntelligentMail, WorkedExamplesDecodeBothWaysUp) {
    for (const auto& e : kExamples) {
        SCOPED_TRACE(e.data);
        EXPECT_EQ(ZintLetters(e.data), e.bars);
        EXPECT_EQ(IntelligentMailDecoder::BarsToText(e.bars), e.text);
        // Turned by 180 degrees: read backwards with ascenders and descenders exchanged.
        const std::u16string turned = postal::TurnedLetters(e.bars, true);
        EXPECT_EQ(IntelligentMailDecoder::DecodeBars(turned, false), std::nullopt);
        EXPECT_EQ(IntelligentMailDecoder::DecodeBars(turned, true), std::u16string(e.text));
    }
}

// The bars of a tracking code (no routing code) built step by step as
// USPS-B-3200 encodes, with two faults to ask for: codeword J left undoubled,
// and one character written inverted against its frame check bit.
std::u16string ImailBars(std::u16string_view tracking, bool doubleJ, int32_t invert = -1) {
    using E = generation::UspsEncoder;
    using Tables = symbology::IntelligentMailTables;
    E::Value v{};
    E::AddDigit(v, tracking[0] - u'0');
    E::MultiplyBy(v, 5);
    E::AddDigit(v, tracking[1] - u'0');
    for (size_t i = 2; i < 20; ++i) {
        E::MultiplyBy(v, 10);
        E::AddDigit(v, tracking[i] - u'0');
    }
    const uint32_t fcs = E::FrameCheckSequence(v);
    auto codewords = E::ToCodewords(v);
    if (doubleJ) codewords[9] *= 2;
    if ((fcs & 0x400) != 0) codewords[0] += 659;
    std::array<uint32_t, 10> characters{};
    for (size_t i = 0; i < 10; ++i) {
        const uint32_t c = codewords[i];
        characters[i] = c < 1287 ? Tables::FiveOf13().at(c) : Tables::TwoOf13().at(c - 1287);
        const bool inverted = ((fcs >> i) & 1u) != 0;
        if (inverted != (static_cast<int32_t>(i) == invert)) characters[i] = ~characters[i] & 0x1FFF;
    }
    std::u16string bars;
    for (size_t k = 0; k < 65; ++k) {
        const bool up = ((characters[Tables::AscenderChar[k]] >> Tables::AscenderBit[k]) & 1u) != 0;
        const bool down = ((characters[Tables::DescenderChar[k]] >> Tables::DescenderBit[k]) & 1u) != 0;
        bars.push_back(up ? (down ? u'F' : u'A') : (down ? u'D' : u'T'));
    }
    return bars;
}

TEST(IntelligentMail, FrameCheckSequenceAndCodewordJ) {
    const std::u16string tracking = kExamples[0].text;
    ASSERT_EQ(ImailBars(tracking, true), kExamples[0].bars);
    // A character written inverted keeps its codeword: only the frame check
    // sequence tells, and the symbol gives nothing.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(IntelligentMailDecoder::DecodeBars(ImailBars(tracking, true, i), false), std::nullopt) << i;
    // An odd codeword J is never drawn (J is doubled): the same value with J
    // undoubled and odd, its frame check sequence right, gives nothing.
    for (char16_t last = u'0'; last <= u'9'; ++last) {
        std::u16string t = tracking;
        t.back() = last;
        const std::u16string bars = ImailBars(t, false);
        const auto even = IntelligentMailDecoder::DecodeBars(ImailBars(t, true), false);
        EXPECT_EQ(even, t);
        if (bars == ImailBars(t, true)) continue;  // J was 0
        EXPECT_EQ(IntelligentMailDecoder::DecodeBars(bars, false), std::nullopt) << Utf16ToUtf8(t);
    }
    // Letters outside F, A, D, T, and 64 or 66 bars, give nothing.
    const std::u16string bars = kExamples[0].bars;
    std::u16string bad = bars;
    bad[3] = u'X';
    EXPECT_EQ(IntelligentMailDecoder::DecodeBars(bad, false), std::nullopt);
    EXPECT_EQ(IntelligentMailDecoder::DecodeBars(bars.substr(1), false), std::nullopt);
    EXPECT_EQ(IntelligentMailDecoder::DecodeBars(bars + u"T", false), std::nullopt);
    EXPECT_THROW(IntelligentMailDecoder::BarsToText(bad), ScanFailedException);
}

TEST(IntelligentMail, CodewordTablesAndLengths) {
    EXPECT_EQ(IntelligentMailDecoder::CodewordOf(0x1F), 0);  // first 5-of-13 value
    EXPECT_EQ(IntelligentMailDecoder::CodewordOf(0x3), 1287);  // first 2-of-13 value
    EXPECT_EQ(IntelligentMailDecoder::CodewordOf(0x7), -1);
    EXPECT_EQ(IntelligentMailDecoder::CodewordOf(8192), -1);
    for (size_t n : {20u, 25u, 29u, 31u}) EXPECT_TRUE(IntelligentMailDecoder::HasValidLength(std::u16string(n, u'0')));
    for (size_t n : {0u, 19u, 21u, 30u, 32u}) EXPECT_FALSE(IntelligentMailDecoder::HasValidLength(std::u16string(n, u'0')));
}

TEST(IntelligentMail, RoutingCodesAtTheirLimits) {
    // zint encodes each; the decoder gives the same digits back.
    const char* routings[] = {"", "00000", "99999", "000000000", "999999999", "00000000000", "99999999999"};
    for (const char* routing : routings) {
        std::string data = "00000000000000000000";
        if (*routing) data += std::string("-") + routing;
        const std::u16string letters = ZintLetters(data);
        ASSERT_EQ(letters.size(), 65u) << data;
        std::string digits = "00000000000000000000";
        digits += routing;
        EXPECT_EQ(IntelligentMailDecoder::DecodeBars(letters, false), Utf8ToUtf16(digits)) << data;
    }
    // Leading zeros of the tracking code stay (barcode identifier 00).
    const std::u16string small = ZintLetters("00000000000000000001");
    EXPECT_EQ(IntelligentMailDecoder::DecodeBars(small, false), std::u16string(u"00000000000000000001"));
}

TEST(PostalBars, HeightLevels) {
    using L = std::array<int32_t, 3>;
    // Three groups of distinct heights; how often a height occurs does not count.
    const std::vector<int32_t> three = {10, 10, 10, 10, 10, 10, 10, 30, 31, 50, 50, 49};
    EXPECT_EQ(ClusterHeights(three), (L{10, 31, 50}));
    // Two levels give none; so does no bar.
    EXPECT_EQ(ClusterHeights(std::vector<int32_t>{10, 10, 50, 50}), std::nullopt);
    EXPECT_EQ(ClusterHeights(std::vector<int32_t>{}), std::nullopt);
    // Four groups: the two largest gaps pick four values, the closest pair merges.
    const std::vector<int32_t> five = {10, 20, 40, 44, 80, 10, 20, 40, 44, 80};
    EXPECT_EQ(ClusterHeights(five), (L{20, 42, 80}));
}

// A walk that stops at the symbol's end finds the end of the whole walk, with
// the same runs, starts and lasts up to two runs past it.
TEST(PostalScan, WalkToTheSymbolEndIsTheWholeWalksStart) {
    std::mt19937 random(4);
    GrayImage image(300, 40, 255);
    ScanRequest request;
    ResultLog log;
    ScanContext context(request, log);
    context.Gray = std::shared_ptr<GrayImage>(&image, [](GrayImage*) {});
    int ended = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // Rows of bars and gaps of 1-6 pixels, now and then a wide gap or a
        // run of even bars.
        for (int32_t y = 0; y < image.Height; ++y) {
            int32_t x = 0;
            bool dark = true;
            while (x < image.Width) {
                int32_t run = 1 + static_cast<int32_t>(random() % 6);
                if (random() % 40 == 0) run = 12 + static_cast<int32_t>(random() % 20);
                if (trial % 2 == 0 && x < 200) run = 3;
                for (int32_t i = 0; i < run && x < image.Width; ++i, ++x)
                    image.Pixels[static_cast<size_t>(x + y * image.Width)] = dark ? 30 : 220;
                dark = !dark;
            }
        }
        const int32_t y = static_cast<int32_t>(random() % image.Height);
        const Point p{0, y}, e{image.Width - 1, static_cast<int32_t>(random() % image.Height)};
        const auto whole = postal::WalkBetween(context, postal::Orientation::East, 128, p, e);
        const auto cut = postal::WalkBetween(context, postal::Orientation::East, 128, p, e, true);
        ASSERT_TRUE(whole && cut);
        const int32_t end = postal::FindSymbolEnd(whole->Runs);
        ASSERT_EQ(postal::FindSymbolEnd(cut->Runs), end) << trial;
        ended += cut->RunCount() < whole->RunCount();
        if (cut->RunCount() < whole->RunCount()) {
            ASSERT_GE(cut->RunCount(), end + 3) << trial;
            const auto whole_ = static_cast<size_t>(end + 2);
            EXPECT_TRUE(std::equal(cut->Runs.begin(), cut->Runs.begin() + whole_, whole->Runs.begin())) << trial;
            EXPECT_TRUE(std::equal(cut->Starts.begin(), cut->Starts.end(), whole->Starts.begin())) << trial;
            EXPECT_TRUE(std::equal(cut->Lasts.begin(), cut->Lasts.begin() + whole_, whole->Lasts.begin())) << trial;
        } else {
            EXPECT_EQ(cut->Runs, whole->Runs) << trial;
        }
    }
    EXPECT_GT(ended, 100);
}

TEST(AustraliaPostDecoding, TablesParityAndModes) {
    EXPECT_EQ(AustraliaPostDecoder::DecodeN(u"0001023"), u"012");   // odd value ignored
    EXPECT_EQ(AustraliaPostDecoder::DecodeN(u"3333"), u"");          // no entry
    EXPECT_EQ(AustraliaPostDecoder::DecodeC(u"000023222013"), u"Aa0#");
    EXPECT_TRUE(AustraliaPostDecoder::HasDigitPrefix(u"11345"));
    EXPECT_FALSE(AustraliaPostDecoder::HasDigitPrefix(u"1134"));
    EXPECT_FALSE(AustraliaPostDecoder::HasDigitPrefix(u"A1345"));

    // zint's 52-bar symbol of format 59 with customer information "AB1x#".
    const auto rows = zelkar::testing::ZintRows(63, "12345678AB1x#");
    ASSERT_EQ(rows.size(), 3u);
    std::u16string letters;
    for (size_t x = 0; x < rows[1].size(); x += 2) {
        if (rows[1][x] != '1') break;
        const bool up = rows[0][x] == '1', down = rows[2][x] == '1';
        letters.push_back(up ? (down ? u'F' : u'A') : (down ? u'D' : u'T'));
    }
    ASSERT_EQ(letters.size(), 52u);
    EXPECT_EQ(AustraliaPostDecoder::DecodeBars(letters, false, 0), std::u16string(u"5912345678AB1x#"));
    const auto raw = AustraliaPostDecoder::DecodeBars(letters, false, 2);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), 26u);  // ten digits and sixteen bar values
    // Turned by 180 degrees and read backwards it decodes the same.
    EXPECT_EQ(AustraliaPostDecoder::DecodeBars(postal::TurnedLetters(letters, true), true, 0),
              std::u16string(u"5912345678AB1x#"));
    // One bar changed: the parity no longer holds.
    std::u16string changed = letters;
    changed[10] = changed[10] == u'T' ? u'F' : u'T';
    EXPECT_EQ(AustraliaPostDecoder::DecodeBars(changed, false, 0), std::nullopt);
    // 36 letters give nothing.
    EXPECT_EQ(AustraliaPostDecoder::DecodeBars(letters.substr(0, 36), false, 2), std::nullopt);
}

}  // namespace
}  // namespace zelkar::recognition
