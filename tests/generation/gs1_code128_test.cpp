// GS1-128 and the GTIN containers EAN-14, SCC-14 and SSCC-18.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/ean128_encoder.hpp"
#include "generation/linear_gs1_postal/gs1_code128_encoder.hpp"
#include "recognition/core/gs1_element_formatter.hpp"
#include "support/pattern_raster.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

// Kept as a one-character string so that expected texts can be joined with +; ReadElementString
// uses its first character where it needs the single code unit.
const std::u16string F(1, Code128Encoder::kFnc1);

// Gives the reference pattern for text that the GS1 encoder hands on as ordinary Code 128. The
// default set mode equals the one in Gs1Run, so the two can be compared without passing it.
std::u16string PlainCode128(const std::u16string& text, int32_t setMode = 3) {
    GeneratorEngine engine;
    engine.Code128SetMode = setMode;
    Code128Encoder encoder(engine);
    return encoder.Encode(text);
}

template <class Encoder>
struct Gs1Run {
    // Declared before the encoder, so it is constructed first and destroyed last; the encoder is
    // built on this engine.
    GeneratorEngine engine;
    std::unique_ptr<Encoder> encoder;
    std::u16string pattern;
    // Settings go into the engine before the encoder is built, and encoding happens right here.
    // Input that fails therefore throws out of the constructor, which is why EXPECT_THROW can wrap
    // a bare temporary.
    explicit Gs1Run(const std::u16string& data, int32_t checkMode = 1, int32_t setMode = 3, bool showCheck = false) {
        engine.UseChecksum = checkMode;
        engine.Code128SetMode = setMode;
        engine.ShowCheckSumChar = showCheck;
        encoder = std::make_unique<Encoder>(engine);
        pattern = encoder->Encode(data);
    }
};

TEST(Gs1Code128, Code128TextOfElements) {
    struct Case {
        std::u16string elements, code;
    };
    // FNC1 leads each text. A further one stands only between elements, after those whose length a
    // reader cannot know from the AI: 01 and 3102 need none, while 10 does. 422 gets one too,
    // although its data is three digits. The last element is never followed by a separator.
    const std::vector<Case> cases = {
        {u"(01)12345678901231", F + u"0112345678901231"},
        {u"(01)12345678901231(10)ABC", F + u"0112345678901231" + u"10ABC"},
        {u"(10)ABC(01)12345678901231", F + u"10ABC" + F + u"0112345678901231"},
        {u"(01)12345678901231)XYZ", F + u"0112345678901231"},
        {u"01)12345678901231", F + u"0112345678901231"},
        {u"(3102)000150(422)276(10)X", F + u"3102000150" + u"422276" + F + u"10X"},
        {u"(10)A(21)B(90)C", F + u"10A" + F + u"21B" + F + u"90C"},
    };
    for (const auto& c : cases) EXPECT_EQ(Gs1Code128Encoder::BuildCode128Text(c.elements), c.code);
    // Each entry breaks another rule: data too short, no brackets at all, an AI without data, an
    // unassigned AI, 310 without its fourth digit, five digits where 3102 wants six, nothing to
    // parse, and 21 characters where AI 10 allows 20.
    for (const std::u16string bad : {u"(01)123", u"1234567890123456", u"(01)", u"(14)12", u"(310)123456",
                                     u"(3102)12345", u"", u"()", u"(10)123456789012345678901"}) {
        // The text builder itself throws. Turning such input into plain Code 128 is left to
        // Encode, as SymbolsAndFallback shows.
        EXPECT_THROW(Gs1Code128Encoder::BuildCode128Text(bad), BarcodeException) << Utf16ToUtf8(bad);
    }
}

