// The Code 39 family: plain Code 39 refusing full-ASCII pairs, the
// full-ASCII form decoded in one pass, PZN and VIN, each with its check
// policy, over zint's symbols.
#include <gtest/gtest.h>

#include <numeric>

#include "linear_reading_support.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/code39_readers.hpp"
#include "recognition/linear/codabar_code11_msi_readers.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "run_builders.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr int kCode39 = 8, kExtended = 9, kPzn = 52, kVin = 73;

// "text|check|type" of each result one reader adds on zint's symbol.
std::vector<std::string> Read(int type, const std::string& data, LinearReaderEntry reader, int32_t checkMode = 0) {
    LinearReaderSettings settings;
    settings.CheckMode = checkMode;
    std::vector<std::string> out;
    for (const auto& r : ReadZint(type, data, reader, settings))
        out.push_back(Utf16ToUtf8(r->GetText()) + "|" + Utf16ToUtf8(r->CheckText.value_or(u"-")) + "|" +
                      std::to_string(r->ReadType));
    return out;
}

std::vector<std::string> One(const std::string& text, const std::string& check, R type) {
    return {text + "|" + check + "|" + std::to_string(Flag(type))};
}

TEST(Code39Readers, FullAsciiIsDecodedInOnePass) {
    // A replacement of each table entry in code order would turn the
    // follower of one pair into the shift of the next: /K (+) then +B (b).
    const struct { std::u16string_view in, out; } cases[] = {
        {u"A/KB", u"A+B"},   {u"/EF", u"%F"},  {u"%F", u";"},     {u"/E%F", u"%;"}, {u"+A+B", u"ab"},
        {u"$M$J", u"\r\n"},  {u"%U", std::u16string_view(u"\0", 1)}, {u"/Z/O", u":/"}, {u"%V%W", u"@`"},
        // A shift without a follower of the table stands for itself.
        {u"/1", u"/1"},      {u"A+", u"A+"},    {u"%Z", u"%Z"},    {u"ABC", u"ABC"},
    };
    for (const auto& c : cases) EXPECT_EQ(Code39ExtendedReader::DecodeFullAscii(c.in), c.out) << Utf16ToUtf8(std::u16string(c.in));
    // The table's texts decode to their character, one character each.
    for (char16_t c = 0; c < 128; ++c) {
        const std::u16string_view e = Code39ExtendedReader::FullAsciiOf(c);
        EXPECT_EQ(Code39ExtendedReader::DecodeFullAscii(e), std::u16string(1, c)) << int(c);
        EXPECT_EQ(Code39ExtendedReader::DecodeFullAscii(std::u16string(e) + u"/EF"), std::u16string(1, c) + u"%F");
    }
    EXPECT_EQ(Read(kExtended, "A+B", &Code39ExtendedReader::Read), One("A+B", "-", R::Code39Extended));
    EXPECT_EQ(Read(kExtended, "/EF", &Code39ExtendedReader::Read), One("/EF", "-", R::Code39Extended));
    EXPECT_EQ(Read(kExtended, "%F;x", &Code39ExtendedReader::Read), One("%F;x", "-", R::Code39Extended));
    EXPECT_EQ(Read(kExtended, "Hello, World!", &Code39ExtendedReader::Read),
              One("Hello, World!", "-", R::Code39Extended));
}

