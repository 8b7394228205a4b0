// Swiss Post parcel and item numbers and the Australia Post eParcel layout.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/parcel_encoders.hpp"
#include "support/pattern_raster.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

// Built with the engine's default settings, like the encoders under test, so the patterns can be
// compared directly.
std::u16string PlainCode128(const std::u16string& text) {
    GeneratorEngine engine;
    Code128Encoder encoder(engine);
    return encoder.Encode(text);
}

// Requires exactly one symbol, so a pattern that reads as several fails as plainly as one that
// does not read.
std::string ReadCode128(const std::u16string& pattern) {
    const auto results = testing::DecodeWithZxing(testing::RasterizeRows({Utf16ToUtf8(pattern)}), "Code128");
    return results.size() == 1 ? results[0].text : "<none>";
}

TEST(SwissPostParcel, FormsCodesAndDisplay) {
    struct Case {
        std::u16string data, code, display;
        SwissPostParcelEncoder::Form form;
    };
    using E = SwissPostParcelEncoder;
    // The digits and letters left after filtering decide the form: eight or nine digits make an
    // item number, four a fixed code, and the longer numbers a parcel number. A typed S10 check
    // digit is not trusted but computed: 12345678 with the weights 8 6 4 2 3 5 9 7 sums to 204,
    // 204 mod 11 = 6, and 11 - 6 = 5.
    const std::vector<Case> cases = {
        {u"981234567890123456", u"981234567890123456", u"98.12.345678.90123456", E::kParcelNumber},
        {u"98 12 345678 90123456", u"981234567890123456", u"98.12.345678.90123456", E::kParcelNumber},
        // Without the prefix: the prefix in front, only the padding zeros lost.
        {u"1234567890123456", u"981234567890123456", u"98.12.345678.90123456", E::kParcelNumber},
        {u"no digits", u"980000000000000000", u"98.00.000000.00000000", E::kParcelNumber},
        {u"12345678", u"RR123456785CH", u"RR 123 456 785 CH", E::kItemNumber},
        {u"123456789", u"RR123456785CH", u"RR 123 456 785 CH", E::kItemNumber},  // the ninth digit goes
        {u"RA47312482CH", u"RA473124829CH", u"RA 473 124 829 CH", E::kItemNumber},
        {u"rr r b47312482", u"RB473124829CH", u"RB 473 124 829 CH", E::kItemNumber},
        // The suffix in another case is not removed: its first letter is taken.
        {u"ch12345678", u"RC123456785CH", u"RC 123 456 785 CH", E::kItemNumber},
        {u"0003", u"0003", u"0003", E::kFixedCode},
        {u"00-07", u"0007", u"0007", E::kFixedCode},
    };
    for (const auto& c : cases) {
        GeneratorEngine engine;
        SwissPostParcelEncoder encoder(engine);
        EXPECT_EQ(encoder.ClassifyForm(c.data), c.form) << Utf16ToUtf8(c.data);
        const std::u16string pattern = encoder.Encode(c.data);
        EXPECT_EQ(encoder.DisplayText, c.display) << Utf16ToUtf8(c.data);
        // Dots and blanks belong to the display text only; the bars carry the bare code.
        EXPECT_EQ(pattern, PlainCode128(c.code)) << Utf16ToUtf8(c.data);
        EXPECT_EQ(ReadCode128(pattern), Utf16ToUtf8(c.code));
    }
    EXPECT_EQ(SwissPostParcelEncoder::S10CheckDigit(u"47312482"), u'9');
    EXPECT_EQ(SwissPostParcelEncoder::S10CheckDigit(u"00000000"), u'5');  // 11 becomes 5
    // The last weight is 7, so a single 1 there gives 11 - 7 = 4.
    EXPECT_EQ(SwissPostParcelEncoder::S10CheckDigit(u"00000001"), u'4');
    EXPECT_EQ(SwissPostParcelEncoder::S10CheckDigit(u"00004000"), u'0');  // 10 becomes 0

    GeneratorEngine engine;
    engine.UseChecksum = 4;
    SwissPostParcelEncoder mandatory(engine);
    mandatory.Symbology = SymbologyType::SwissPostParcel;
    // Check mode 4 is refused for this symbology, although the same text encodes in the table
    // above.
    EXPECT_THROW(mandatory.Encode(u"12345678"), BarcodeException);
}

