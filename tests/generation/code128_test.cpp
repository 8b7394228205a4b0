// Code 128: symbol values of the documented cases, module patterns against
// zint, and decoding of the extended-character forms with zxing-cpp.
#define ZX_USE_UTF8
#include <gtest/gtest.h>
#include <zint.h>

#include <ZXing/ReadBarcode.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "util/errors.hpp"
#include "support/command_output.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

constexpr char16_t F = Code128Encoder::kFnc1;

std::vector<int32_t> Values(const std::u16string& data, int32_t setMode = 3, int32_t checkMode = 1) {
    GeneratorEngine engine;
    engine.Code128SetMode = setMode;
    engine.UseChecksum = checkMode;
    Code128Encoder encoder(engine);
    return encoder.SymbolValues(data);
}

struct ValueCase {
    std::u16string data;
    int32_t setMode;
    std::vector<int32_t> values;
};

TEST(Code128Values, DocumentedSequences) {
    const std::vector<ValueCase> cases = {
        {u"123456", 3, {105, 12, 34, 56, 44, 106}},
        {u"12345", 3, {105, 12, 34, 100, 21, 54, 106}},
        {u"123", 3, {104, 17, 18, 19, 8, 106}},
        {u"12", 3, {105, 12, 14, 106}},
        {u"AB1234", 3, {104, 33, 34, 99, 12, 34, 102, 106}},
        {u"AB123", 3, {104, 33, 34, 17, 18, 19, 11, 106}},
        {u"\x01" u"A", 3, {103, 65, 33, 28, 106}},
        {u"a\x01", 3, {104, 65, 101, 65, 51, 106}},
        {u"A\u00E9", 3, {104, 33, 100, 73, 41, 106}},
        {std::u16string(1, F) + u"0112345678901231", 3,
         {105, 102, 100, 99, 1, 12, 34, 56, 78, 90, 12, 31, 66, 106}},
        {u"12" + std::u16string(1, F) + u"34", 3, {105, 12, 102, 100, 19, 20, 76, 106}},
        {std::u16string(1, F) + u"10ABC" + std::u16string(1, F) + u"0112345678901231", 3,
         {105, 102, 100, 17, 16, 33, 34, 35, 102, 99, 1, 12, 34, 56, 78, 90, 12, 31, 72, 106}},
        {u"ABC", 2, {105, 100, 33, 34, 35, 101, 106}},
        {u"abc", 0, {103, 100, 65, 66, 67, 78, 106}},
        {u"123456", 1, {104, 99, 12, 34, 56, 38, 106}},
        {u"AB\u0081", 3, {104, 33, 34, 100, 101, 65, 101, 106}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Values(c.data, c.setMode), c.values) << Utf16ToUtf8(c.data) << " mode " << c.setMode;
    }
}

// The letter f is data, never FNC1; FNC1 is the out-of-band marker only.
TEST(Code128Values, LetterFIsAlwaysTheLetter) {
    EXPECT_EQ(Values(u"foo"), (std::vector<int32_t>{104, 70, 79, 79, 54, 106}));
    EXPECT_EQ(Values(u"12f34"), (std::vector<int32_t>{104, 17, 18, 70, 19, 20, 28, 106}));
    EXPECT_EQ(Values(u"1f234"), (std::vector<int32_t>{104, 17, 70, 18, 19, 20, 79, 106}));
    // The marker is ignored when the start is chosen and is FNC1 in set B.
    EXPECT_EQ(Values(u"1" + std::u16string(1, F) + u"234"),
              (std::vector<int32_t>{105, 100, 17, 102, 18, 19, 20, 8, 106}));
}

// Characters 128..255 reach every code set through FNC4.
TEST(Code128Values, ExtendedCharacters) {
    // U+0080 in set B: FNC4, then NUL in set A.
    EXPECT_EQ(Values(u"AB\u0080"), (std::vector<int32_t>{104, 33, 34, 100, 101, 64, 96, 106}));
    // In set A: FNC4 of set A (101) and the value at once.
    EXPECT_EQ(Values(u"\x01\u00C1"), (std::vector<int32_t>{103, 65, 101, 33, 57, 106}));
    // In set A a character whose low half is lower case switches to set B first.
    const auto v = Values(u"\x01\u00E1");
    EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 5), (std::vector<int32_t>{103, 65, 100, 100, 65}));
    // An extended digit is written right after its FNC4: no switch to set C between.
    EXPECT_EQ(Values(u"\u00B1" u"234"), (std::vector<int32_t>{104, 100, 17, 18, 19, 20, 56, 106}));
    EXPECT_THROW(Values(u"A\u0100"), BarcodeException);
}

