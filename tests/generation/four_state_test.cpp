// Australia Post, Royal Mail and Singapore Post 4-state codes: bar counts,
// texts, check characters, Reed-Solomon parity, metrics, and module rows
// against the zint program's dump where it encodes the same way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/australia_post_encoder.hpp"
#include "generation/linear_gs1_postal/royal_mail_encoder.hpp"
#include "generation/linear_gs1_postal/singapore_post_encoder.hpp"
#include "postal_support.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

using testing::PatternRows;
using testing::TrimTrailingSpace;
using testing::ZintRows;

// The bars of a pattern whose bars and one-module spaces alternate.
std::u16string Bars(const std::u16string& pattern) {
    std::u16string bars;
    for (size_t i = 0; i < pattern.size(); i += 2) bars.push_back(pattern[i]);
    return bars;
}

struct Metrics {
    int32_t module, bar, extension;
};

template <class Encoder>
Metrics MetricsOf(int32_t unit, float dpi, float x, float barHeight) {
    GeneratorEngine engine;
    engine.Unit = unit;
    engine.SetDpiX(dpi);
    engine.SetDpiY(dpi);
    engine.SetXDimension(x);
    engine.SetBarHeight(barHeight);
    Encoder encoder(engine);
    encoder.ComputeMetrics();
    return {encoder.LayoutInfo.ModuleWidth, encoder.LayoutInfo.BarHeight, encoder.LayoutInfo.AscenderExtension};
}

void ExpectMetrics(const Metrics& m, int32_t module, int32_t bar, int32_t extension) {
    EXPECT_EQ(m.module, module);
    EXPECT_EQ(m.bar, bar);
    EXPECT_EQ(m.extension, extension);
}

// ---- Australia Post -----------------------------------------------------------

std::u16string AusPost(int32_t format, const std::u16string& data, std::u16string* display = nullptr,
                       std::u16string* customer = nullptr) {
    GeneratorEngine engine;
    engine.PostalFormatCode = format;
    AustraliaPostEncoder encoder(engine);
    std::u16string pattern = encoder.Encode(data);
    if (display) *display = encoder.DisplayText;
    if (customer) *customer = encoder.CustomerInfo();
    return pattern;
}

TEST(AustraliaPost, StandardCustomerBarcode) {
    std::u16string display;
    const std::u16string pattern = AusPost(11, u"39987520", &display);
    ASSERT_EQ(pattern.size(), 74u);
    const std::u16string bars = Bars(pattern);
    EXPECT_EQ(bars.substr(0, 2), u"AT");             // start
    EXPECT_EQ(bars.substr(2, 4), u"1A1A");           // FCC 11
    EXPECT_EQ(bars.substr(6, 2), u"A1");             // sorting digit 3 (1 0 in N encoding)
    EXPECT_EQ(bars[22], u'T');                       // filler
    EXPECT_EQ(bars.substr(35), u"AT");               // stop
    // Label, S1, sorting code, S1, then four parity values each after S2.
    ASSERT_EQ(display.substr(0, 12), u"11 39987520 ");
    int values = 0;
    for (size_t i = 12; i < display.size(); ++i) {
        if (display[i] == u' ') ++values;
        else EXPECT_TRUE(display[i] >= u'0' && display[i] <= u'9');
    }
    EXPECT_EQ(values, 4);
    EXPECT_EQ(display[12], u' ');
}

TEST(AustraliaPost, RowsEqualZint) {
    struct Case {
        int32_t format;
        std::string data;
    };
    for (const Case& c : {Case{11, "12345678"}, Case{11, "39987520"}, Case{11, "00000000"},
                          Case{59, "12345678ABCDE"}, Case{59, "32211324ab #z"}, Case{62, "12345678ABCDEFGHIJ"},
                          Case{62, "98765432Zy9 #0Aa#q"}}) {
        const std::u16string pattern = AusPost(c.format, Latin1ToUtf16(c.data));
        EXPECT_EQ(PatternRows(TrimTrailingSpace(pattern), true), ZintRows(63, c.data)) << c.data;
    }
}

