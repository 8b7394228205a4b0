// DataBar Expanded data: the encoder's bit streams of every encodation method
// read back to their element strings, and hand-made streams for the values
// at the edges of the compressed fields, the general-purpose modes and the
// refused ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"
#include "recognition/databar/databar_decoders.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::databar {
namespace {

std::u16string EncoderBits(const std::u16string& data) {
    generation::GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::DatabarExpanded;
    generation::RssExpandedEncoder encoder(engine);
    return encoder.BuildBitStream(data);
}

std::u16string Binary(int32_t value, int32_t bits) {
    std::u16string out;
    for (int32_t b = bits - 1; b >= 0; --b) out.push_back((value >> b) & 1 ? u'1' : u'0');
    return out;
}

// A stream of a method with a length field: zeros up to whole symbol
// characters (36 bits at least), then the length field set.
std::u16string Finished(std::u16string bits, size_t lengthField) {
    while (bits.size() < 36 || bits.size() % 12 != 0) bits.push_back(u'0');
    const size_t characters = bits.size() / 12 + 1;
    bits[lengthField] = characters % 2 == 1 ? u'1' : u'0';
    bits[lengthField + 1] = characters > 14 ? u'1' : u'0';
    return bits;
}

// Method 00: the general-purpose bits after the header and length field.
std::u16string GeneralPurpose(const std::u16string& field) {
    return Finished(
        u"0"
        u"00"
        u"00" +
            field,
        3);
}

// Methods 0100/0101 and 0111x carry the GTIN 9 8898765 43210 (6).
const std::u16string kGtin40 = Binary(889, 10) + Binary(876, 10) + Binary(543, 10) + Binary(210, 10);

TEST(DataBarExpandedData, EncoderStreamsReadBack) {
    const std::vector<std::u16string> strings = {
        u"(01)98898765432106",
        u"(01)98898765432106(3103)001750",
        u"(01)98898765432106(3202)009999",
        u"(01)98898765432106(3203)022767",
        u"(01)98898765432106(3103)040000",
        u"(01)98898765432106(3202)012345",
        u"(01)98898765432106(3102)001750(11)100312",
        u"(01)98898765432106(3202)001750(11)100312",
        u"(01)98898765432106(3102)001750(13)100312",
        u"(01)98898765432106(3202)001750(13)100312",
        u"(01)98898765432106(3102)001750(15)100312",
        u"(01)98898765432106(3202)001750(15)100312",
        u"(01)98898765432106(3102)001750(17)100312",
        u"(01)98898765432106(3202)001750(17)100312",
        u"(01)98898765432106(3922)1295",
        u"(01)98898765432106(3920)1295(10)ABC",
        u"(01)98898765432106(3932)9781295",
        u"(01)00012345678905(10)ABC123",
        u"(01)98898765432106(10)ABC12(21)XY",
        u"(01)98898765432106(10)12",
        u"(10)123(21)4567(30)12",
        u"(10)12(91)1",
        u"(21)abc%def!",
        u"(10)AB/de,1-34.5678(400)P-12(21)X",
        u"(90)1234567890123456789012345678(91)ABCDEFGHIJKL",
        u"(8004)1234567890ABC(10)1",
        u"(01)98898765432106(17)991231(10)1A2B3C",
        u"(11)991231",
    };
    for (const auto& s : strings) EXPECT_EQ(DataBarExpandedDecoder::DecodeData(EncoderBits(s)), s) << Utf16ToUtf8(s);
    // Odd digit counts end with a lone digit in four bits or paired with FNC1.
    std::u16string digits;
    for (char16_t d = u'1'; digits.size() < 16; d = d == u'9' ? u'0' : d + 1) {
        digits.push_back(d);
        const std::u16string s = u"(10)" + digits;
        EXPECT_EQ(DataBarExpandedDecoder::DecodeData(EncoderBits(s)), s) << Utf16ToUtf8(s);
    }
}

TEST(DataBarExpandedData, CompressedFields) {
    auto weight = [](int32_t w) {
        return DataBarExpandedDecoder::DecodeData(
            u"0"
            u"0101" +
            kGtin40 + Binary(w, 15));
    };
    EXPECT_EQ(weight(9999), u"(01)98898765432106(3202)009999");
    EXPECT_EQ(weight(10000), u"(01)98898765432106(3203)000000");
    EXPECT_EQ(weight(10001), u"(01)98898765432106(3203)000001");
    auto dated = [](int32_t date) {
        return DataBarExpandedDecoder::DecodeData(
            u"0"
            u"0111100" +
            kGtin40 + Binary(201750, 20) + Binary(date, 16));
    };
    EXPECT_EQ(dated(38400), u"(01)98898765432106(3102)001750");
    EXPECT_EQ(dated(12345), u"(01)98898765432106(3102)001750(15)320225");
    EXPECT_THROW(dated(38401), ScanException);
    // A GTIN group above 999, a weight above 999999, a fixed method with bits left over.
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(u"0"
                                                    u"0100" +
                                                    Binary(1000, 10) + kGtin40.substr(10) + Binary(5, 15)),
                 ScanException);
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(u"0"
                                                    u"0111000" +
                                                    kGtin40 + Binary(1000000, 20) + Binary(0, 16)),
                 ScanException);
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(u"0"
                                                    u"0100" +
                                                    kGtin40 + Binary(5, 15) + u"000000000000"),
                 ScanException);
}

