// GS1 DataBar Omnidirectional, Truncated, Limited and Expanded: element
// widths against zint and the published examples, display texts, failures,
// and read-back through zbar and zxing-cpp (the latter in a child process,
// since zxing-cpp 1.4 can abort on DataBar pictures).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "generation/core/generation_errors.hpp"
#include "generation/linear_gs1_postal/databar_encoders.hpp"
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"
#include "linear_oracles.hpp"
#include "symbology/check_digit.hpp"

namespace zelkar::generation {
namespace {

using linear_test::Encode;
using linear_test::U8;
using linear_test::ZintRow;

// Encodes GTINs and GS1 element strings and turns each pattern into a string of '0' and '1'
// modules, which the tests compare with hand-written widths, with zint's row, or with what zbar
// and zxing-cpp read from a picture of it. Lower-level tests call the width, checksum and bit
// stream routines directly, so a wrong row can be traced to the step that caused it. The small
// helpers below only convert between these forms.
std::string Row(const std::u16string& pattern) { return U8(pattern); }

// Runs of a row of '0'/'1' as widths.
std::vector<int> Runs(const std::string& row) {
    // Returns run lengths without their colour: 0110 gives 1, 2, 1. Callers must therefore know
    // whether the row begins with a space or a bar. The loop has no increment of its own; j always
    // moves at least one past i, so it ends, and an empty row gives an empty list.
    std::vector<int> out;
    for (size_t i = 0; i < row.size();) {
        size_t j = i;
        while (j < row.size() && row[j] == row[i]) ++j;
        out.push_back(static_cast<int>(j - i));
        i = j;
    }
    return out;
}

std::string StripTrailingSpace(std::string s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Used on both sides of a comparison, so rows that differ only in the space after the last bar
    // count as equal: 10100 becomes 101.
    return s;
}

std::string ZintExpanded(const std::string& elementString) {
    // Without the two input modes zint would not take the parenthesised numbers as application
    // identifiers.
    return ZintRow(BARCODE_DBAR_EXP, elementString, 0,
                   [](zint_symbol& s) { s.input_mode = GS1_MODE | GS1PARENS_MODE; });
}

// zbarimg's raw text of one row drawn 60 pixels high.
std::string ZbarText(const std::string& row, const std::string& name) {
    return testing::ZbarText(testing::RasterizeRows({row}, 3, 60, 12), "databar_" + name);
}

// zxing-cpp's text in a child process; "<aborted>" when the reader died.
std::string ZxingChildText(const std::string& row, const std::string& format) {
    return testing::ZxingTextInChild(testing::RasterizeRows({row}, 3, 60, 12), format);
}

// ---- Width routine -------------------------------------------------------------

TEST(DataBarWidthsTest, CombinationsAndWidthSums) {
    // Binomial coefficients: 10 * 9 * 8 / 6 = 120, and choosing none gives 1.
    EXPECT_EQ(DataBarWidthGenerator::Combinations(10, 3), 120);
    EXPECT_EQ(DataBarWidthGenerator::Combinations(17, 5), 6188);
    EXPECT_EQ(DataBarWidthGenerator::Combinations(5, 0), 1);
    // Every value of every Expanded group gives widths inside its bounds.
    for (const auto& g : RssExpandedEncoder::GroupTable()) {
        // The step of 7 takes a sample from each group, beginning at its lowest value.
        for (int32_t v = g.MinValue; v <= g.MaxValue; v += 7) {
            const auto w = RssExpandedEncoder::CharacterWidths(v);
            ASSERT_TRUE(w.has_value());
            // Odd and even count elements from one, so index 0 belongs to the odd sum. The two
            // sums are checked apart because each group fixes both module counts.
            int odd = 0, even = 0;
            for (size_t i = 0; i < 8; ++i) {
                ASSERT_GE((*w)[i], 1);
                ASSERT_LE((*w)[i], i % 2 == 0 ? g.WidestOdd : g.WidestEven);
                (i % 2 == 0 ? odd : even) += (*w)[i];
            }
            ASSERT_EQ(odd, g.OddModules);
            ASSERT_EQ(even, g.EvenModules);
        }
    }
    // Values past the end of each range give an empty optional, not an exception, so callers must
    // test the result before using it.
    EXPECT_FALSE(RssExpandedEncoder::CharacterWidths(4192).has_value());
    EXPECT_FALSE(Rss14Encoder::CharacterWidths(1597, false).has_value());
    EXPECT_FALSE(RssLimitedEncoder::CharacterWidths(2013571).has_value());
}

// ---- Omnidirectional and Truncated --------------------------------------------------

TEST(DataBarOmniTest, ZeroGtinWidths) {
    const auto e = Encode(SymbologyType::DatabarOmniDirectional, u"0000000000000");
    const std::string row = Row(e.pattern);
    ASSERT_EQ(row.size(), 96u);
    // The two-module guards at both ends are checked here and cut off below, so that they don't
    // merge into the runs: 96 - 4 = 92.
    ASSERT_EQ(row.substr(0, 2), "01");
    ASSERT_EQ(row.substr(94), "01");
    // The 42 runs are four characters of eight elements and two finders of five. Their modules add
    // up as 16 + 15 + 15 on the left and 15 + 15 + 16 on the right, or 92. The right half is drawn
    // mirrored: its last eight runs are the first eight in reverse.
    const std::vector<int> expected = {1, 1, 1, 1, 2, 1, 8, 1, 3, 8, 2, 1, 1, 7, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                       1, 1, 2, 7, 1, 1, 9, 1, 3, 1, 8, 1, 2, 1, 1, 1, 1};
    EXPECT_EQ(Runs(row.substr(2, 92)), expected);
    EXPECT_EQ(Rss14Encoder::Checksum({*Rss14Encoder::CharacterWidths(0, true), *Rss14Encoder::CharacterWidths(0, false),
                                      *Rss14Encoder::CharacterWidths(0, true),
                                      *Rss14Encoder::CharacterWidths(0, false)}),
              3);
}

TEST(DataBarOmniTest, LargestValueChecksum) {
    // 9999999999999: character values 1380, 202, 621, 1488, checksum 7.
    const std::array<WidthList, 4> chars = {
        *Rss14Encoder::CharacterWidths(1380, true), *Rss14Encoder::CharacterWidths(202, false),
        *Rss14Encoder::CharacterWidths(621, true), *Rss14Encoder::CharacterWidths(1488, false)};
    EXPECT_EQ(Rss14Encoder::Checksum(chars), 7);
}

TEST(DataBarOmniTest, RowsMatchZint) {
    // 4537076999999 and 4537077000000 lie on either side of a carry. The first is 999999 * 4537077
    // + 4537076, the largest right half; the second is 1000000 * 4537077 with a right half of
    // zero.
    const std::vector<std::string> gtins = {
        "0000000000000", "9999999999999", "2001234567890", "0950110153000", "0061414100001",
        "1234567890123", "0000000000001", "4537076999999", "4537077000000", "7777777777777",
    };
    for (const auto& g : gtins) {
        SCOPED_TRACE(g);
        const auto e = Encode(SymbologyType::DatabarOmniDirectional, Utf8ToUtf16(g));
        EXPECT_EQ(Row(e.pattern), ZintRow(BARCODE_DBAR_OMN, g));
        const auto t = Encode(SymbologyType::DatabarTruncated, Utf8ToUtf16(g));
        // The truncated form has the same modules; it differs in bar height.
        EXPECT_EQ(t.pattern, e.pattern);
    }
}

TEST(DataBarOmniTest, DigitsPrefixAndDisplayText) {
    struct Case {
        std::u16string data;
        std::u16string digits;
    };
    const std::vector<Case> cases = {
        {u"2001234567890", u"2001234567890"},
        {u"20012345678907", u"2001234567890"},      // fourteenth digit dropped, check recomputed
        {u"(01)20012345678907", u"2001234567890"},  // prefix dropped
        {u"0120012345678907", u"2001234567890"},
        {u"01234567890128", u"0123456789012"},  // a GTIN-14 beginning 01 keeps its digits
        {u"12-34", u"1234000000000"},           // punctuation dropped, zeros padded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.data));
        const auto e = Encode(SymbologyType::DatabarOmniDirectional, c.data);
        // Encoding the reduced 13 digits must give the same bars as the raw input, whatever
        // prefix, punctuation or old check digit that carried.
        const auto plain = Encode(SymbologyType::DatabarOmniDirectional, c.digits);
        EXPECT_EQ(e.pattern, plain.pattern);
        // The expected check comes from the check digit factory, over the reduced digits rather
        // than the input.
        const auto check = CheckDigitFactory::CheckTextFor(SymbologyType::DatabarOmniDirectional, c.digits);
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(e.display, u"(01)" + c.digits + *check);
        EXPECT_EQ(e.check, *check);
    }
    const auto noCheck = Encode(SymbologyType::DatabarOmniDirectional, u"2001234567890", 0);
    // Mode 0 removes the check digit from the text but leaves the bars as they were.
    EXPECT_EQ(noCheck.display, u"(01)2001234567890");
    EXPECT_EQ(noCheck.pattern, Encode(SymbologyType::DatabarOmniDirectional, u"2001234567890").pattern);
}

TEST(DataBarOmniTest, TruncatedCapsBarHeight) {
    // The cap is 13 times the X dimension: at 0.6 that is 7.8, so 15 is lowered to 7.8 and 5
    // stays.
    for (const auto& [height, expected] : std::vector<std::pair<float, float>>{{15.0f, 13 * 0.6f}, {5.0f, 5.0f}}) {
        auto m = linear_test::Make(SymbologyType::DatabarTruncated, 1, [&](GeneratorEngine& engine) {
            engine.SetXDimension(0.6f);
            engine.SetBarHeight(height);
        });
        m.renderer->ComputeBarHeight();
        // The result is read from the engine because ComputeBarHeight writes the capped height
        // back there.
        EXPECT_FLOAT_EQ(m.engine->BarHeight(), expected);
    }
    auto omni = linear_test::Make(SymbologyType::DatabarOmniDirectional, 1, [](GeneratorEngine& engine) {
        engine.SetXDimension(0.6f);
        engine.SetBarHeight(15.0f);
    });
    omni.renderer->ComputeBarHeight();
    // The omnidirectional form keeps 15 under the same settings, so the cap belongs to the
    // truncated type.
    EXPECT_FLOAT_EQ(omni.engine->BarHeight(), 15.0f);
}

TEST(DataBarOmniTest, ReadersDecodeGtin) {
    for (const std::string g : {"2001234567890", "0950110153000", "9999999999999"}) {
        SCOPED_TRACE(g);
        const auto e = Encode(SymbologyType::DatabarOmniDirectional, Utf8ToUtf16(g));
        const std::string check = U8(e.check);
        // zbar reports the 01 prefix, while zxing-cpp returns only the fourteen digits.
        EXPECT_EQ(ZbarText(Row(e.pattern), "omni"), "01" + g + check);
        const std::string zx = ZxingChildText(Row(e.pattern), "DataBar");
        // A reader that died says nothing about the row, so its result is skipped; the zbar
        // comparison above still counts.
        if (zx != "<aborted>") {
            EXPECT_EQ(zx, g + check);
        }
    }
}

// ---- Limited ---------------------------------------------------------------------

TEST(DataBarLimitedTest, ZeroWidthsAndCheckIndex) {
    const auto e = Encode(SymbologyType::DatabarLimited, u"0000000000000");
    const std::string row = Row(e.pattern);
    ASSERT_EQ(row.size(), 79u);
    EXPECT_EQ(row.substr(0, 2), "01");
    // The row is a two-module guard, 70 modules of characters and a closing guard followed by five
    // more spaces: 2 + 70 + 7 = 79.
    EXPECT_EQ(row.substr(72), "0100000");
    // Three groups of 14 runs: the left character with 26 modules, the check character with 18 and
    // the right character with 26. Both data characters are zero and have the same widths, as the
    // right one is not mirrored here.
    const std::vector<int> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 6, 3, 1, 1, 1, 3, 1, 1, 1,
                                       1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 6, 3};
    EXPECT_EQ(Runs(row.substr(2, 70)), expected);
    const auto zero = *RssLimitedEncoder::CharacterWidths(0);
    EXPECT_EQ(RssLimitedEncoder::CheckIndex(zero, zero), 35);
    // The last value of group 3 with odd value 27 and even value 6453.
    EXPECT_EQ(*RssLimitedEncoder::CharacterWidths(1000775), (WidthList{3, 6, 1, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(e.display, u"(01)0000000000000" + e.check);
}

TEST(DataBarLimitedTest, RowsMatchZint) {
    // 2013571 is the number of values per character. 0000002013570 therefore gives left 0 and
    // right 2013570, and the next value carries to left 1 and right 0. 1999999999999 is the
    // highest value used.
    const std::vector<std::string> values = {"0000000000000", "1999999999999", "0950110153000", "1234567890123",
                                             "0000002013570", "0000002013571", "1000000000000", "0061414100001",
                                             "1501234567890"};
    for (const auto& v : values) {
        SCOPED_TRACE(v);
        const auto e = Encode(SymbologyType::DatabarLimited, Utf8ToUtf16(v));
        EXPECT_EQ(Row(e.pattern), ZintRow(BARCODE_DBAR_LTD, v));
    }
    // The quotient is 993260 and the remainder 468539. The division must run in the wide type of
    // the literal; only the results fit in 32 bits.
    const auto top = *RssLimitedEncoder::CharacterWidths(static_cast<int32_t>(1999999999999 / 2013571));
    const auto topRight = *RssLimitedEncoder::CharacterWidths(static_cast<int32_t>(1999999999999 % 2013571));
    EXPECT_EQ(RssLimitedEncoder::CheckIndex(top, topRight), 7);
}

TEST(DataBarLimitedTest, LargeValuesFail) {
    // The first digit may be only 0 or 1, so even the smallest value starting with 2 is refused.
    for (const std::u16string data : {u"2000000000000", u"5000000000000", u"9999999999999"}) {
        EXPECT_THROW(Encode(SymbologyType::DatabarLimited, data), BarcodeException) << U8(data);
    }
    const auto e = Encode(SymbologyType::DatabarLimited, u"0950110153000", 0);
    EXPECT_EQ(e.display, u"(01)0950110153000");
}

// ---- Expanded ----------------------------------------------------------------------

std::u16string Bits(const std::u16string& data) {
    linear_test::Made m = linear_test::Make(SymbologyType::DatabarExpanded);
    // The cast reaches the bit stream before any widths are made. It is unchecked and holds only
    // while Make builds an RssExpandedEncoder for this symbology.
    return static_cast<RssExpandedEncoder&>(*m.renderer).BuildBitStream(data);
}

TEST(DataBarExpandedTest, MethodsAndStreamLengths) {
    struct Case {
        std::u16string data;
        std::u16string method;  // after the linkage bit
        // Zero means that no exact length is expected; the general length rules in the loop still
        // apply.
        size_t bits;
    };
    // The weight decides the method: 001750 fits the 15-bit field of 0100, while 040000 is above
    // 32767 and moves to the longer 0111000. That form takes 84 bits with or without a date. The
    // last case has a weight but its GTIN doesn't begin with 9, so it falls back to the general
    // method 1.
    const std::vector<Case> cases = {
        {u"(01)98898765432106", u"1", 48},
        {u"(01)98898765432106(3103)001750", u"0100", 60},
        {u"(01)98898765432106(3202)009999", u"0101", 60},
        {u"(01)98898765432106(3203)022767", u"0101", 60},
        {u"(01)98898765432106(3103)040000", u"0111000", 84},
        {u"(01)98898765432106(3103)040000(11)991231", u"0111000", 84},
        {u"(01)98898765432106(3201)012345(17)250600", u"0111111", 84},
        {u"(01)98898765432106(3922)1295", u"01100", 0},
        {u"(01)98898765432106(3932)9781295", u"01101", 0},
        {u"(10)12345", u"00", 0},
        {u"(01)08898765432103(3103)001750", u"1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.data));
        const auto bits = Bits(c.data);
        EXPECT_EQ(bits.substr(1, c.method.size()), c.method);
        if (c.bits != 0) {
            EXPECT_EQ(bits.size(), c.bits);
        }
        // Each data character carries 12 bits, so the stream must be padded to a multiple. The
        // minimum of 36 bits gives three data characters, four with the check character.
        EXPECT_EQ(bits.size() % 12, 0u);
        EXPECT_GE(bits.size(), 36u);
    }
    // One GTIN alone: N = 5, odd, not above 14.
    EXPECT_EQ(Bits(u"(01)98898765432106").substr(2, 2), u"10");
}

TEST(DataBarExpandedTest, RowsMatchZint) {
    const std::vector<std::string> inputs = {
        "(01)98898765432106",
        "(01)98898765432106(3103)001750",
        "(01)98898765432106(3202)009999",
        "(01)98898765432106(3203)022767",
        "(01)98898765432106(3103)040000",
        "(01)98898765432106(3103)040000(11)991231",
        "(01)98898765432106(3202)012345(15)991231",
        "(01)98898765432106(3102)001750(13)010101",
        "(01)98898765432106(3922)1295",
        "(01)98898765432106(3922)1295(10)ABC",
        "(01)98898765432106(3932)9781295",
        "(01)00012345678905(10)ABC123",
        "(10)12345",
        "(11)991231",
        "(21)abc%def!",
        "(01)98898765432106(10)ABC12(21)XY",
        "(10)123(21)4567(30)12",
        "(01)98898765432106(10)A1B2C3D4(21)12345678(22)ab-CD*(30)5",
        "(10)AB/de,1-34.5678(400)P-12(21)X",
        "(90)1234567890123456789012345678(91)ABCDEFGHIJKL",
        "(01)98898765432106(3103)001750(21)ABC",
        "(8004)1234567890ABC(10)1",
        "(01)98898765432106(17)991231(10)1A2B3C",
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in);
        const auto e = Encode(SymbologyType::DatabarExpanded, Utf8ToUtf16(in));
        EXPECT_EQ(StripTrailingSpace(Row(e.pattern)), StripTrailingSpace(ZintExpanded(in)));
        // The expanded type supplies neither a display text nor a check text, even when the bars
        // are correct.
        EXPECT_TRUE(e.display.empty());
        EXPECT_TRUE(e.check.empty());
    }
}

TEST(DataBarExpandedTest, RandomGeneralFieldsMatchZint) {
    // Mixed digits, capitals and ISO/IEC 646 characters in several elements
    // exercise every mode change of the general-purpose field.
    std::mt19937 rng(24724);
    // The number of pools must match the rng() % 4 below. The first pool favours numeric mode, the
    // others force changes to letters and punctuation.
    const std::string pools[] = {"0123456789", "0123456789ABCXYZ-./", "abcxyz!%&+:;<=>?_\"*,", "0123456789aZ%"};
    const std::vector<std::string> ais = {"10", "21", "22", "400", "90", "91", "240"};
    // Counts the rounds that were really compared, since those refused by zint are skipped and the
    // test could otherwise pass without checking anything.
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        std::string in;
        // About one round in three starts with a GTIN, which places the general field after a
        // compressed one.
        if (rng() % 3 == 0) in = "(01)98898765432106";
        const int elements = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < elements; ++k) {
            in += "(" + ais[rng() % ais.size()] + ")";
            const std::string& pool = pools[rng() % 4];
            const int len = 1 + static_cast<int>(rng() % 12);
            for (int c = 0; c < len; ++c) in += pool[rng() % pool.size()];
        }
        SCOPED_TRACE(in);
        const std::string zint = ZintExpanded(in);
        if (zint.rfind("zint error", 0) == 0) {
            continue;  // zint's own limits (repeated AIs, capacity)
        }
        const auto e = Encode(SymbologyType::DatabarExpanded, Utf8ToUtf16(in));
        EXPECT_EQ(StripTrailingSpace(Row(e.pattern)), StripTrailingSpace(zint));
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

TEST(DataBarExpandedTest, SymbolLengthsAndFinders) {
    // 36 bits: N = 4, finders A1 A2, even count: ends with space 1, bar 1.
    const auto four = Encode(SymbologyType::DatabarExpanded, u"(10)12").pattern;
    // Four characters of 17 modules, two finders of 15 and two guards of 2: 68 + 30 + 4 = 102.
    // With five characters and three finders the sum is 134, and the shortened last space makes it
    // 133.
    EXPECT_EQ(four.size(), 102u);
    EXPECT_EQ(four.substr(four.size() - 2), u"01");
    // 48 bits: N = 5, finders A1 B2 B1, last space shortened.
    EXPECT_EQ(Encode(SymbologyType::DatabarExpanded, u"(01)98898765432106").pattern.size(), 133u);
    // One finder serves two characters, so 22 characters need 11. A count of 23 is past the
    // largest symbol and gives an empty list.
    EXPECT_EQ(RssExpandedEncoder::FinderSequence(22).size(), 11u);
    EXPECT_TRUE(RssExpandedEncoder::FinderSequence(23).empty());
    EXPECT_EQ(RssExpandedEncoder::Weight(0, 3, 5), 0);
    // 77 is 3 to the seventh power modulo 211: 2187 - 2110.
    EXPECT_EQ(RssExpandedEncoder::Weight(1, 7, 4), 77);
}

TEST(DataBarExpandedTest, CapacityLimit) {
    // 74 digits fill 21 data characters at most; far more is refused.
    std::u16string fits = u"(90)" + std::u16string(30, u'1');
    EXPECT_NO_THROW(Encode(SymbologyType::DatabarExpanded, fits));
    // Sixty letters need at least five bits each, so 300 bits, while 21 data characters hold only
    // 21 * 12 = 252.
    const std::u16string tooLong = u"(90)" + std::u16string(30, u'A') + u"(91)" + std::u16string(30, u'B');
    EXPECT_THROW(Encode(SymbologyType::DatabarExpanded, tooLong), BarcodeException);
}

TEST(DataBarExpandedTest, RefusedElementStrings) {
    // The cases cover broken parentheses, identifiers of the wrong length, wrong data lengths, a
    // wrong check digit and characters that are not allowed. The weights +01750 and a space
    // followed by 01750 have the right length of six, so a length test alone would let them
    // through; each place must be a digit.
    const std::vector<std::u16string> bad = {
        u"",
        u"01)98898765432106",
        u"x(01)98898765432106",
        u"(01",
        u"()123",
        u"(1)23",
        u"(12345)1",
        u"(01)988987654321",
        u"(01)98898765432107",  // wrong check digit
        u"(01)98898765432106(3103)00175",
        u"(01)98898765432106(3103)+01750",
        u"(01)98898765432106(3103) 01750",
        u"(11)9912",
        u"(10)",
        u"(10)ABC\u00e9",
        u"(10)ABC#",
        u"(23)1",
        u"(10)123456789012345678901",
    };
    for (const auto& b : bad) {
        EXPECT_THROW(Encode(SymbologyType::DatabarExpanded, b), BarcodeException) << U8(b);
    }
    // Thirteen digits are accepted, as there is no check digit to compare. Twelve digits, or
    // fourteen with a wrong last one, are refused above.
    EXPECT_NO_THROW(Encode(SymbologyType::DatabarExpanded, u"(01)9889876543210"));
}

TEST(DataBarExpandedTest, ReadersDecodeElementStrings) {
    struct Case {
        std::string data;
        std::string raw;  // zbar's text: AI digits and data, GS after variable-length elements; empty: skip zbar
        bool zxing;       // zxing-cpp 1.4 reads no one-GTIN symbol (zint's neither)
    };
    // The separator follows a variable-length element only when another element comes after it, so
    // a lone (10) has none. Literals are split after \x1d because the digits that follow would
    // otherwise be read as part of the escape.
    const std::vector<Case> cases = {
        {"(01)98898765432106", "0198898765432106", false},
        {"(01)98898765432106(3103)001750", "01988987654321063103001750", true},
        {"(01)98898765432106(3103)040000", "01988987654321063103040000", true},
        {"(01)98898765432106(3202)012345(15)991231", "0198898765432106320201234515991231", true},
        {"(01)98898765432106(3922)1295", "019889876543210639221295", true},
        {"(10)12345", "1012345", true},
        {"(10)123(21)4567(30)12", "10123\x1d" "214567\x1d" "3012", true},
        {"(01)00012345678905(10)ABC123", "010001234567890510ABC123", true},
        {"(21)abc%def!", "21abc%def!", true},
        // zbar stays in alphanumeric mode after FNC1 and misreads what follows.
        {"(01)98898765432106(10)ABC12(21)XY", "", true},
        {"(01)98898765432106(10)A1B2C3D4(21)12345678(22)ab-CD*(30)5", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto e = Encode(SymbologyType::DatabarExpanded, Utf8ToUtf16(c.data));
        // A symbol with an even character count ends in a bar, so one space module is added after
        // it.
        const std::string row = Row(e.pattern) + "0";
        if (!c.raw.empty()) {
            EXPECT_EQ(ZbarText(row, "exp"), c.raw);
        }
        if (c.zxing) {
            const std::string zx = ZxingChildText(row, "DataBarExpanded");
            // zxing-cpp returns the parenthesised form, so the input itself is the expected text.
            // Unlike in the GTIN test, an aborted reader fails here.
            EXPECT_EQ(zx, c.data);
        }
    }
}

}  // namespace
}  // namespace zelkar::generation
