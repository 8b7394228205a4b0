// The 2 of 5 family: widths against zint, zxing-cpp reading the interleaved
// forms, check modes, padding, display texts and the bearer bars.
#include <gtest/gtest.h>

#include "generation/linear/two_of_five_encoders.hpp"
#include "linear_oracles.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

TEST(TwoOfFiveZint, WidthsEqualZint) {
    struct Case {
        SymbologyType flag;
        std::string data;
        int mode;
        int zint;
        int zintOption;
    };
    // The mode that adds a check digit depends on the symbology: Standard, Matrix and Interleaved
    // take it from mode 2, IATA already from mode 1. The zint option is 1 in those rows to ask
    // zint for the same digit. ITF-14, Identcode and Leitcode keep option 0, since zint appends
    // their check digit by itself.
    const std::vector<Case> cases = {
        {SymbologyType::Standard2of5, "1", 1, BARCODE_C25IND, 0},
        {SymbologyType::Standard2of5, "1234567890", 1, BARCODE_C25IND, 0},
        {SymbologyType::Standard2of5, "1234567890", 2, BARCODE_C25IND, 1},
        {SymbologyType::IATA2of5, "1234567890", 0, BARCODE_C25IATA, 0},
        {SymbologyType::IATA2of5, "1234567890", 1, BARCODE_C25IATA, 1},
        {SymbologyType::Matrix2of5, "1", 1, BARCODE_C25STANDARD, 0},
        {SymbologyType::Matrix2of5, "9876543210", 2, BARCODE_C25STANDARD, 1},
        {SymbologyType::Interleaved2of5, "12", 1, BARCODE_C25INTER, 0},
        {SymbologyType::Interleaved2of5, "123", 1, BARCODE_C25INTER, 0},
        {SymbologyType::Interleaved2of5, "123", 2, BARCODE_C25INTER, 1},
        {SymbologyType::Interleaved2of5, "1234", 2, BARCODE_C25INTER, 1},
        {SymbologyType::ITF14, "1234567890123", 1, BARCODE_ITF14, 0},
        {SymbologyType::ITF14, "0001234560001", 2, BARCODE_ITF14, 0},
        {SymbologyType::DeutschePostIdentcode, "12345678901", 1, BARCODE_DPIDENT, 0},
        {SymbologyType::DeutschePostIdentcode, "56310243031", 1, BARCODE_DPIDENT, 0},
        {SymbologyType::DeutschePostLeitcode, "1234567890123", 1, BARCODE_DPLEIT, 0},
        {SymbologyType::DeutschePostLeitcode, "2104012013604", 2, BARCODE_DPLEIT, 0},
    };
    for (const auto& c : cases) {
        const Encoded e = Encode(c.flag, Latin1ToUtf16(c.data), c.mode);
        EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(c.zint, c.data, c.zintOption)))
            << ToBits(c.flag) << " " << c.data << " mode " << c.mode;
    }
}

TEST(TwoOfFiveZxing, InterleavedFormsRead) {
    struct Case {
        SymbologyType flag;
        std::u16string data;
        int mode;
        std::string text;
    };
    // The expected texts include the check digit, and its rule differs by symbology. For 12345
    // weights of 3 and 1 from the right give 15 + 4 + 9 + 2 + 3 = 33, so the digit is 7. OPC
    // doubles every second digit and adds the digits of the products: 123456789 sums to 43 and
    // also gets 7. Identcode weighs with 4 and 9 in turn: 56310243031 sums to 187 and gets 3.
    const std::vector<Case> cases = {
        {SymbologyType::Interleaved2of5, u"123456", 1, "123456"},
        {SymbologyType::Interleaved2of5, u"12345", 2, "123457"},
        {SymbologyType::ITF14, u"1234567890123", 1, "12345678901231"},
        {SymbologyType::ITF6, u"12345", 2, "123450"},
        {SymbologyType::OPC, u"123456789", 1, "1234567897"},
        {SymbologyType::ItalianPost25, u"1234567", 2, "12345670"},
        {SymbologyType::DeutschePostIdentcode, u"56310243031", 1, "563102430313"},
        {SymbologyType::DeutschePostLeitcode, u"2104012013604", 1, "21040120136049"},
    };
    for (const auto& c : cases) {
        const Encoded e = Encode(c.flag, c.data, c.mode);
        EXPECT_EQ(ZxingText(Modules(e.pattern), "ITF"), c.text) << c.text;
    }
}