TEST(Code128Values, CheckModes) {
    EXPECT_EQ(Values(u"123456", 3, 0), (std::vector<int32_t>{105, 12, 34, 56, 106}));
    EXPECT_EQ(Values(u"123456", 3, 3), (std::vector<int32_t>{105, 12, 34, 56, 106}));
    EXPECT_EQ(Values(u"123456", 3, 2), (std::vector<int32_t>{105, 12, 34, 56, 44, 106}));
    EXPECT_THROW(Values(u"123456", 3, 4), BarcodeException);
}

TEST(Code128Encode, PatternDisplayAndCheckText) {
    GeneratorEngine engine;
    engine.ShowCheckSumChar = true;
    Code128Encoder encoder(engine);
    const std::u16string pattern = encoder.Encode(u"123456");
    EXPECT_EQ(pattern.size(), 68u);
    EXPECT_EQ(pattern.substr(0, 11), u"11010011100");   // Start C
    EXPECT_EQ(pattern.substr(55), u"1100011101011");  // stop and termination bar
    EXPECT_EQ(encoder.CheckText, std::u16string(1, u','));
    EXPECT_EQ(encoder.GetDisplayText(), u"123456,");

    Code128Encoder second(engine);
    second.Encode(std::u16string(1, F) + u"0112345678901231");
    EXPECT_EQ(second.DisplayText, u"[FNC1]0112345678901231");

    // Blank data comes back as it is.
    Code128Encoder blank(engine);
    EXPECT_EQ(blank.Encode(u"  "), u"  ");
    EXPECT_TRUE(blank.CheckText.empty());
}

TEST(Code128Encode, PatternTableHasElevenModulesAndSixElements) {
    const auto& patterns = Code128Encoder::Patterns();
    for (size_t v = 0; v < patterns.size(); ++v) {
        ASSERT_EQ(patterns[v].size(), 11u) << v;
        int runs = 1;
        for (size_t i = 1; i < 11; ++i) runs += patterns[v][i] != patterns[v][i - 1];
        EXPECT_EQ(runs, 6) << v;
        EXPECT_EQ(patterns[v][0], u'1') << v;
    }
}

// ---- zint as oracle ---------------------------------------------------------

std::u16string ZintModules(const std::string& bytes) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
    if (rc >= ZINT_ERROR) return u"zint error";
    std::u16string out;
    for (int col = 0; col < symbol->width; ++col) {
        out.push_back(((symbol->encoded_data[0][col / 8] >> (col % 8)) & 1) ? u'1' : u'0');
    }
    return out;
}

TEST(Code128Zint, ModulesEqualZintWhereItPicksTheSameSets) {
    const std::vector<std::string> data = {
        "123456", "AB1234", "AB123", "Hello World", "abc", "Code 128", "12", "123", "A1B2C3",
        "Zelkar-2026/12", "\x01" "ABC", "000000000000", "9876543210", "x",
    };
    for (const auto& d : data) {
        GeneratorEngine engine;
        Code128Encoder encoder(engine);
        EXPECT_EQ(encoder.Encode(Latin1ToUtf16(d)), ZintModules(d)) << d;
    }
}

// The zint program's hex dump: one row, 4 modules a digit, the last digit
// left-aligned and padded with 0.
std::u16string ZintDump(const std::string& data) {
    const auto rows = zelkar::testing::ZintRows(20, data);
    return rows.empty() ? u"no zint" : std::u16string(rows[0].begin(), rows[0].end());
}

TEST(Code128Zint, ModulesEqualTheZintDump) {
    for (const std::string d : {"123456", "AB1234", "Hello World", "abc"}) {
        GeneratorEngine engine;
        Code128Encoder encoder(engine);
        std::u16string pattern = encoder.Encode(Latin1ToUtf16(d));
        pattern.append((4 - pattern.size() % 4) % 4, u'0');
        EXPECT_EQ(pattern, ZintDump(d)) << d;
    }
}

