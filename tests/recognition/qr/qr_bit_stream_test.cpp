// QR Code and Micro QR bit streams: segment modes, ECI, FNC1, structured
// append, forbidden values, and the data bytes beside the text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recognition/qr/qr_bit_stream_decoder.hpp"

namespace zelkar::recognition {
namespace {

// A reader over a text of '0' and '1' (other characters ignored).
BitStreamReader Bits(const std::string& text) {
    std::vector<uint8_t> bits;
    // Each element of the vector is a single bit, not a packed byte. Spaces in the cases only set
    // the fields apart.
    for (char c : text)
        if (c == '0' || c == '1') bits.push_back(static_cast<uint8_t>(c - '0'));
    return BitStreamReader(bits);
}

// Writes exactly n digits, highest bit first, with leading zeros: Bin(4, 10) is 0000000100. Bits
// above n are dropped, so the width must fit the field.
std::string Bin(int64_t value, int32_t n) {
    std::string s;
    for (int32_t i = n - 1; i >= 0; --i) s.push_back(((value >> i) & 1) ? '1' : '0');
    return s;
}

std::string ByteBits(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += Bin(b, 8);
    return s;
}

// A new decoder runs for each stream. Version 1 has counts of 10 bits for numeric, 9 for
// alphanumeric and 8 for byte and Kanji segments, which the cases spell out.
std::optional<QrStreamText> Qr(const std::string& bits, int32_t version = 1) {
    BitStreamReader reader = Bits(bits);
    return QrBitStreamDecoder(version).Decode(reader);
}

// The version is 1 to 4 for M1 to M4 and sets the width of the mode indicator (0 to 3 bits) as
// well as that of the counts and the terminator.
std::optional<QrStreamText> Micro(const std::string& bits, int32_t version) {
    BitStreamReader reader = Bits(bits);
    return MicroQrBitStreamDecoder(version).Decode(reader);
}

struct StreamCase {
    const char* name;
    std::string bits;
    // An empty string differs from none: it is a stream that decodes well but holds no characters.
    std::optional<std::u16string> text;  // none: the stream yields nothing
};

// An ECI number takes 7, 14 or 21 bits after the prefix 0, 10 or 110, and governs the bytes after
// it: C3 A9 is two characters under ECI 3 but one under ECI 26. Several streams simply stop
// without a terminator and still give their text.
TEST(QrBitStream, SegmentsOfQrCode) {
    // With FNC1 in first position a doubled percent sign stands for itself and a single one for
    // the separator 1D. The case below encodes A%%B%C and so expects A%B, 1D, C after the marker.
    const std::u16string fnc1(1, kQrFnc1Marker);
    // An alphanumeric pair is first * 45 + second in 11 bits, so 44 * 45 + 44 = 2024 is the
    // highest and 2025 rejects the stream. Likewise three digits must stay below 1000 and two
    // below 100. A segment cut short is milder: with five digits announced, 123 is kept although
    // only four of the seven bits for the last two remain.
    const StreamCase cases[] = {
        {"terminator first", "0000", u""},
        {"numeric 123 and 4", "0001 " + Bin(4, 10) + Bin(123, 10) + Bin(4, 4) + "0000", u"1234"},
        {"numeric group 1000", "0001 " + Bin(4, 10) + Bin(1000, 10) + Bin(4, 4), std::nullopt},
        {"numeric pair 100", "0001 " + Bin(2, 10) + Bin(100, 7), std::nullopt},
        {"numeric cut at the end", "0001 " + Bin(5, 10) + Bin(123, 10) + "0101", u"123"},
        {"alphanumeric 2024", "0010 " + Bin(2, 9) + Bin(2024, 11), u"::"},
        {"alphanumeric 2025", "0010 " + Bin(2, 9) + Bin(2025, 11), std::nullopt},
        {"alphanumeric single 45", "0010 " + Bin(1, 9) + Bin(45, 6), std::nullopt},
        {"alphanumeric AC-42", "0010 " + Bin(5, 9) + Bin(10 * 45 + 12, 11) + Bin(41 * 45 + 4, 11) + Bin(2, 6), u"AC-42"},
        {"byte C3 41", "0100 " + Bin(2, 8) + ByteBits({0xC3, 0x41}), u"\u00C3A"},
        {"UTF-8 bytes without an ECI", "0100 " + Bin(2, 8) + ByteBits({0xC3, 0xA9}), u"\u00E9"},
        {"ECI 3 then bytes", "0111 " + Bin(3, 8) + "0100 " + Bin(2, 8) + ByteBits({0xC3, 0xA9}), u"\u00C3\u00A9"},
        {"ECI 26 then bytes", "0111 " + Bin(26, 8) + "0100 " + Bin(2, 8) + ByteBits({0xC3, 0xA9}), u"\u00E9"},
        {"14-bit ECI 0 (code page 437)", "0111 10" + Bin(0, 14) + "0100 " + Bin(1, 8) + ByteBits({0xE9}), u"\u0398"},
        {"24-bit ECI 26", "0111 110" + Bin(26, 21) + "0100 " + Bin(2, 8) + ByteBits({0xC3, 0xA9}), u"\u00E9"},
        {"ECI 31 (GBK)", "0111 " + Bin(31, 8) + "0100 " + Bin(2, 8) + ByteBits({0xBA, 0xBA}), u"\u6C49"},
        {"reserved ECI designator", "0111 111" + Bin(26, 21), std::nullopt},
        {"ECI 14 without a character set", "0111 " + Bin(14, 8) + "0100 " + Bin(1, 8) + ByteBits({'x'}),
         u"[ECI 000014]x[/ECI]"},
        {"ECI 14 then ECI 3", "0111 " + Bin(14, 8) + "0111 " + Bin(3, 8) + "0100 " + Bin(1, 8) + ByteBits({'x'}),
         u"x"},
        {"reserved mode 6", "0100 " + Bin(1, 8) + ByteBits({'A'}) + "0110", std::nullopt},
        {"reserved mode 15", "1111", std::nullopt},
        {"FNC1 first and percent signs", "0101 0010 " + Bin(6, 9) + Bin(10 * 45 + 38, 11) + Bin(38 * 45 + 11, 11) +
                                             Bin(38 * 45 + 12, 11),
         fnc1 + u"A%B\x1D" u"C"},
        {"FNC1 first, percent at the end", "0101 0010 " + Bin(2, 9) + Bin(10 * 45 + 38, 11), fnc1 + u"A\x1D"},
        {"FNC1 second 37", "1001 " + Bin(37, 8) + "0001 " + Bin(1, 10) + Bin(5, 4), u"[37]5"},
        {"FNC1 second 165", "1001 " + Bin(165, 8), u"[A]"},
        {"Kanji", "1000 " + Bin(2, 8) + Bin(0x0D9F, 13) + Bin(0x1AAA, 13), u"\u70B9\u8317"},
        {"Kanji after ECI 26", "0111 " + Bin(26, 8) + "1000 " + Bin(1, 8) + Bin(0x0D9F, 13), u"\u70B9"},
    };
    for (const StreamCase& c : cases) {
        const auto result = Qr(c.bits);
        // Presence is asserted first because the text comparison dereferences both optionals.
        ASSERT_EQ(result.has_value(), c.text.has_value()) << c.name;
        if (result) {
            EXPECT_EQ(result->Text, *c.text) << c.name;
        }
    }
}

TEST(QrBitStream, CountWidthsFollowTheVersion) {
    // Byte count of 16 bits from version 10 on.
    const auto v10 = Qr("0100 " + Bin(1, 16) + ByteBits({'Z'}), 10);
    ASSERT_TRUE(v10);
    // Read with an 8-bit count, the leading zero byte would mean no characters and the zeros after
    // it a terminator, giving an empty text.
    EXPECT_EQ(v10->Text, u"Z");
    // The last version with the short count; 16 bits here would swallow the Z and announce 0x015A
    // = 346 bytes.
    const auto v9 = Qr("0100 " + Bin(1, 8) + ByteBits({'Z'}), 9);
    ASSERT_TRUE(v9);
    EXPECT_EQ(v9->Text, u"Z");
}

TEST(QrBitStream, StructuredAppendHeader) {
    // After mode 0011 come the position 0010, the symbol count less one (0111, so 8) and eight
    // parity bits; an ordinary numeric segment follows.
    BitStreamReader reader = Bits("0011 0010 0111 00010111 0001" + Bin(1, 10) + Bin(7, 4));
    // The decoder is kept in a variable because the header's values are left on it, not in the
    // returned text.
    QrBitStreamDecoder decoder(1);
    const auto result = decoder.Decode(reader);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, u"7");
    EXPECT_EQ(decoder.SequenceIndex, 2);
    EXPECT_EQ(decoder.SymbolCount, 8);
    EXPECT_EQ(decoder.Parity, 0x17);
    QrBitStreamDecoder plain(1);
    BitStreamReader none = Bits("0001" + Bin(1, 10) + Bin(7, 4));
    ASSERT_TRUE(plain.Decode(none));
    // A count of 0 tells a symbol without the header from a member of a sequence.
    EXPECT_EQ(plain.SymbolCount, 0);
}

// Beside the text, the data bytes as read: whatever the ECI, a Kanji as its
// two Shift JIS bytes, FNC1 as none.
TEST(QrBitStream, DataBytesAsRead) {
    const auto latin1 = Qr("0111 " + Bin(3, 8) + "0100 " + Bin(2, 8) + ByteBits({0xC3, 0xA9}));
    ASSERT_TRUE(latin1);
    // ECI 3 changes how the text is formed, but the bytes stay as they were encoded.
    EXPECT_EQ(latin1->Bytes, (std::vector<uint8_t>{0xC3, 0xA9}));
    const auto kanji = Qr("1000 " + Bin(2, 8) + Bin(0x0D9F, 13) + Bin(0x1AAA, 13) + "0001" + Bin(1, 10) + Bin(9, 4));
    ASSERT_TRUE(kanji);
    EXPECT_EQ(kanji->Text, u"\u70B9\u8317" u"9");
    // The 13-bit value splits by 0xC0: 0x0D9F gives 0x12 and 0x1F, and adding 0x8140 to 0x121F
    // makes 0x935F. For 0x1AAA the result 0x236A is past 0x1F00, so 0xC140 is added instead,
    // making 0xE4AA. The digit after them is stored as its character.
    EXPECT_EQ(kanji->Bytes, (std::vector<uint8_t>{0x93, 0x5F, 0xE4, 0xAA, '9'}));
    const auto fnc1 = Qr("0101 0001" + Bin(2, 10) + Bin(1, 7));
    ASSERT_TRUE(fnc1);
    // A pair of digits keeps its leading zero: the value 1 in seven bits is "01".
    EXPECT_EQ(fnc1->Bytes, (std::vector<uint8_t>{'0', '1'}));
}

TEST(QrBitStream, MicroQrStreams) {
    // M1: no mode indicator, 3-bit numeric count, 3-bit terminator.
    const auto m1 = Micro(Bin(5, 3) + Bin(123, 10) + Bin(45, 7) + "000", 1);
    ASSERT_TRUE(m1);
    // Digits go as in the larger symbols: 123 in ten bits, then the remaining pair 45 in seven.
    EXPECT_EQ(m1->Text, u"12345");
    // A terminator first: one handler call, no text.
    EXPECT_FALSE(Micro("00000 00000", 2));
    // M2 alphanumeric (mode 1), 3-bit count.
    const auto m2 = Micro("1 " + Bin(2, 3) + Bin(10 * 45 + 11, 11) + "00000", 2);
    ASSERT_TRUE(m2);
    // A is 10 and B is 11, packed as 10 * 45 + 11 = 461.
    EXPECT_EQ(m2->Text, u"AB");
    // M3 byte (mode 10), 4-bit count: ISO-8859-1, or UTF-8 where the bytes are.
    const auto m3 = Micro("10 " + Bin(2, 4) + ByteBits({0xC3, 0xB2}) + "0000000", 3);
    ASSERT_TRUE(m3);
    EXPECT_EQ(m3->Text, u"\u00F2");
    // The other order starts with B2, which cannot begin a UTF-8 sequence, so both bytes are taken
    // as ISO-8859-1.
    const auto latin1 = Micro("10 " + Bin(2, 4) + ByteBits({0xB2, 0xC3}) + "0000000", 3);
    ASSERT_TRUE(latin1);
    EXPECT_EQ(latin1->Text, u"\u00B2\u00C3");
    // M4 Kanji (mode 011) and a reserved mode (100).
    const auto m4 = Micro("011 " + Bin(1, 4) + Bin(0x0D9F, 13) + "000000000", 4);
    ASSERT_TRUE(m4);
    EXPECT_EQ(m4->Text, u"\u70B9");
    // M4's three mode bits are defined only from 000 to 011. Any other value rejects the whole
    // stream, even with a plausible count and byte behind it.
    EXPECT_FALSE(Micro("100 " + Bin(1, 5) + ByteBits({'A'}), 4));
}

}  // namespace
}  // namespace zelkar::recognition