TEST(Code39Readers, PlainCode39RefusesFullAsciiPairs) {
    const struct { std::u16string_view text; bool extended; } cases[] = {
        {u"+ABCDEFGHI", true},  {u"ABCDEFG+HI", false}, {u"ABCDEF+GHI", true}, {u"$A1", false},
        {u"%1234", false},      {u"A/B", false},        {u"A/BCD", true},      {u"", false}, {u"A-B.C D", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code39Reader::LooksExtended(c.text), c.extended) << Utf16ToUtf8(std::u16string(c.text));
    EXPECT_TRUE(Read(kExtended, "abc123", &Code39Reader::Read).empty());
    EXPECT_EQ(Read(kCode39, "CODE-39 $/+%", &Code39Reader::Read), One("CODE-39 $/+%", "-", R::Code39Standard));
}

// The modulo 43 character is validated only with CheckMode 1; then it is
// taken off the text, and the full-ASCII reader checks the decoded text.
TEST(Code39Readers, OptionalCheckCharacter) {
    // zint's --vers=1 adds the modulo 43 character: "ABC-123" gives "ABC-123W" (W).
    const std::string withCheck = "ABC-1234";
    const auto plain = Read(kCode39, withCheck, &Code39Reader::Read);
    EXPECT_EQ(plain, One(withCheck, "-", R::Code39Standard));
    // Modulo 43 of ABC-123: 10+11+12+36+1+2+3 = 75, 75 - 43 = 32 = W.
    EXPECT_EQ(Read(kCode39, "ABC-123W", &Code39Reader::Read, 1), One("ABC-123", "W", R::Code39Standard));
    EXPECT_TRUE(Read(kCode39, "ABC-123X", &Code39Reader::Read, 1).empty());
    EXPECT_EQ(Read(kCode39, "ABC-123X", &Code39Reader::Read, 2), One("ABC-123X", "-", R::Code39Standard));
    // The extended check is that of the decoded text: A+B+C = 10+11+12 = 33 = X.
    EXPECT_EQ(Read(kExtended, "ABCX", &Code39ExtendedReader::Read, 1), One("ABC", "X", R::Code39Extended));
    EXPECT_TRUE(Read(kExtended, "ABCY", &Code39ExtendedReader::Read, 1).empty());
}

TEST(Code39Readers, Pzn) {
    // zint's PZN draws "-", the seven digits and the check digit (PZN8,
    // nine characters), which this reader leaves to plain Code 39.
    EXPECT_TRUE(Read(kPzn, "1234567", &PznReader::Read).empty());
    EXPECT_EQ(Read(kPzn, "1234567", &Code39Reader::Read), One("-12345678", "-", R::Code39Standard));
    // A seven-digit PZN (six and the check digit, modulo 11 weights 2-7)
    // with and without the hyphen: 1*2+2*3+3*4+4*5+5*6+6*7 = 112, 112 % 11 = 2.
    EXPECT_EQ(Read(kCode39, "-1234562", &PznReader::Read), One("-123456", "2", R::PZN));
    EXPECT_EQ(Read(kCode39, "1234562", &PznReader::Read), One("123456", "2", R::PZN));
    EXPECT_EQ(Read(kCode39, "-1234562", &PznReader::Read, 2), One("-1234562", "-", R::PZN));
    EXPECT_TRUE(Read(kCode39, "-1234563", &PznReader::Read).empty());
    // Eight characters without the hyphen, seven with one, nine: refused.
    for (const char* text : {"12345620", "-123456", "1-23456", "-12345620"})
        EXPECT_TRUE(Read(kCode39, text, &PznReader::Read, 2).empty()) << text;
}

TEST(Code39Readers, Vin) {
    const std::string vin = "1M8GDM9AXKP042788";
    EXPECT_EQ(Read(kVin, vin, &VinReader::Read), One(vin, "X", R::VIN));
    EXPECT_EQ(Read(kCode39, "I" + vin, &VinReader::Read), One(vin, "X", R::VIN));
    // A wrong check character in ninth place, a letter O, 16 characters.
    EXPECT_TRUE(Read(kCode39, "1M8GDM9A1KP042788", &VinReader::Read).empty());
    EXPECT_EQ(Read(kCode39, "1M8GDM9A1KP042788", &VinReader::Read, 2), One("1M8GDM9A1KP042788", "-", R::VIN));
    EXPECT_TRUE(Read(kCode39, "1M8GDM9AXKP04278O", &VinReader::Read, 2).empty());
    EXPECT_TRUE(Read(kCode39, "1M8GDM9AXKP04278", &VinReader::Read, 2).empty());
}


// The engine's readings of the middle row with the definition, before any
// reader step: what a reader would report if it took them as they come.
std::vector<std::u16string> EngineTexts(const GrayImage& picture, const LinearSymbologyDefinition& definition) {
    GrayScene scene{GrayImage(picture)};
    ScanLine line(0, picture.Height / 2, picture.Width - 1, picture.Height / 2, scene.context);
    std::vector<std::u16string> texts;
    for (const auto& r : LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), line, definition, false))
        texts.push_back(r->GetText());
    return texts;
}

