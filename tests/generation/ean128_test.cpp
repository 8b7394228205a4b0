// EAN-128: symbol values of its own writer, modules against zint, and
// reading back with zxing-cpp.
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "generation/linear_gs1_postal/ean128_encoder.hpp"
#include "recognition/core/gs1_element_formatter.hpp"
#include "support/pattern_raster.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

constexpr char16_t F = Code128Encoder::kFnc1;

std::vector<int32_t> Values(const std::u16string& data, int32_t checkMode = 1) {
    GeneratorEngine engine;
    engine.UseChecksum = checkMode;
    Ean128Encoder encoder(engine);
    return encoder.SymbolValues(Ean128Encoder::PrepareText(data));
}

// Values from the start to the last data value; the check and stop are added.
std::vector<int32_t> WithCheck(std::vector<int32_t> v) {
    v.push_back(Code128Encoder::CheckValue(v));
    v.push_back(106);
    return v;
}

TEST(Ean128Values, WriterSequences) {
    struct Case {
        std::u16string data;
        std::vector<int32_t> values;
    };
    const std::vector<Case> cases = {
        {u"(01)12345678901231", {105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 74, 106}},
        // A separator after the variable-length (10) and (21), none after (01).
        {u"(10)ABC(21)123", WithCheck({105, 102, 10, 100, 33, 34, 35, 102, 99, 21, 12, 100, 19})},
        {u"(10)123(21)456", {105, 102, 10, 12, 101, 19, 99, 102, 21, 45, 101, 22, 84, 106}},
        {u"(10)12(21)ab", {105, 102, 10, 12, 102, 21, 100, 65, 66, 93, 106}},
        {u"(01)12345678901231(10)ABC", WithCheck({105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 10, 100, 33, 34, 35})},
        {u"(10)ABC(01)12345678901231",
         WithCheck({105, 102, 10, 100, 33, 34, 35, 102, 99, 1, 12, 34, 56, 78, 90, 12, 31})},
        {u"(3102)000150(17)261231", WithCheck({105, 102, 31, 2, 0, 1, 50, 17, 26, 12, 31})},
        {u"1234", {105, 102, 12, 34, 24, 106}},
        {u"A1234", {105, 102, 100, 33, 17, 18, 19, 20, 94, 106}},
        {u"A12345", {105, 102, 100, 33, 99, 12, 34, 100, 21, 77, 106}},
        {u"\x01" u"AB", {105, 102, 101, 65, 33, 34, 82, 106}},
        {u"(21)AB cd", {105, 102, 21, 100, 33, 34, 0, 67, 68, 10, 106}},
        // The letter f is the letter; é and Ê have no set here and are left out.
        {u"(10)f", WithCheck({105, 102, 10, 100, 70})},
        {u"(10)A\u00E9\u00CA", WithCheck({105, 102, 10, 100, 33})},
        // Codes 31 and 127 are written (set A and set B).
        {u"\x1F", WithCheck({105, 102, 101, 95})},
        {u"A\x7F", WithCheck({105, 102, 100, 33, 95})},
        {u"", WithCheck({105, 102})},
        {u"()", WithCheck({105, 102})},
    };
    for (const auto& c : cases) EXPECT_EQ(Values(c.data), c.values) << Utf16ToUtf8(c.data);
}

TEST(Ean128Values, CheckModesAndSettings) {
    EXPECT_EQ(Values(u"(01)12345678901231", 0), (std::vector<int32_t>{105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 106}));
    EXPECT_EQ(Values(u"(01)12345678901231", 4), Values(u"(01)12345678901231", 0));  // not mandatory here
    EXPECT_EQ(Values(u"(01)12345678901231", 2), Values(u"(01)12345678901231", 1));

    GeneratorEngine engine;
    engine.Code128SetMode = 1;
    engine.ShowCheckSumChar = true;
    Ean128Encoder encoder(engine);
    encoder.Symbology = SymbologyType::EAN128;
    const std::u16string pattern = encoder.Encode(u"(01)12345678901231");
    EXPECT_EQ(pattern.size(), 12u * 11 + 2);
    EXPECT_EQ(pattern.substr(0, 11), u"11010011100");  // Start C whatever the set mode
    EXPECT_EQ(encoder.GetDisplayText(), u"(01)12345678901231");
    EXPECT_EQ(encoder.CheckText, std::u16string(1, char16_t(74)));
}