TEST(Gs1Code128, SymbolsAndFallback) {
    Gs1Run<Gs1Code128Encoder> gtin(u"(01)12345678901231");
    // 105 starts set C and 102 is FNC1. The pair 100, 99 switches to set B and straight back to C,
    // and belongs to the expected output although it carries no data. Eight digit pairs follow,
    // from 01 to 31. The check value is the weighted sum 105 + 1 x 102 + 2 x 100 + 3 x 99 + 4 x 1
    // + ... + 11 x 31 = 3259, and 3259 mod 103 = 66. 106 is the stop.
    EXPECT_EQ(gtin.encoder->SymbolValues(F + u"0112345678901231"),
              (std::vector<int32_t>{105, 102, 100, 99, 1, 12, 34, 56, 78, 90, 12, 31, 66, 106}));
    EXPECT_EQ(gtin.pattern, Code128Encoder::ValuesToPattern(gtin.encoder->SymbolValues(F + u"0112345678901231")));
    EXPECT_EQ(gtin.encoder->DisplayText, u"(01)12345678901231");

    // Text after an inner closing bracket is dropped from the bars only.
    Gs1Run<Gs1Code128Encoder> tail(u"(01)12345678901231)XYZ");
    EXPECT_EQ(tail.pattern, gtin.pattern);
    EXPECT_EQ(tail.encoder->DisplayText, u"(01)12345678901231)XYZ");
    EXPECT_EQ(Gs1Run<Gs1Code128Encoder>(u"01)12345678901231").pattern, gtin.pattern);

    // What does not parse or check is plain Code 128 of the text as typed.
    for (const std::u16string bad : {u"(01)123", u"1234567890123456", u"(01)"}) {
        Gs1Run<Gs1Code128Encoder> run(bad);
        EXPECT_EQ(run.pattern, PlainCode128(bad)) << Utf16ToUtf8(bad);
        EXPECT_EQ(run.encoder->DisplayText, bad);
    }
    // The set mode chooses only the start of a fallback symbol.
    EXPECT_EQ(Gs1Run<Gs1Code128Encoder>(u"(01)12345678901231", 1, 0).pattern, gtin.pattern);
    EXPECT_EQ(Gs1Run<Gs1Code128Encoder>(u"(01)123", 1, 0).pattern, PlainCode128(u"(01)123", 0));

    // Check mode 4 is refused whether the text parses as GS1 or would fall back, so the fallback
    // must not swallow this exception.
    EXPECT_THROW(Gs1Run<Gs1Code128Encoder>(u"(01)12345678901231", 4), BarcodeException);
    EXPECT_THROW(Gs1Run<Gs1Code128Encoder>(u"(01)123", 4), BarcodeException);
}

TEST(Gs1Code128, CheckCharacterInTheDisplayTextForGs1Only) {
    Gs1Run<Gs1Code128Encoder> gs1(u"(01)12345678901231", 1, 3, true);
    // Set by hand because the encoder is built directly and not through the factory.
    gs1.encoder->Symbology = SymbologyType::GS1Code128;
    // The symbol check value 66 from the test above is appended as the character with that code,
    // so the text ends in B. EAN-14 under the same setting shows its element text alone.
    EXPECT_EQ(gs1.encoder->GetDisplayText(), u"(01)12345678901231" + std::u16string(1, char16_t(66)));
    Gs1Run<Ean14Encoder> ean14(u"1234567890123", 1, 3, true);
    ean14.encoder->Symbology = SymbologyType::EAN14;
    EXPECT_EQ(ean14.encoder->GetDisplayText(), u"(01)12345678901231");
}

TEST(GtinContainers, ElementTexts) {
    struct Case {
        std::u16string data, element;
    };
    // Short data is filled with zeros on the right up to 13 digits, then the check digit is added:
    // 12345 becomes 1234500000000, whose weighted sum 3 + 2 + 9 + 4 + 15 = 33 gives 7. Non-digits
    // are dropped first, so blanks count as empty input and yield all zeros.
    const std::vector<Case> ean14 = {
        {u"1234567890123", u"(01)12345678901231"},
        {u"1-234 567-890 12-3", u"(01)12345678901231"},
        {u"12345678901239", u"(01)12345678901231"},  // a typed check digit is computed afresh
        {u"12345", u"(01)12345000000007"},
        {u"", u"(01)00000000000000"},
        {u"   ", u"(01)00000000000000"},
    };
    for (const auto& c : ean14) {
        Gs1Run<Ean14Encoder> e(c.data);
        EXPECT_EQ(e.encoder->DisplayText, c.element) << Utf16ToUtf8(c.data);
        // The bars must equal those of the element string typed by hand, so a container differs
        // from GS1-128 only in how it prepares its data.
        EXPECT_EQ(e.pattern, Gs1Run<Gs1Code128Encoder>(c.element).pattern) << Utf16ToUtf8(c.data);
        Gs1Run<Scc14Encoder> s(c.data);
        EXPECT_EQ(s.encoder->DisplayText, c.element);
        EXPECT_EQ(s.pattern, e.pattern);
    }
    // Unlike the 14-digit containers, short data is filled on the left: the 15 digits
    // 614141123456789 gain two zeros, and their weighted sum 140 gives the check digit 0. Twenty
    // digits are taken as AI 00 plus the full number, so the leading 00 is not doubled.
    const std::vector<Case> sscc = {
        {u"10614141123456789", u"(00)106141411234567897"},
        // 18 digits: 17 and a check digit, computed afresh (not left-padded).
        {u"106141411234567890", u"(00)106141411234567897"},
        {u"106141411234567897", u"(00)106141411234567897"},
        {u"00106141411234567897", u"(00)106141411234567897"},
        {u"614141123456789", u"(00)006141411234567890"},
        {u"", u"(00)000000000000000000"},
    };
    for (const auto& c : sscc) {
        Gs1Run<Sscc18Encoder> e(c.data);
        EXPECT_EQ(e.encoder->DisplayText, c.element) << Utf16ToUtf8(c.data);
        EXPECT_EQ(e.pattern, Gs1Run<Gs1Code128Encoder>(c.element).pattern) << Utf16ToUtf8(c.data);
    }
}

