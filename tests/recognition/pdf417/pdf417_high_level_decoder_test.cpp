// PDF417 codewords to output values, text and Macro PDF417 fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/pdf417/pdf417_high_level_decoder.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// The five base-900 codewords of six bytes.
std::vector<int32_t> SixBytes(const std::vector<int32_t>& bytes) {
    int64_t v = 0;
    for (int32_t b : bytes) v = v * 256 + b;
    std::vector<int32_t> cw(5);
    for (int i = 4; i >= 0; --i, v /= 900) cw[static_cast<size_t>(i)] = static_cast<int32_t>(v % 900);
    return cw;
}

// Numeric compaction codewords of up to 44 digits (a leading 1, base 900).
std::vector<int32_t> NumericGroup(const std::string& digits) {
    std::vector<int32_t> value = {1};  // decimal digits, most significant first
    for (char c : digits) value.push_back(c - '0');
    std::vector<int32_t> cw;
    while (!(value.size() == 1 && value[0] == 0)) {
        std::vector<int32_t> quotient;
        int32_t rem = 0;
        for (int32_t d : value) {
            rem = rem * 10 + d;
            if (!quotient.empty() || rem / 900) quotient.push_back(rem / 900);
            rem %= 900;
        }
        cw.insert(cw.begin(), rem);
        value = quotient.empty() ? std::vector<int32_t>{0} : quotient;
    }
    return cw;
}

// A symbol of data codewords with the length descriptor in front.
std::vector<int32_t> Symbol(std::vector<int32_t> data) {
    data.insert(data.begin(), static_cast<int32_t>(data.size()) + 1);
    return data;
}

std::optional<std::u16string> Decode(const std::vector<int32_t>& codewords, Pdf417HighLevelDecoder* out = nullptr) {
    Pdf417HighLevelDecoder local;
    Pdf417HighLevelDecoder& decoder = out ? *out : local;
    decoder.Decode(codewords, 0, codewords.at(0));
    return decoder.Text();
}

std::u16string Values(std::initializer_list<int32_t> v) {
    std::u16string s;
    for (int32_t x : v) s.push_back(static_cast<char16_t>(x));
    return s;
}

TEST(Pdf417HighLevelDecoder, TextCompactionSubModes) {
    struct Case {
        std::vector<int32_t> codewords;
        std::u16string text;
    };
    const Case cases[] = {
        {{5, 1, 2, 3, 4}, u"ABACADAE"},
        {{1, 1, 2}, u""},  // the descriptor covers only itself
        // 'A', latch Lower; shift Alpha 'A'; "ab".
        {Symbol({27, 27 * 30 + 0, 1}), u"AAab"},
        // Latch Mixed, '1', latch Punctuation, ';', latch Alpha 'B'.
        {Symbol({28 * 30 + 1, 25 * 30 + 0, 29 * 30 + 1}), u"1;B"},
        // A final pad shift outputs nothing.
        {Symbol({1 * 30 + 29}), u"B"},
        // Text restarts in Alpha after a mode codeword.
        {Symbol({27, 900, 0}), u"AAA"},
        // Byte shift inside text: one value, then the latched sub-mode goes on.
        {Symbol({27, 913, 65, 1}), u"AAab"},
        // A pending pad shift ends at the shifted byte.
        {Symbol({0 * 30 + 29, 913, 200, 1}), Values({'A', 200, 'A', 'B'})},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.codewords), c.text) << c.codewords.size();
}

TEST(Pdf417HighLevelDecoder, ByteShiftNeedsAShiftNotADescriptorOf913) {
    // A length descriptor of 913 is no byte shift of the first data codeword.
    std::vector<int32_t> cw(913, 900);
    cw[0] = 913;
    cw[1] = 1;
    cw[2] = 2;
    EXPECT_EQ(Decode(cw), u"ABAC");
    // A shift followed by a mode codeword is no symbol.
    EXPECT_THROW(Decode(Symbol({913, 900})), FormatException);
    // 913 outside text shifts one byte, then text follows.
    EXPECT_EQ(Decode(Symbol({902, 113, 913, 66, 1})), Values({'1', '3', 66, 'A', 'B'}));
}

TEST(Pdf417HighLevelDecoder, ByteCompaction) {
    const auto group = SixBytes({'A', 'B', 'C', 'D', 'E', 'F'});
    const auto zeros = SixBytes({0, 0, 0, 0, 0, 0});
    auto with = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        std::vector<int32_t> codewords;
        std::u16string text;
    };
    const Case cases[] = {
        // Five small codewords at the end after 901: single bytes.
        {Symbol({901, 65, 66, 67, 68, 69}), u"ABCDE"},
        {Symbol({901, 65, 66, 67, 68, 69, 900, 1}), u"ABCDEAB"},
        // A group of six bytes, then leftovers one each.
        {Symbol(with(with({901}, group), {71, 72})), u"ABCDEFGH"},
        // After 924 every group of five is six bytes, small codewords or not,
        // also where 924 is not the first data codeword.
        {Symbol(with({924}, zeros)), std::u16string(6, u'\0')},
        {Symbol(with({1, 924}, zeros)), u"AB" + std::u16string(6, u'\0')},
        {Symbol(with({1, 901}, zeros)), u"AB" + std::u16string(5, u'\0')},
        // 924 is remembered when an ECI restarts the segment.
        {Symbol(with(with(with({924}, group), {927, 3}), zeros)), u"ABCDEF" + std::u16string(6, u'\0')},
        // The end of the array inside a group flushes one value per codeword.
        {{20, 901, 65, 66}, u"AB"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.codewords), c.text) << c.codewords.size();
}