TEST(AustraliaPost, FormatsAndCustomerInformation) {
    std::u16string display, customer;
    // No 8 leading digits: the default sorting code stays and is shown.
    AusPost(11, u"ABC", &display);
    EXPECT_EQ(display.substr(0, 12), u"11 00000000 ");
    EXPECT_EQ(AusPost(11, u"ABC"), AusPost(11, u"00000000"));

    std::u16string pattern = AusPost(59, u"12345678ABCDEFG", &display, &customer);
    EXPECT_EQ(customer, u"ABCDE");
    ASSERT_EQ(pattern.size(), 104u);  // 52 bars
    std::u16string bars = Bars(pattern);
    EXPECT_EQ(bars.substr(2, 4), u"ADT1");
    EXPECT_EQ(bars.substr(22, 16), Bars(AusPost(59, u"12345678ABCDE")).substr(22, 16));
    EXPECT_EQ(bars[37], u'T');  // one filler bar after 15 C-table bars
    EXPECT_EQ(display.substr(0, 18), u"59 12345678 ABCDE ");

    pattern = AusPost(62, u"12345678AB", nullptr, &customer);
    EXPECT_EQ(customer, u"AB");
    ASSERT_EQ(pattern.size(), 134u);  // 67 bars
    bars = Bars(pattern);
    EXPECT_EQ(bars.substr(22, 6), u"11111A");  // A 000, B 001: full bars and an ascender
    EXPECT_EQ(bars.substr(28, 25), std::u16string(25, u'T'));

    // Customer information is cut to 10 characters in format 62.
    AusPost(62, u"12345678ABCDEFGHIJKL", nullptr, &customer);
    EXPECT_EQ(customer, u"ABCDEFGHIJ");

    for (auto [format, fcc] : {std::pair{45, u"AAAD"}, std::pair{87, u"DDDA"}, std::pair{92, u"T11D"},
                               std::pair{13, u"1A1A"}}) {
        AusPost(format, u"12345678", &display);
        EXPECT_EQ(Bars(AusPost(format, u"12345678")).substr(2, 4), fcc) << format;
        if (format == 13) {
            EXPECT_EQ(display.substr(0, 3), u"11 ");
        }
    }
}

TEST(AustraliaPost, ShortDataFailsForCustomerFormats) {
    for (int32_t format : {59, 62}) {
        GeneratorEngine engine;
        engine.PostalFormatCode = format;
        AustraliaPostEncoder encoder(engine);
        EXPECT_THROW(encoder.Encode(u"1234567"), BarcodeException) << format;
        AustraliaPostEncoder exact(engine);
        EXPECT_EQ(exact.Encode(u"12345678").size(), format == 59 ? 104u : 134u);
    }
    // Other formats accept short data with the default sorting code.
    EXPECT_EQ(AusPost(11, u"1").size(), 74u);
}

TEST(AustraliaPost, ReedSolomonParity) {
    using A = std::array<int32_t, 4>;
    EXPECT_EQ(AustraliaPostEncoder::ReedSolomonParity({0, 0, 0, 0, 0, 0, 1}), (A{30, 29, 17, 48}));
    EXPECT_EQ(AustraliaPostEncoder::ReedSolomonParity({1, 2, 3, 4, 5, 6, 7}), (A{16, 41, 53, 56}));
    // Field: alpha^6 = alpha + 1, and every non-zero element has an inverse.
    EXPECT_EQ(AustraliaPostEncoder::Multiply(32, 2), 3);
    for (int32_t a = 1; a < 64; ++a) {
        int inverses = 0;
        for (int32_t b = 1; b < 64; ++b) inverses += AustraliaPostEncoder::Multiply(a, b) == 1;
        EXPECT_EQ(inverses, 1) << a;
    }
}

TEST(AustraliaPost, Metrics) {
    ExpectMetrics(MetricsOf<AustraliaPostEncoder>(6, 96, 0.6f, 15), 2, 19, 7);
    ExpectMetrics(MetricsOf<AustraliaPostEncoder>(6, 300, 0.4f, 4.2f), 5, 50, 18);
    EXPECT_EQ(MetricsOf<AustraliaPostEncoder>(6, 12, 0.5f, 5).module, 1);
}