// A Code 39 stretch between two wide spaces of other bars (here a Code 128
// symbol on either side, three modules off, the width of a Code 39 wide
// space and so of its quiet zone in narrow widths): each pattern passes,
// but the "quiet zones" are no wider than the symbol's own wide spaces.
TEST(Code39Readers, ShortReadingInsideLongerBarsIsRefused) {
    // zint's rows end in the light padding of their last hex digit.
    auto bars = [](std::string row) { return row.substr(0, row.find_last_of('1') + 1); };
    const std::string outer = bars(ZintModules(20, "LONGER SYMBOL 12"));
    const std::string inner = bars(ZintModules(kCode39, "AB"));
    for (const int gap : {3, 4}) {
        const std::string gapModules(static_cast<size_t>(gap), '0');
        const GrayImage picture = FromModules(outer + gapModules + inner + gapModules + outer, 2, 20);
        EXPECT_EQ(EngineTexts(picture, Code39Definition::Instance()), std::vector<std::u16string>{u"AB"}) << gap;
        EXPECT_TRUE(ReadRow(picture, &Code39Reader::Read).empty()) << gap;
        EXPECT_TRUE(ReadRow(picture, &Code39ExtendedReader::Read).empty()) << gap;
    }
    // With quiet zones of ten modules the same symbol reads.
    const GrayImage apart = FromModules(outer + std::string(10, '0') + inner + std::string(10, '0') + outer, 2, 20);
    ASSERT_EQ(ReadRow(apart, &Code39Reader::Read).size(), 1u);
    EXPECT_EQ(ReadRow(apart, &Code39Reader::Read)[0]->GetText(), u"AB");
}

// One character at twice the size of the others (a blot, or the bars of
// another symbol taken for Code 39): alone it classifies, but its narrow
// elements are as wide as the others' wide ones.
TEST(Code39Readers, CharacterOutOfScaleIsRefused) {
    auto widths = [](std::string_view marks, int32_t narrow, int32_t wide) {
        std::vector<int32_t> w;
        for (char c : marks) w.push_back(c == 'w' ? wide : narrow);
        return w;
    };
    std::vector<int32_t> runs = {60};
    auto add = [&](const std::vector<int32_t>& w, int32_t gap) {
        runs.insert(runs.end(), w.begin(), w.end());
        if (gap) runs.push_back(gap);
    };
    add(widths("nwnnwnwnn", 2, 5), 2);  // *
    add(widths("wnnnnwnnw", 2, 5), 2);  // A
    add(widths("nnwnnwnnw", 5, 11), 2);  // B, twice as large
    add(widths("nwnnwnwnn", 2, 5), 0);  // *
    runs.push_back(60);
    const GrayImage picture = VerticalBars(static_cast<int32_t>(std::accumulate(runs.begin(), runs.end(), 0) + 2 * 60),
                                           20, 60, std::vector<int32_t>(runs.begin() + 1, runs.end() - 1));
    EXPECT_EQ(EngineTexts(picture, Code39Definition::Instance()), std::vector<std::u16string>{u"AB"});
    EXPECT_TRUE(ReadRow(picture, &Code39Reader::Read).empty());
}

// EAN-13 bars read as no narrow/wide symbology.
TEST(Code39Readers, NothingAcrossEanBars) {
    uint64_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
        std::string digits;
        for (int k = 0; k < 12; ++k) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            digits.push_back(static_cast<char>('0' + (seed >> 33) % 10));
        }
        const GrayImage picture = FromModules(ZintModules(13, digits), 2, 20);
        for (LinearReaderEntry reader : {&Code39Reader::Read, &Code39ExtendedReader::Read, &CodabarReader::Read,
                                         &Code11Reader::Read, &MsiReader::Read})
            EXPECT_TRUE(ReadRow(picture, reader).empty()) << digits;
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