TEST(TwoOfFiveEncode, InterleavedPaddingAndDisplay) {
    Encoded e = Encode(SymbologyType::Interleaved2of5, u"123", 1);
    EXPECT_EQ(U8(e.display), "123");
    EXPECT_TRUE(e.check.empty());
    // Digits are coded in pairs, so an odd count gets a leading zero. It goes into the bars but
    // not into the display text, which stays 123.
    EXPECT_EQ(e.pattern, Encode(SymbologyType::Interleaved2of5, u"0123", 1).pattern);
    e = Encode(SymbologyType::Interleaved2of5, u"123", 2);
    EXPECT_EQ(U8(e.display), "123");
    // The sum is 3 * 3 + 2 + 1 * 3 = 14, which leaves 6 to the next ten. With the check digit the
    // count is four, so no leading zero is needed here.
    EXPECT_EQ(U8(e.check), "6");

    // Short ITF-14 data is filled with zeros on the right to 13 digits, and the check digit then
    // makes 14. In mode 0 there is no check digit: the text shows the 13 digits, and the bars get
    // a leading zero to make the count even.
    e = Encode(SymbologyType::ITF14, u"123", 1);
    EXPECT_EQ(U8(e.display), "12300000000006");
    e = Encode(SymbologyType::ITF14, u"123", 0);
    EXPECT_EQ(U8(e.display), "1230000000000");
    EXPECT_EQ(e.pattern, Encode(SymbologyType::Interleaved2of5, u"01230000000000", 1).pattern);

    // ITF-6 fills five digits with a zero on the right in each of the three modes and reports no
    // check digit. The final 0 is padding: the weighted sum used for Interleaved would give 7 for
    // 12345.
    for (int mode : {0, 1, 2}) {
        e = Encode(SymbologyType::ITF6, u"12345", mode);
        EXPECT_EQ(U8(e.display), "123450");
        EXPECT_TRUE(e.check.empty());
    }
    // Longer OPC data is cut to its first nine digits before the check digit is worked out, so the
    // result equals that of 123456789.
    e = Encode(SymbologyType::OPC, u"12345678901234", 1);
    EXPECT_EQ(U8(e.display), "1234567897");
    // The display text puts a space between data and check digit, and the space stays when mode 1
    // leaves the check digit out. Code that compares or measures this text has to allow for it.
    e = Encode(SymbologyType::ItalianPost25, u"1234", 1);
    EXPECT_EQ(U8(e.display), "1234 ");
    e = Encode(SymbologyType::ItalianPost25, u"1234567", 2);
    EXPECT_EQ(U8(e.display), "1234567 0");
}

TEST(TwoOfFiveEncode, StandardIataAndMatrixChecks) {
    EXPECT_TRUE(Encode(SymbologyType::Standard2of5, u"123", 1).check.empty());
    EXPECT_EQ(U8(Encode(SymbologyType::Standard2of5, u"123", 2).check), "6");
    EXPECT_EQ(U8(Encode(SymbologyType::IATA2of5, u"123", 1).check), "6");
    EXPECT_TRUE(Encode(SymbologyType::Matrix2of5, u"123", 1).check.empty());
    // Characters other than digits are dropped before encoding, and the check digit of mode 2 is
    // kept apart from the display text.
    EXPECT_EQ(U8(Encode(SymbologyType::Matrix2of5, u"1a2b3", 2).display), "123");
    // The exact class picks the start: Standard and IATA differ only there and in the stop.
    EXPECT_EQ(Encode(SymbologyType::Standard2of5, u"5", 1).pattern.substr(0, 6), u"202010");
    EXPECT_EQ(Encode(SymbologyType::IATA2of5, u"5", 0).pattern.substr(0, 4), u"1010");
}

TEST(TwoOfFiveEncode, IdentcodeAndLeitcode) {
    // Ten digits are filled to eleven with a zero on the right. Weights of 4 and 9 in turn then
    // give 183, hence check digit 7. Without a mode argument the check digit is still added.
    Encoded e = Encode(SymbologyType::DeutschePostIdentcode, u"5631024303");
    EXPECT_EQ(U8(e.display), "56.310 243.030 7");  // 56310243030 + check
    EXPECT_EQ(U8(e.check), "7");
    e = Encode(SymbologyType::DeutschePostLeitcode, u"2104012013604");
    EXPECT_EQ(U8(e.display), "21040.120.136.04 9");
    EXPECT_THROW(Encode(SymbologyType::DeutschePostLeitcode, u"2104012013604", 0), ArgumentOutOfRangeException);
    EXPECT_THROW(Encode(SymbologyType::DeutschePostIdentcode, u"1", 3), ArgumentOutOfRangeException);
    Made made = Make(SymbologyType::DeutschePostIdentcode);
    // The cast pointer refers to the renderer held by made, so made has to stay in scope as long
    // as ident is used.
    auto* ident = dynamic_cast<IdentcodeEncoder*>(made.renderer.get());
    ASSERT_NE(ident, nullptr);
    // Text that is too short for the grouped form comes back without dots or spaces.
    EXPECT_EQ(U8(ident->FormatDisplayText(u"12345")), "12345");
}