// ---- Royal Mail -----------------------------------------------------------------

TEST(RoyalMail, RowsEqualZint) {
    for (const std::string d : {"SN34RD1A", "BX11LT1A", "EC1A1BB", "W1A0AA", "0123456789", "ZZZZ"}) {
        GeneratorEngine engine;
        RoyalMail4StateEncoder encoder(engine);
        const std::u16string pattern = encoder.Encode(Latin1ToUtf16(d));
        EXPECT_EQ(pattern.size(), 2 + 8 * (d.size() + 1) + 1) << d;
        EXPECT_EQ(PatternRows(pattern, true), ZintRows(70, d)) << d;
        EXPECT_EQ(encoder.DisplayText, Latin1ToUtf16(d));
    }
}

TEST(RoyalMail, MarkersAndCheckCharacter) {
    GeneratorEngine engine;
    auto encode = [&](const std::u16string& data) {
        RoyalMail4StateEncoder encoder(engine);
        return encoder.Encode(data);
    };
    // Markers present or added give the same symbol.
    EXPECT_EQ(encode(u"(SN34RD1A"), encode(u"SN34RD1A"));
    // A text ending with the stop marker carries its own check character.
    EXPECT_EQ(encode(u"SN34RD1AX)").size(), 2u + 8u * 9u + 1u);
    EXPECT_EQ(encode(u"SN34RD1A)").size(), 2u + 8u * 8u + 1u);
    const char16_t check = Rm4sccTable::CheckCharacter(u"SN34RD1A");
    EXPECT_EQ(encode(u"SN34RD1A" + std::u16string(1, check) + u")"), encode(u"SN34RD1A"));
    // Lower-case letters give no bars and do not count for the check.
    RoyalMail4StateEncoder lower(engine);
    EXPECT_EQ(lower.Encode(u"SN34rd1A"), encode(u"SN341A"));
    EXPECT_EQ(lower.DisplayText, u"SN34rd1A");
    // Start and stop groups.
    const std::u16string p = encode(u"0");
    EXPECT_EQ(p.substr(0, 2), u"A0");
    EXPECT_EQ(p.back(), u'1');
    EXPECT_EQ(p.substr(2, 8), u"T0T01010");
}

TEST(RoyalMail, CharacterTable) {
    const auto& values = Rm4sccTable::BarValues();
    EXPECT_EQ(values[0], u"3300");   // 0
    EXPECT_EQ(values[1], u"3210");   // 1
    EXPECT_EQ(values[10], u"2121");  // A
    EXPECT_EQ(values[35], u"0033");  // Z
    for (const auto& v : values) {
        int up = 0, down = 0;
        for (char16_t b : v) {
            up += b == u'0' || b == u'1';
            down += b == u'0' || b == u'2';
        }
        EXPECT_EQ(up, 2);
        EXPECT_EQ(down, 2);
    }
}

TEST(RoyalMail, Metrics) {
    ExpectMetrics(MetricsOf<RoyalMail4StateEncoder>(6, 96, 0.6f, 15), 2, 19, 7);
    ExpectMetrics(MetricsOf<RoyalMail4StateEncoder>(6, 300, 0.38f, 5.84f), 4, 69, 26);
    EXPECT_EQ(MetricsOf<RoyalMail4StateEncoder>(6, 10, 0.5f, 5).module, 1);
}

// ---- Singapore Post -----------------------------------------------------------

TEST(SingaporePost, PostalCodeFilter) {
    GeneratorEngine engine;
    SingaporePost4StateEncoder encoder(engine);
    EXPECT_EQ(encoder.FilterInput(u"12 34 56"), u"123456");
    EXPECT_EQ(encoder.FilterInput(u"1234567"), u"123456");
    EXPECT_EQ(encoder.FilterInput(u"123"), u"000123");
    EXPECT_EQ(encoder.FilterInput(u"ABC"), u"000000");
}