TEST(GtinContainers, FailuresAreBarcodeExceptions) {
    // 19 digits that do not begin with 00 form no SSCC element: no plain Code 128.
    EXPECT_THROW(Gs1Run<Sscc18Encoder>(u"1106141411234567897"), BarcodeException);
    EXPECT_THROW(Gs1Run<Sscc18Encoder>(u"1000000000000000000"), BarcodeException);  // AI 10 would take it
    EXPECT_THROW(Gs1Run<Ean14Encoder>(u"1234567890123", 4), BarcodeException);
    EXPECT_THROW(Gs1Run<Sscc18Encoder>(u"123", 4), BarcodeException);

    // Check mode 0: the GTIN check digit stays, the symbol check goes.
    Gs1Run<Ean14Encoder> noCheck(u"1234567890123", 0);
    EXPECT_EQ(noCheck.encoder->DisplayText, u"(01)12345678901231");
    // The pattern holds one character per module here and a Code 128 symbol character is 11
    // modules wide, so the difference is exactly the one check character.
    EXPECT_EQ(noCheck.pattern.size(), Gs1Run<Ean14Encoder>(u"1234567890123").pattern.size() - 11);
}

TEST(GtinContainers, FactoryRowsSetTheDataLength) {
    GeneratorEngine engine;
    struct Row {
        SymbologyType flag;
        int32_t length;
    };
    // 13 is a GTIN-14 without its check digit; 19 is AI 00 plus 17 digits, again without the check
    // digit. The 0 for GS1-128 means that no length is expected, and the check below skips it.
    for (const Row r : {Row{SymbologyType::EAN14, 13}, Row{SymbologyType::SCC14, 13}, Row{SymbologyType::SSCC18, 19},
                        Row{SymbologyType::GS1Code128, 0}}) {
        auto encoder = EncoderFactory::Create(r.flag, engine);
        // The container encoders must be usable as Gs1Code128Encoder too. The assertion stops the
        // test on a null result before the pointer is used.
        ASSERT_NE(dynamic_cast<Gs1Code128Encoder*>(encoder.get()), nullptr);
        if (r.length) {
            EXPECT_EQ(encoder->DataLength, r.length);
        }
    }
    auto sscc = EncoderFactory::Create(SymbologyType::SSCC18, engine);
    // Padding to 19 puts zeros where AI 00 belongs, so short input gets its identifier from the
    // padding itself. That is also why 19 typed digits must already begin with 00.
    EXPECT_EQ(sscc->FilterInput(u"12"), u"0000000000000000012");
    EXPECT_NE(dynamic_cast<Sscc18Encoder*>(sscc.get()), nullptr);
}

// Through the engine and the renderer, as a generate call runs it.
TEST(GtinContainers, ThroughTheRenderer) {
    struct Case {
        SymbologyType flag;
        std::u16string data, display;
    };
    for (const Case& c : {Case{SymbologyType::EAN14, u"1234567890123", u"(01)12345678901231"},
                          Case{SymbologyType::SCC14, u"1234567890123", u"(01)12345678901231"},
                          Case{SymbologyType::SSCC18, u"10614141123456789", u"(00)106141411234567897"},
                          Case{SymbologyType::GS1Code128, u"(01)12345678901231", u"(01)12345678901231"}}) {
        GeneratorEngine engine;
        engine.SymbologyFlag = c.flag;
        engine.SetData(c.data);
        auto encoder = EncoderFactory::Create(c.flag, engine);
        // PrepareText takes no argument: the data has to be in the engine by now, and the results
        // are read from DisplayText and ModulePattern instead of a return value.
        encoder->PrepareText();
        EXPECT_EQ(encoder->DisplayText, c.display);
        EXPECT_EQ(encoder->ModulePattern, Gs1Run<Gs1Code128Encoder>(c.display).pattern);
    }
}