// Split by field, in order, at offsets 0, 3, 6, 8, 11, 18, 20, 22, 23, 24 and 25. The tests below
// replace characters by these offsets, so a change in a field's length shifts all that follow.
const std::u16string kValid = u"019" u"123" u"45" u"AB1" u"1234567" u"12" u"34" u"5" u"6" u"9" u"1234";

TEST(AustralianPosteParcel, ValidTextEncodesUnchanged) {
    ASSERT_EQ(kValid.size(), 29u);
    // The three characters at offset 8 may be letters, digits or a mix of both.
    for (const std::u16string middle : {u"AB1", u"123", u"XYZ"}) {
        std::u16string text = kValid;
        text.replace(8, 3, middle);
        GeneratorEngine engine;
        AustralianPosteParcelEncoder encoder(engine);
        const std::u16string pattern = encoder.Encode(text);
        EXPECT_EQ(pattern, PlainCode128(text));
        // The display takes offsets 8 to 23, from the mixed field up to just before the 9. For
        // kValid that is AB11234567123456.
        EXPECT_EQ(encoder.DisplayText, u"AP Article Id: " + text.substr(8, 16));
        EXPECT_EQ(ReadCode128(pattern), Utf16ToUtf8(text));
    }
}

TEST(AustralianPosteParcel, EachRuleFailsWithItsOwnMessage) {
    // Overwrites as many characters as it is given, so the length stays 29 and the failure comes
    // from the changed field and not from the length rule.
    auto with = [](size_t at, std::u16string_view s) {
        std::u16string t = kValid;
        t.replace(at, s.size(), s);
        return t;
    };
    // Fourteen texts: two of wrong length, then one changed field each, except that offsets 8 and
    // 10 hit the same field. That leaves twelve distinct messages for the set.
    const std::vector<std::u16string> bad = {
        kValid.substr(0, 28), kValid + u"1", with(0, u"018"), with(3, u"A"), with(6, u"B"), with(8, u"a"),
        with(10, u"-"), with(11, u"X"), with(18, u"X"), with(20, u"X"), with(22, u"X"), with(23, u"X"),
        with(24, u"8"), with(25, u"X"),
    };
    std::set<std::string> messages;
    for (const auto& t : bad) {
        try {
            AustralianPosteParcelEncoder::Validate(t);
            // Reached only if Validate accepted the text; it records the failure and lets the loop
            // go on to the other entries.
            ADD_FAILURE() << Utf16ToUtf8(t);
        } catch (const InvalidCodeException& e) {
            messages.insert(e.what());
        }
    }
    EXPECT_EQ(messages.size(), bad.size() - 2);  // the two length failures and the two 9-11 failures share theirs
    GeneratorEngine engine;
    AustralianPosteParcelEncoder encoder(engine);
    // Encode has to run the same validation. The leading blank keeps the length at 29, so this
    // also shows that blanks are not stripped first.
    EXPECT_THROW(encoder.Encode(u" " + kValid.substr(1)), InvalidCodeException);
}

TEST(ParcelFactory, Rows) {
    GeneratorEngine engine;
    auto swiss = EncoderFactory::Create(SymbologyType::SwissPostParcel, engine);
    // Borrowed from the shared pointer above, which must outlive it.
    auto* s = dynamic_cast<SwissPostParcelEncoder*>(swiss.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FixedCodes[0], u"0001");
    // The temporary encoder lives until the end of this statement, so its raw pointer may be
    // compared with null but not kept.
    EXPECT_NE(dynamic_cast<AustralianPosteParcelEncoder*>(
                  EncoderFactory::Create(SymbologyType::AustralianPosteParcel, engine).get()),
              nullptr);
}

}  // namespace
}  // namespace zelkar::generation