TEST(Pdf417HighLevelDecoder, NumericCompaction) {
    EXPECT_EQ(Decode(Symbol({902, 100})), u"00");
    EXPECT_EQ(Decode(Symbol({902, 10})), u"0");
    EXPECT_EQ(Decode(Symbol({902, 5})), u"");
    const std::string digits44 = "12345678901234567890123456789012345678901234";
    auto cw = NumericGroup(digits44);
    ASSERT_EQ(cw.size(), 15u);
    auto one = NumericGroup("7");
    std::vector<int32_t> data = {902};
    data.insert(data.end(), cw.begin(), cw.end());
    data.insert(data.end(), one.begin(), one.end());
    std::u16string expected(digits44.begin(), digits44.end());
    expected += u"7";
    EXPECT_EQ(Decode(Symbol(data)), expected);
}

TEST(Pdf417HighLevelDecoder, MacroFields) {
    Pdf417HighLevelDecoder d;
    EXPECT_EQ(Decode(Symbol({1, 928, 111, 100, 17, 53, 923, 1, 111, 103, 922, 900}), &d), u"AB");
    EXPECT_EQ(d.SegmentIndex(), 0);
    EXPECT_EQ(d.FileId(), 1753);
    EXPECT_EQ(d.SegmentCount(), 3);

    // A file identifier with 899 splits; an optional file name is skipped.
    Pdf417HighLevelDecoder e;
    EXPECT_EQ(Decode(Symbol({1, 928, 111, 112, 1, 899, 100, 923, 0, 1, 2, 3, 922, 900}), &e), u"AB");
    EXPECT_EQ(e.SegmentIndex(), 12);
    EXPECT_EQ(e.FileId(), 1999);
    EXPECT_EQ(e.SegmentCount(), -1);

    // A file identifier beyond the int32 range leaves the field at none.
    Pdf417HighLevelDecoder f;
    EXPECT_EQ(Decode(Symbol({1, 928, 111, 100, 123, 456, 789, 12, 922}), &f), u"AB");
    EXPECT_EQ(f.FileId(), -1);
    EXPECT_EQ(f.SegmentIndex(), 0);

    // No macro block: every field none.
    Pdf417HighLevelDecoder g;
    Decode(Symbol({1}), &g);
    EXPECT_EQ(g.SegmentIndex(), -1);
    EXPECT_EQ(g.FileId(), -1);
    EXPECT_EQ(g.SegmentCount(), -1);

    // Cut short: the block reads beyond the codewords.
    EXPECT_THROW(Decode({3, 1, 928}), IndexOutOfRangeException);
    // A segment without the terminator: the optional field ends with the
    // data, not in the check codewords after them.
    Pdf417HighLevelDecoder h;
    auto open = Symbol({1, 928, 111, 101, 123, 923, 1, 111, 103});
    open.insert(open.end(), {215, 874, 168, 900, 434});
    EXPECT_EQ(Decode(open, &h), u"AB");
    EXPECT_EQ(h.SegmentIndex(), 1);
    EXPECT_EQ(h.FileId(), 123);
    EXPECT_EQ(h.SegmentCount(), 3);
    // Reader initialisation is accepted and ignored.
    EXPECT_EQ(Decode(Symbol({921, 1})), u"AB");
}

TEST(Pdf417HighLevelDecoder, ExtendedChannelInterpretations) {
    // ECI 26: the bytes after it are UTF-8; text keeps its sub-mode.
    const std::vector<int32_t> utf8 = Symbol({27, 927, 26, 0 * 30 + 1, 901, 0xC3, 0xA9});
    EXPECT_EQ(Decode(utf8), u"Aab\u00e9");
    // Without an ECI, bytes are ISO-8859-1 unless they are UTF-8 beyond ASCII.
    EXPECT_EQ(Decode(Symbol({901, 0xC3, 0x41})), u"\u00c3A");
    EXPECT_EQ(Decode(Symbol({901, 0xC3, 0xA9})), u"\u00e9");
    // ECI 7 (ISO 8859-5) from a byte segment on; the segment restarts.
    EXPECT_EQ(Decode(Symbol({901, 65, 927, 7, 0xB0})), u"A\u0410");
    // Bytes held in a group before an ECI keep the character set before it.
    EXPECT_EQ(Decode(Symbol({927, 7, 901, 0xB0, 927, 3, 0xB0})), u"\u0410\u00b0");
    // ECI 2 is code page 437; ECI 12 is ISO 8859-10.
    EXPECT_EQ(Decode(Symbol({927, 2, 901, 0x82, 0x9C})), u"\u00e9\u00a3");
    EXPECT_EQ(Decode(Symbol({927, 12, 901, 0xA2})), u"\u0112");
    // General-purpose and user-defined ECIs take their arguments; they have
    // no character set, so data after them give no text.
    EXPECT_EQ(Decode(Symbol({1, 926, 5, 6, 925, 3})), u"AB");
    EXPECT_EQ(Decode(Symbol({926, 5, 6, 925, 3, 1})), std::nullopt);
    // A single byte codeword above 255 is no byte.
    EXPECT_EQ(Decode(Symbol({1, 913, 300})), std::nullopt);
    EXPECT_EQ(Decode(Symbol({901, 65, 256})), std::nullopt);
    // An ECI without its argument.
    EXPECT_THROW(Decode({2, 927}), IndexOutOfRangeException);
}

}  // namespace
}  // namespace zelkar::recognition