TEST(Ean128Values, PreparedText) {
    EXPECT_EQ(Ean128Encoder::PrepareText(u"(10)ABC(21)1"), u"10ABC" + std::u16string(1, F) + u"211");
    EXPECT_EQ(Ean128Encoder::PrepareText(u"(01)12345678901231(17)261231"), u"011234567890123117261231");
    // Unknown AIs and data before the first AI are followed by a separator.
    EXPECT_EQ(Ean128Encoder::PrepareText(u"(7)X(10)Y"), u"7X" + std::u16string(1, F) + u"10Y");
    EXPECT_EQ(Ean128Encoder::PrepareText(u"AB(10)Y"), u"AB" + std::u16string(1, F) + u"10Y");
    EXPECT_EQ(Ean128Encoder::PrepareText(u"(10"), u"10");
    EXPECT_EQ(Ean128Encoder::PrepareText(u"1)2"), u"12");
}

// zint's GS1 mode with parentheses: the same symbol where both writers pick
// the same code sets.
std::u16string ZintGs1Modules(const std::string& data) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_GS1_128;
    symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) return u"zint error: " + Utf8ToUtf16(symbol->errtxt);
    std::u16string out;
    for (int col = 0; col < symbol->width; ++col) {
        out.push_back(((symbol->encoded_data[0][col / 8] >> (col % 8)) & 1) ? u'1' : u'0');
    }
    return out;
}

// Inputs where zint makes the same choices (it may start in set B, or write
// an odd digit in set B where this writer uses set A).
const std::vector<std::string>& ZintInputs() {
    static const std::vector<std::string> inputs = {
        "(01)12345678901231",
        "(01)12345678901231(10)ABC123",
        "(01)12345678901231(17)261231(10)LOT42",
        "(00)106141411234567897",
        "(3102)000150(17)261231",
        "(01)09501101530003(3922)1295",
    };
    return inputs;
}

const std::vector<std::string>& MultiElementInputs() {
    static const std::vector<std::string> inputs = [] {
        std::vector<std::string> v = ZintInputs();
        v.insert(v.end(), {"(10)ABC(01)12345678901231", "(21)12345(10)12", "(400)PO-2026/12(7003)2612311200",
                           "(10)123(21)456", "(90)abc def(91)1",
                           "(01)09501101530003(21)A1B2(240)X"});
        return v;
    }();
    return inputs;
}

TEST(Ean128Zint, ModulesEqualZintGs1Mode) {
    for (const auto& d : ZintInputs()) {
        GeneratorEngine engine;
        Ean128Encoder encoder(engine);
        EXPECT_EQ(encoder.Encode(Utf8ToUtf16(d)), ZintGs1Modules(d)) << d;
    }
}

// zxing-cpp reads ]C1 and the element string back; our formatter turns its
// GS separators (FNC1) into the bracketed form.
std::u16string ReadElementString(const std::u16string& pattern, std::string* identifier) {
    const auto picture = testing::RasterizeRows({Utf16ToUtf8(pattern)});
    const auto results = testing::DecodeWithZxing(picture, "Code128");
    if (results.size() != 1) return u"<none>";
    *identifier = results[0].symbologyId;
    std::u16string marked(1, F);
    for (char16_t c : Utf8ToUtf16(results[0].text)) marked.push_back(c == 0x1D ? F : c);
    const auto formatted = recognition::Gs1ElementFormatter::FormatElementString(marked);
    return formatted.IsGs1 ? formatted.Text : u"<not GS1> " + formatted.Text;
}

TEST(Ean128Zxing, ReadsBackAsGs1) {
    for (const auto& d : MultiElementInputs()) {
        GeneratorEngine engine;
        Ean128Encoder encoder(engine);
        std::string identifier;
        EXPECT_EQ(ReadElementString(encoder.Encode(Utf8ToUtf16(d)), &identifier), Utf8ToUtf16(d)) << d;
        EXPECT_EQ(identifier, "]C1") << d;
    }
}

TEST(Ean128Factory, Row) {
    GeneratorEngine engine;
    auto encoder = EncoderFactory::Create(SymbologyType::EAN128, engine);
    EXPECT_NE(dynamic_cast<Ean128Encoder*>(encoder.get()), nullptr);
}

}  // namespace
}  // namespace zelkar::generation