TEST(SingaporePost, PatternAndDisplayText) {
    GeneratorEngine engine;
    SingaporePost4StateEncoder encoder(engine);
    const std::u16string pattern = encoder.Encode(u"12 34 56");
    const std::u16string check = SingaporePostCheckDigit::GetCheckChar(u"123456", encoder.Table());
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0], Rm4sccTable::CheckCharacter(u"123456"));
    EXPECT_EQ(encoder.DisplayText, u"123456" + check);
    ASSERT_EQ(pattern.size(), 59u);  // 30 bars, 29 gaps
    for (size_t i = 1; i < pattern.size(); i += 2) EXPECT_EQ(pattern[i], u'0');
    // The same bars as the RM4SCC symbol of the code with its check, whose
    // start is an ascender and whose stop is a full bar.
    RoyalMail4StateEncoder royal(engine);
    EXPECT_EQ(pattern, royal.Encode(u"123456"));

    SingaporePost4StateEncoder padded(engine);
    padded.Encode(u"123");
    EXPECT_EQ(padded.DisplayText.substr(0, 6), u"000123");
    EXPECT_EQ(padded.DisplayText.size(), 7u);  // the pad is a digit, so a check character follows
}

TEST(SingaporePost, CheckCharacterRule) {
    GeneratorEngine engine;
    SingaporePost4StateEncoder encoder(engine);
    const auto& table = encoder.Table();
    EXPECT_EQ(SingaporePostCheckDigit::GetCheckChar(u"12345", table), u"");
    EXPECT_EQ(SingaporePostCheckDigit::GetCheckChar(u"12345A", table), u"");
    std::mt19937 random(38);
    for (int i = 0; i < 50; ++i) {
        std::u16string code;
        for (int k = 0; k < 6; ++k) code.push_back(static_cast<char16_t>(u'0' + random() % 10));
        EXPECT_EQ(SingaporePostCheckDigit::GetCheckChar(code, table),
                  std::u16string(1, Rm4sccTable::CheckCharacter(code)));
    }
    // Six 9s: rows 6 x 2 and columns 6 x 4, both 0 mod 6, give the last entry.
    EXPECT_EQ(SingaporePostCheckDigit::GetCheckChar(u"999999", table), u"Z");
}

TEST(SingaporePost, CharTable) {
    SingaporePostCharTable table;
    table.Add(u'a', u"0123");
    EXPECT_TRUE(table.Contains(u'A'));
    EXPECT_TRUE(table.Contains(u'a'));
    EXPECT_THROW(table.Add(u'A', u"3210"), ArgumentException);
    table.Add(u'B', u"012");    // not four bar values: ignored
    table.Add(u'C', u"01x3");   // not digits: ignored
    table.Add(u'-', u"0123");   // not a letter or digit: ignored
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_EQ(SingaporePostCharTable::Standard().Count(), 36u);
    // The bar-letter map keeps a replaced '1' from being replaced again.
    const auto map = SingaporePost4StateEncoder::BuildBarLetterMap();
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.back(), (std::pair<char16_t, char16_t>{u'0', u'1'}));
}

TEST(SingaporePost, Metrics) {
    ExpectMetrics(MetricsOf<SingaporePost4StateEncoder>(6, 96, 0.6f, 15), 2, 19, 7);
    EXPECT_EQ(MetricsOf<SingaporePost4StateEncoder>(6, 10, 0.5f, 5).module, 1);
}

TEST(FourState, FactoryRows) {
    GeneratorEngine engine;
    EXPECT_EQ(typeid(*EncoderFactory::Create(SymbologyType::AustraliaPost, engine)), typeid(AustraliaPostEncoder));
    EXPECT_EQ(typeid(*EncoderFactory::Create(SymbologyType::RM4SCC, engine)), typeid(RoyalMail4StateEncoder));
    EXPECT_EQ(typeid(*EncoderFactory::Create(SymbologyType::SingaporePost, engine)),
              typeid(SingaporePost4StateEncoder));
}

}  // namespace
}  // namespace zelkar::generation
