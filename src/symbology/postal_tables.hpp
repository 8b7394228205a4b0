#pragma once
// The code tables of the postal symbologies, shared by their encoders and
// the postal readers: the POSTNET digits (PLANET exchanges tall and short
// bars), the RM4SCC characters, the Australia Post N and C encodings with
// their format control codes, and the Intelligent Mail tables of
// USPS-B-3200 (bar-to-character map, 5-of-13 and 2-of-13 characters, frame
// check sequence).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkar::symbology {

// Tall bars of the POSTNET digits 0..9 ('1' tall, '0' short), weights 7, 4, 2, 1, 0.
inline constexpr std::array<std::u16string_view, 10> kPostnetBars = {
    u"11000", u"00011", u"00101", u"00110", u"01001", u"01010", u"01100", u"10001", u"10010", u"10100",
};

// The 36 RM4SCC characters and their bars.
struct Rm4sccTable {
    static constexpr std::u16string_view Characters = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Entry i: the four bar values of character i, '0' full bar, '1' ascender,
    // '2' descender, '3' tracker. The ascenders encode the row value
    // i / 6 + 1, the descenders the column value i % 6 + 1 (6 counted as 0).
    static const std::array<std::u16string, 36>& BarValues();
    // The check character of the set characters of a text: row and column
    // sums mod 6 (0 meaning 6) select the character at 6 (row - 1) + column - 1.
    static char16_t CheckCharacter(std::u16string_view text);
};

// Australia Post customer barcodes; bar values '0' full, '1' ascender,
// '2' descender, '3' tracker.
struct AustraliaPostTables {
    // N encoding, indexed by digit.
    static constexpr std::array<std::u16string_view, 10> N = {u"00", u"01", u"02", u"10", u"11",
                                                              u"12", u"20", u"21", u"22", u"30"};
    // C encoding: three bar values for each character of CCharacters, in order.
    static constexpr std::u16string_view CCharacters =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 #";
    static constexpr std::u16string_view C =
        u"000001002010011012020021022100101102110111112120121122200201202210211212220221"
        u"023030031032033103113123130131132133203213223230231232233303313323330331332333"
        u"222300301302310311312320321322"
        u"003013";
    static constexpr std::u16string_view StartStop = u"13";
    static constexpr char16_t Filler = u'3';
    // Format control codes (N-encoded two-digit formats).
    static constexpr std::u16string_view StandardFormat = u"0101";      // 11
    static constexpr std::u16string_view CustomerFormat2 = u"1230";     // 59
    static constexpr std::u16string_view CustomerFormat3 = u"2002";     // 62
    // Reed-Solomon parity over GF(64) (x^6 + x + 1), generator roots alpha^1 .. alpha^4.
    static constexpr int32_t ParitySymbols = 4;
};

// USPS Intelligent Mail (USPS-B-3200).
struct IntelligentMailTables {
    static constexpr int32_t BarCount = 65;
    // The 102-bit value: 13 bytes, most significant first; byte 0 uses its low six bits.
    using Value = std::array<uint32_t, 13>;

    // Bar-to-character table, bars from left to right: the character (0..9
    // for A..J) and bit that give each bar its descender and its ascender.
    static constexpr std::array<uint8_t, 65> DescenderChar = {
        7, 1, 9, 5, 8, 0, 2, 4, 6, 3, 5, 8, 9, 7, 3, 0, 6, 1, 7, 4, 6, 8, 9, 2, 5, 1, 7, 5, 4, 3, 8, 7, 6,
        0, 2, 5, 4, 9, 3, 0, 1, 6, 8, 2, 0, 4, 5, 9, 6, 7, 5, 2, 6, 3, 8, 5, 1, 9, 8, 7, 4, 0, 2, 6, 3,
    };
    static constexpr std::array<uint8_t, 65> DescenderBit = {
        2, 10, 12, 5, 9, 1, 5, 4, 3, 9, 11, 5, 10, 1, 6, 3, 4, 1, 10, 0, 2, 11, 8, 6, 1, 12, 3, 8, 6, 4, 4, 11, 0,
        6, 1, 9, 11, 5, 3, 7, 3, 10, 7, 11, 8, 2, 10, 3, 5, 8, 0, 3, 12, 11, 8, 4, 5, 1, 3, 0, 7, 12, 9, 8, 10,
    };
    static constexpr std::array<uint8_t, 65> AscenderChar = {
        4, 0, 2, 6, 3, 5, 1, 9, 8, 7, 1, 2, 0, 6, 4, 8, 2, 9, 5, 3, 0, 1, 3, 7, 4, 6, 8, 9, 2, 0, 5, 1, 9,
        4, 3, 8, 6, 7, 1, 2, 4, 3, 9, 5, 7, 8, 3, 0, 2, 1, 4, 0, 9, 1, 7, 0, 2, 4, 6, 3, 7, 1, 9, 5, 8,
    };
    static constexpr std::array<uint8_t, 65> AscenderBit = {
        3, 0, 8, 11, 1, 12, 8, 11, 10, 6, 4, 12, 2, 7, 9, 6, 7, 9, 2, 8, 4, 0, 12, 7, 10, 9, 0, 7, 10, 5, 7, 9, 6,
        8, 2, 12, 1, 4, 2, 0, 1, 5, 4, 6, 12, 1, 0, 9, 4, 7, 5, 10, 2, 6, 9, 11, 2, 12, 6, 7, 5, 11, 0, 3, 2,
    };

    // The 13-bit values with n bits set: pairs of mirror images from the
    // bottom up, palindromes from the top down.
    static std::vector<uint32_t> BuildNof13Table(int32_t n, size_t length);
    // The two tables, built once: 1287 values with five bits, 78 with two.
    static const std::vector<uint32_t>& FiveOf13();
    static const std::vector<uint32_t>& TwoOf13();
    // CRC-11 (polynomial 0xF35) over the 102 bits.
    static uint32_t FrameCheckSequence(const Value& value);
};

}  // namespace zelkar::symbology
