// Code 16K: code text, codewords and checks, rows against zint, row height
// and separator lines.
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "generation/linear_gs1_postal/code16k_encoder.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

// Encodes strings through Code16KEncoder and checks the codewords, the check text and the module
// rows, partly against fixed numbers and partly against zint. EncodeSymbol gathers one encoding
// into this struct, so the codeword and row tests work on plain vectors, while the table and
// layout tests call the encoder class directly. Each row is a string of '0' and '1' modules.
struct Symbol {
    std::vector<int32_t> codewords;
    std::vector<std::u16string> rows;
    std::u16string checkText;
};

Symbol EncodeSymbol(const std::u16string& data, int32_t checkMode = 1) {
    GeneratorEngine engine;
    engine.UseChecksum = checkMode;
    Code16KEncoder encoder(engine);
    Symbol s;
    const std::u16string pattern = encoder.Encode(data);
    s.codewords = encoder.Codewords();
    s.checkText = encoder.CheckText;
    size_t start = 0;
    // The pattern holds the rows joined by newlines. The emptiness test matters because an empty
    // pattern would otherwise pass start <= size and yield one empty row instead of none.
    while (start <= pattern.size() && !pattern.empty()) {
        const size_t end = pattern.find(u'\n', start);
        s.rows.push_back(pattern.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return s;
}

std::vector<int32_t> Pads(std::vector<int32_t> v, size_t n) {
    // Codeword 103 fills the unused places before the two checks. The vector is taken by value, so
    // the caller's list stays unchanged.
    v.insert(v.end(), n, 103);
    return v;
}

TEST(Code16KCodewords, DocumentedSequences) {
    struct Case {
        std::u16string data;
        std::vector<int32_t> codewords;  // without the two checks
        size_t rows;
    };
    const std::u16string fnc1(1, Code128Encoder::kFnc1);
    // The first codeword is 7 * (rows - 2) plus the starting code set: 18 digits need three rows
    // and start in set 2, giving 7 * 1 + 2 = 9. Every row carries five codewords, so two rows
    // leave eight places before the checks and three rows leave thirteen. In AB12CD, 99 switches
    // to digit pairs and 100 switches back.
    const std::vector<Case> cases = {
        {u"12345678", {2, 12, 34, 56, 78, 103, 103, 103}, 2},
        {u"ABC", {1, 33, 34, 35, 103, 103, 103, 103}, 2},
        {u"AB12CD", {1, 33, 34, 99, 12, 100, 35, 36}, 2},
        {u"1", Pads({1, 17}, 6), 2},
        {u"\tA", Pads({0, 73, 33}, 5), 2},
        {std::u16string(18, u'7'), Pads({9, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 3), 3},
        {u"A" + fnc1 + u"B", Pads({1, 33, 102, 34}, 4), 2},
        {fnc1 + u"0112", Pads({1, 102, 99, 1, 12}, 3), 2},
        {u"a\x01", Pads({1, 65, 101, 65}, 4), 2},
    };
    for (const auto& c : cases) {
        const Symbol s = EncodeSymbol(c.data);
        ASSERT_EQ(s.codewords.size(), c.codewords.size() + 2) << Utf16ToUtf8(c.data);
        EXPECT_EQ(std::vector<int32_t>(s.codewords.begin(), s.codewords.end() - 2), c.codewords)
            << Utf16ToUtf8(c.data);
        EXPECT_EQ(s.rows.size(), c.rows) << Utf16ToUtf8(c.data);
        // A row is 8 modules of start and bar, five characters of 11 and a stop of 7: 8 + 55 + 7 =
        // 70.
        for (const auto& row : s.rows) EXPECT_EQ(row.size(), 70u) << Utf16ToUtf8(c.data);
    }
    const Symbol digits = EncodeSymbol(u"12345678");
    // The first check weights the codewords 2, 3, 4 and so on, modulo 107: the sum is 3396 and
    // 3396 - 31 * 107 = 79. The second starts at weight 1 and includes the first check: 2905 + 79
    // * 9 = 3616, which leaves 85.
    EXPECT_EQ(digits.codewords[8], 79);
    EXPECT_EQ(digits.codewords[9], 85);
    EXPECT_EQ(digits.checkText, u"79;85");
    const Symbol letters = EncodeSymbol(u"ABC");
    EXPECT_EQ(letters.codewords[8], 78);
    EXPECT_EQ(letters.codewords[9], 51);
}

TEST(Code16KCodewords, RowsChecksAndLimits) {
    // The largest digit string: 77 pairs, the first codeword and two checks make 80 codewords,
    // exactly 16 rows of five. Two more digits would need 81.
    const Symbol full = EncodeSymbol(std::u16string(154, u'5'));
    EXPECT_EQ(full.rows.size(), 16u);
    EXPECT_EQ(full.codewords.size(), 80u);
    EXPECT_EQ(full.codewords[0], 7 * 14 + 2);
    EXPECT_THROW(EncodeSymbol(std::u16string(156, u'5')), BarcodeException);
    // Check characters are written whatever the check mode.
    for (int32_t mode : {0, 3, 4}) EXPECT_EQ(EncodeSymbol(u"12345678", mode).rows, EncodeSymbol(u"12345678").rows);
    // Characters from 128 upward are refused, the internal codes included.
    for (const std::u16string bad : {u"A\u00E9", u"\u00CA", u"\u00CE", u"\u00D1AB", u"\u0080"}) {
        EXPECT_THROW(EncodeSymbol(bad), BarcodeException) << Utf16ToUtf8(bad);
    }
    // Data of only spaces gives an empty pattern rather than an error.
    EXPECT_TRUE(EncodeSymbol(u"  ").rows.empty());

    // Row 1: start P0, the bar, characters 2, 12, 34, 56, 78, stop P0.
    const Symbol digits = EncodeSymbol(u"12345678");
    const auto& chars = Code16KEncoder::Characters();
    std::u16string row1 = u"11100101";
    // The start part ends in a bar and the stop begins with a space, so the six widths of each
    // character must run from a space to a bar; false selects that order.
    for (int32_t v : {2, 12, 34, 56, 78}) row1 += Code16KEncoder::WidthsToModules(chars[size_t(v)].Pattern, false);
    row1 += u"0001101";
    EXPECT_EQ(digits.rows[0], row1);
}

TEST(Code16KTables, RowPatternsAndCharacters) {
    EXPECT_EQ(Code16KEncoder::FindRow(9)->StopWidths, (std::array<int32_t, 4>{1, 1, 3, 2}));
    EXPECT_EQ(Code16KEncoder::FindRow(12)->StopWidths, (std::array<int32_t, 4>{3, 1, 1, 2}));
    EXPECT_EQ(Code16KEncoder::FindRow(13)->StopWidths, (std::array<int32_t, 4>{3, 2, 1, 1}));
    EXPECT_EQ(Code16KEncoder::FindRow(16)->StopWidths, (std::array<int32_t, 4>{1, 4, 1, 1}));
    EXPECT_EQ(Code16KEncoder::FindRow(16)->StartWidths, (std::array<int32_t, 5>{3, 1, 1, 2, 1}));
    // Rows are numbered from 1 to 16, and a number past the end gives a null pointer.
    EXPECT_EQ(Code16KEncoder::FindRow(17), nullptr);
    const auto& chars = Code16KEncoder::Characters();
    ASSERT_EQ(chars.size(), 107u);
    EXPECT_EQ(chars[106].Pattern, (std::array<int32_t, 6>{2, 1, 1, 1, 3, 3}));
    for (const auto& c : chars) {
        // Every character must fill 11 modules, or the fixed row length of 70 would break.
        int32_t sum = 0;
        for (int32_t w : c.Pattern) sum += w;
        EXPECT_EQ(sum, 11) << c.Value;
    }
    EXPECT_EQ(Code16KEncoder::SetsContaining(u'A'), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Code16KEncoder::SetsContaining(u'\t'), (std::vector<int32_t>{0}));
    EXPECT_EQ(Code16KEncoder::SetsContaining(u'a'), (std::vector<int32_t>{1}));
    EXPECT_EQ(Code16KEncoder::SetsContaining(Code16KEncoder::kFnc1), (std::vector<int32_t>{0, 1, 2}));
    // In set 2 a character stands for two digits, so the text must keep its leading zero.
    EXPECT_EQ(Code16KEncoder::FindCharacter(2, u"07")->Value, 7);
    EXPECT_EQ(Code16KEncoder::FindCharacter(1, std::u16string(1, Code16KEncoder::kCodeA))->Value, 101);
    EXPECT_EQ(Code16KEncoder::FindCharacter(0, std::u16string(1, Code16KEncoder::kCodeB))->Value, 100);
}

TEST(Code16KLayout, RowHeightAndSeparatorLines) {
    GeneratorEngine engine;
    engine.SetBarHeight(8);  // millimetres: 0.315 inch
    Code16KEncoder kept(engine);
    kept.ComputeBarHeight();
    EXPECT_EQ(kept.LayoutInfo.BarHeight, 30);
    engine.SetBarHeight(15);
    Code16KEncoder fallback(engine);
    fallback.ComputeBarHeight();
    // In proportion to the first height, 15 mm would give about 56; the expected 33 shows that the
    // requested height is not used here.
    EXPECT_EQ(fallback.LayoutInfo.BarHeight, 33);

    SymbolLayout l;
    l.OriginX = 20;
    l.OriginY = 5;
    l.SymbolSize = {140, 66};
    l.BarHeight = 33;
    l.WideWidth = 6;
    // Two rows need three lines: one above, one between and one below, at 5, 5 + 33 and 5 + 66.
    // The outer lines reach beyond the bars on both sides, while the middle one stays within the
    // symbol's width.
    const auto lines = Code16KEncoder::SeparatorLines(u"1\n1", l, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Y, 5);
    EXPECT_EQ(lines[1].Y, 38);
    EXPECT_EQ(lines[2].Y, 71);
    EXPECT_EQ(lines[1].X0, 21);
    EXPECT_EQ(lines[1].X1, 160);
    EXPECT_EQ(lines[0].X0, 3);
    EXPECT_EQ(lines[0].X1, 163);
    EXPECT_EQ(lines[2].X0, 3);
    // Text above the bars: the lines start below it.
    l.SymbolSize = {140, 90};
    // Two rows of 33 take 66 of the 90 units, so the bars start 24 lower: 5 + 24 = 29.
    EXPECT_EQ(Code16KEncoder::SeparatorLines(u"1\n1", l, 0)[0].Y, 29);
}

std::vector<std::u16string> ZintRows(const std::string& data) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_CODE16K;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol. A real error returns a
    // marker row, which makes the comparison fail visibly.
    if (rc >= ZINT_ERROR) return {u"zint error"};
    std::vector<std::u16string> rows;
    for (int r = 0; r < symbol->rows; ++r) {
        std::u16string row;
        for (int col = 0; col < symbol->width; ++col) {
            // zint packs eight modules to a byte with the leftmost module in the lowest bit.
            row.push_back(((symbol->encoded_data[r][col / 8] >> (col % 8)) & 1) ? u'1' : u'0');
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Code16KZint, RowsEqualZint) {
    for (const std::string d : {"12345678", "ABC", "1234567890123456789012345678901234567890", "Hello World",
                                "abcdefghijklmnopqrstuvwxyz", "ABCD12345678", "12345678ABCD", "Hello 12345678", "123456ab", "A"}) {
        EXPECT_EQ(EncodeSymbol(Utf8ToUtf16(d)).rows, ZintRows(d)) << d;
    }
}

TEST(Code16KFactory, Row) {
    GeneratorEngine engine;
    auto encoder = EncoderFactory::Create(SymbologyType::Code16K, engine);
    EXPECT_NE(dynamic_cast<Code16KEncoder*>(encoder.get()), nullptr);
}

}  // namespace
}  // namespace zelkar::generation