// ---- zxing-cpp reads the extended forms -------------------------------------

std::string DecodeWithZxing(const std::u16string& pattern, std::string* identifier = nullptr) {
    constexpr int kScale = 3, kQuiet = 12, kHeight = 40;
    const int width = static_cast<int>(pattern.size() + 2 * kQuiet) * kScale;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * kHeight, 255);
    for (int y = 0; y < kHeight; ++y) {
        for (size_t m = 0; m < pattern.size(); ++m) {
            if (pattern[m] != u'1') continue;
            for (int k = 0; k < kScale; ++k) {
                pixels[static_cast<size_t>(y) * width + (kQuiet + m) * kScale + k] = 0;
            }
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const auto result = ZXing::ReadBarcode({pixels.data(), width, kHeight, ZXing::ImageFormat::Lum}, hints);
    if (!result.isValid()) return "<none>";
    if (identifier) *identifier = result.symbologyIdentifier();
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

TEST(Code128Zxing, ExtendedAndLetterFDataReadBack) {
    const std::vector<std::string> data = {
        "foo", "f0112345678901231", "A\xE9", "AB\x80", "AB\x81", "\x01\xC1", "\xB1" "234", "\xE1\xE2\xE3 123456",
    };
    for (const auto& d : data) {
        GeneratorEngine engine;
        Code128Encoder encoder(engine);
        EXPECT_EQ(DecodeWithZxing(encoder.Encode(Latin1ToUtf16(d))), d) << d;
    }
}

// Random Latin-1 data (control characters, digit runs, characters above 127,
// every start mode) always reads back: every code set change is valid.
TEST(Code128Zxing, RandomDataReadsBack) {
    std::mt19937 rng(20261215);
    const std::string digits = "0123456789";
    for (int n = 0; n < 300; ++n) {
        std::string data;
        const int length = 1 + static_cast<int>(rng() % 24);
        while (static_cast<int>(data.size()) < length) {
            switch (rng() % 4) {
                case 0: data += digits[rng() % 10]; break;
                case 1: data.append(1 + rng() % 6, digits[rng() % 10]); break;
                case 2: data += static_cast<char>(rng() % 128); break;
                default: data += static_cast<char>(128 + rng() % 128); break;
            }
        }
        GeneratorEngine engine;
        engine.Code128SetMode = static_cast<int32_t>(rng() % 4);
        Code128Encoder encoder(engine);
        const std::u16string pattern = encoder.Encode(Latin1ToUtf16(data));
        if (EncoderTextHelper::IsBlank(Latin1ToUtf16(data))) continue;
        EXPECT_EQ(DecodeWithZxing(pattern), data) << "mode " << engine.Code128SetMode << " #" << n;
    }
}

// The out-of-band FNC1: leading it marks GS1 (]C1), inside it is the separator.
TEST(Code128Zxing, Fnc1MarkerReadsAsFnc1) {
    GeneratorEngine engine;
    Code128Encoder encoder(engine);
    std::string identifier;
    const std::string text = DecodeWithZxing(
        encoder.Encode(std::u16string(1, F) + u"10ABC" + std::u16string(1, F) + u"0112345678901231"), &identifier);
    EXPECT_EQ(text, "10ABC\x1D" "0112345678901231");
    EXPECT_EQ(identifier, "]C1");
}

// Through the factory and the renderer: Latin-1 data reaches the encoder as
// it is; a character above U+00FF fails (Code 128 cannot hold it).
TEST(Code128Renderer, FactoryRowAndWideCharacters) {
    GeneratorEngine engine;
    engine.SetData(u"\u00C4b");
    auto renderer = EncoderFactory::Create(SymbologyType::Code128, engine);
    ASSERT_NE(dynamic_cast<Code128Encoder*>(renderer.get()), nullptr);
    EXPECT_EQ(renderer->DataText, u"\u00C4b");
    engine.SetData(u"\u00C4\u20AC");
    EXPECT_THROW(EncoderFactory::Create(SymbologyType::Code128, engine), BarcodeException);
}

}  // namespace
}  // namespace zelkar::generation