TEST(TwoOfFiveFactory, ClassesAndConstructors) {
    EXPECT_NE(dynamic_cast<Itf6Encoder*>(Make(SymbologyType::ITF6).renderer.get()), nullptr);
    EXPECT_NE(dynamic_cast<Iata2of5Encoder*>(Make(SymbologyType::IATA2of5).renderer.get()), nullptr);
    EXPECT_NE(dynamic_cast<LeitcodeEncoder*>(Make(SymbologyType::DeutschePostLeitcode).renderer.get()), nullptr);
    Made made = Make(SymbologyType::OPC);
    auto* opc = dynamic_cast<Interleaved25Encoder*>(made.renderer.get());
    ASSERT_NE(opc, nullptr);
    EXPECT_EQ(opc->DigitPatterns[0], u"nnwwn");
    // The first digit of the pair sets the bars and the second the spaces. The patterns wnnnw for
    // 1 and nwnnw for 2, taken in turn, give wn nw nn nn ww.
    EXPECT_EQ(U8(opc->PairPattern(12)), "wnnwnnnnww");
}

TEST(Itf14BearerBars, Geometry) {
    auto make = [](int32_t bearer, int32_t textPosition) {
        // The callback sets the engine options while the encoder is being made. It captures the
        // arguments of this lambda by reference, so it must not be kept beyond the call.
        return Make(SymbologyType::ITF14, 1, [&](GeneratorEngine& e) {
            e.ITF14BearerBars = bearer;
            e.TextPosition = textPosition;
        });
    };
    // Fixed measurements are written straight into the renderer's layout, so the bearer bar
    // geometry is tested without a layout pass. It has to run before ComputeBearerBars, which
    // reads them.
    auto layout = [](BarcodeRenderer& r) -> SymbolLayout& {
        SymbolLayout& l = r.LayoutInfo;
        l.WideWidth = 6;
        l.BarHeight = 50;
        l.Width = 300;
        l.OriginY = 10;
        l.SymbolSize = SizeF{280, 70};
        return l;
    };
    Made lines = make(2, 1);
    layout(*lines.renderer);
    BearerBars b = dynamic_cast<Itf14Encoder&>(*lines.renderer).ComputeBearerBars();
    EXPECT_EQ(b.kind, BearerBars::Kind::Lines);
    EXPECT_FLOAT_EQ(b.penWidth, 6);
    EXPECT_FLOAT_EQ(b.y0, 12);  // 3 + 10 - 1
    EXPECT_FLOAT_EQ(b.y1, 58);  // 10 + 50 - 3 + 1
    EXPECT_FLOAT_EQ(b.x1, 300);

    Made frame = make(1, 0);
    // The frame is drawn with a pen of 6, so its sides lie half a pen inside the width, at 3 and
    // 297. With the text above, the bars start at 30, and the top edge is 30 + 3 - 1 = 32.
    layout(*frame.renderer);
    b = dynamic_cast<Itf14Encoder&>(*frame.renderer).ComputeBearerBars();
    EXPECT_EQ(b.kind, BearerBars::Kind::Rectangle);
    EXPECT_FLOAT_EQ(b.x0, 3);
    EXPECT_FLOAT_EQ(b.y0, 32);  // text above: Y = 10 + 70 - 50
    EXPECT_FLOAT_EQ(b.x1, 297);
    EXPECT_FLOAT_EQ(b.y1, 32 + 46);

    for (int32_t other : {0, 3, -1}) {
        Made none = make(other, 1);
        layout(*none.renderer);
        EXPECT_EQ(dynamic_cast<Itf14Encoder&>(*none.renderer).ComputeBearerBars().kind, BearerBars::Kind::None);
    }
}

}  // namespace
}  // namespace zelkar::generation