// Draws the pattern, has zxing-cpp read it and formats the result back into bracketed elements.
// Problems come back as marked text, so the caller's comparison fails with a readable value. The
// identifier is written only when exactly one symbol was read.
std::u16string ReadElementString(const std::u16string& pattern, std::string* identifier) {
    const auto picture = testing::RasterizeRows({Utf16ToUtf8(pattern)});
    const auto results = testing::DecodeWithZxing(picture, "Code128");
    if (results.size() != 1) return u"<none>";
    *identifier = results[0].symbologyId;
    // The reader reports the leading FNC1 through the symbology identifier and later ones as 0x1D.
    // The formatter wants FNC1 in both places, so one is put in front and the others are mapped
    // back.
    std::u16string marked = F;
    for (char16_t c : Utf8ToUtf16(results[0].text)) marked.push_back(c == 0x1D ? F[0] : c);
    const auto formatted = recognition::Gs1ElementFormatter::FormatElementString(marked);
    return formatted.IsGs1 ? formatted.Text : u"<not GS1> " + formatted.Text;
}

TEST(Gs1Code128Zxing, ReadsBackElementStrings) {
    const std::vector<std::u16string> inputs = {
        u"(01)12345678901231",
        u"(01)12345678901231(10)ABC123",
        u"(10)ABC(01)12345678901231",
        u"(01)12345678901231(17)261231(10)LOT42(21)S/N 7",
        u"(3102)000150(422)276(10)X",
        u"(00)106141411234567897",
        u"(400)PO-2026/12(7003)2612311200(8006)123456789012310102",
    };
    for (const auto& d : inputs) {
        std::string identifier;
        EXPECT_EQ(ReadElementString(Gs1Run<Gs1Code128Encoder>(d).pattern, &identifier), d) << Utf16ToUtf8(d);
        EXPECT_EQ(identifier, "]C1");
    }
    // Compared with the display text and not with the input, since the encoder adds the AI, the
    // fill zeros and the check digit.
    for (const std::u16string d : {u"1234567890123", u"9501101530003", u"12345"}) {
        Gs1Run<Ean14Encoder> e(d);
        std::string identifier;
        EXPECT_EQ(ReadElementString(e.pattern, &identifier), e.encoder->DisplayText);
        EXPECT_EQ(identifier, "]C1");
    }
}

// Random element strings over the whole AI table: both GS1 writers place
// their separators so that the symbol reads back as the same elements.
TEST(Gs1Code128Zxing, RandomElementStringsReadBack) {
    // A fixed seed with plain modulo draws repeats the same strings on each run, as the standard
    // defines the output of mt19937. Adding or removing draws, or changing the table, changes the
    // strings that follow.
    std::mt19937 rng(20261215);
    const auto table = Gs1AiTable::Entries();
    // Round brackets are left out because they delimit the AIs; inside data they would change how
    // the text is split.
    const std::u16string chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz-./ ";
    for (int n = 0; n < 60; ++n) {
        std::u16string text;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < count; ++k) {
            const Gs1Ai& ai = table[rng() % table.size()];
            std::u16string key(ai.Key);
            if (ai.VariableFourthDigit) key.push_back(static_cast<char16_t>(u'0' + rng() % 4));
            // Caps the data near 12 characters to keep symbols short. With lengths 1 to 20 the
            // span is 12, giving 1 to 12 characters. With a fixed 18 it is 12 - 18 + 1 = -5, which
            // the max below lifts to 1, so the length stays at 18.
            const int32_t span = std::min(ai.MaxLength, 12) - ai.MinLength + 1;
            const int32_t length = ai.MinLength + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(span, 1)));
            text += u"(" + key + u")";
            for (int32_t i = 0; i < length; ++i) {
                text.push_back(ai.IsFixedLength() ? static_cast<char16_t>(u'0' + rng() % 10) : chars[rng() % chars.size()]);
            }
        }
        std::string identifier;
        EXPECT_EQ(ReadElementString(Gs1Run<Gs1Code128Encoder>(text).pattern, &identifier), text) << Utf16ToUtf8(text);
        GeneratorEngine engine;
        Ean128Encoder ean128(engine);
        // The two writers are not compared with each other; each only has to read back as the text
        // typed.
        EXPECT_EQ(ReadElementString(ean128.Encode(text), &identifier), text) << Utf16ToUtf8(text);
    }
}

}  // namespace
}  // namespace zelkar::generation