TEST(DataBarExpandedData, GeneralPurposeField) {
    // (10)12 FNC1 9 10: the value 127 is FNC1 then 9; a separating FNC1 brackets the next element.
    const std::u16string ten12 = Binary(19, 7) + Binary(21, 7);  // "10", "12"
    EXPECT_EQ(DataBarExpandedDecoder::DecodeData(GeneralPurpose(ten12 + Binary(127, 7) + Binary(19, 7))),
              u"(10)12(91)0");
    // Four bits left in numeric mode: a final digit (value + 1); 1 to 3 bits: padding.
    EXPECT_EQ(DataBarExpandedDecoder::DecodeElements(u"0"
                                                     u"00"
                                                     u"00" +
                                                     ten12 + Binary(4, 4)),
              u"10123");
    EXPECT_EQ(DataBarExpandedDecoder::DecodeElements(u"0"
                                                     u"00"
                                                     u"00" +
                                                     ten12 + u"000"),
              u"1012");
    EXPECT_THROW(DataBarExpandedDecoder::DecodeElements(u"0"
                                                        u"00"
                                                        u"00" +
                                                        ten12 + Binary(11, 4)),
                 ScanException);
    // Alphanumeric: A, '-', then value 63 is no character.
    const std::u16string alpha = ten12 + u"0000" + Binary(32, 6) + Binary(60, 6);
    EXPECT_EQ(DataBarExpandedDecoder::DecodeData(GeneralPurpose(alpha)), u"(10)12A-");
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(GeneralPurpose(alpha + Binary(63, 6))), ScanException);
    // ISO/IEC 646: a, '!', then 253 is no character.
    const std::u16string iso = alpha + u"00100" + Binary(90, 7) + Binary(232, 8);
    EXPECT_EQ(DataBarExpandedDecoder::DecodeData(GeneralPurpose(iso)), u"(10)12A-a!");
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(GeneralPurpose(iso + Binary(253, 8))), ScanException);
    // Data that is no element string of known AIs: (23) is unknown, (10) holds at most 20 characters.
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(GeneralPurpose(Binary(2 * 11 + 3 + 8, 7) + Binary(19, 7))),
                 ScanException);
    std::u16string tooLong = Binary(19, 7);
    for (int i = 0; i < 11; ++i) tooLong += Binary(19, 7);  // "10" and 22 digits
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(GeneralPurpose(tooLong)), ScanException);
}

TEST(DataBarExpandedData, MethodsAndLengthField) {
    // Method 1 goes on with the general-purpose field at once, no second header.
    const std::u16string method1 =
        u"0"
        u"1"
        u"00" +
        Binary(9, 4) + kGtin40 + Binary(19, 7) + Binary(21, 7);
    EXPECT_EQ(DataBarExpandedDecoder::DecodeData(Finished(method1, 2)), u"(01)98898765432106(10)12");
    // A length field that does not fit the symbol's characters refuses it.
    std::u16string bits = EncoderBits(u"(01)98898765432106(10)12");
    bits[2] = bits[2] == u'1' ? u'0' : u'1';
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(bits), ScanException);
    // Shorter than the method's fields.
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(u"0"
                                                    u"0100" +
                                                    kGtin40),
                 ScanException);
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(u"0011"), ScanException);
    EXPECT_THROW(DataBarExpandedDecoder::DecodeData(u""), ScanException);
}

// Encoders that keep the alphanumeric mode after FNC1 write the numeric latch
// before the next AI: such symbols read too.
TEST(DataBarExpandedData, Fnc1KeepingTheMode) {
    const std::u16string kept = Binary(19, 7) + u"0000" + Binary(32, 6) + u"01111" + u"000" + Binary(31, 7) +
                                Binary(21, 7);  // 10 A FNC1 (latch) 21 12
    EXPECT_EQ(DataBarExpandedDecoder::DecodeData(GeneralPurpose(kept)), u"(10)A(21)12");
    // The standard's reading: after FNC1 the numeric mode, no latch needed.
    const std::u16string standard = Binary(19, 7) + u"0000" + Binary(32, 6) + u"01111" + Binary(31, 7) + Binary(21, 7);
    EXPECT_EQ(DataBarExpandedDecoder::DecodeData(GeneralPurpose(standard)), u"(10)A(21)12");
}

}  // namespace
}  // namespace zelkar::recognition::databar
