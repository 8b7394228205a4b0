#include <gtest/gtest.h>
#include <zint.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "recognition/core/large_integer.hpp"
#include "recognition/pdf417/micro_pdf417_decoder.hpp"
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"
#include "recognition/pdf417/pdf417_symbol_tables.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

std::vector<int32_t> LayoutFor(int32_t columns) {
    switch (columns) {
        case 1: return {0, 1, 0};
        case 2: return {0, 1, 1, 0};
        case 3: return {0, 1, 0, 1, 1, 0};
        default: return {0, 1, 1, 0, 1, 1, 0};
    }
}

// A MicroPDF417 symbol made by zint: its module grid without the stop bar.
struct ZintSymbol {
    int32_t columns = 0;
    std::vector<std::string> rows;

    BitGrid Grid(int32_t extraColumns = 0) const {
        const auto width = static_cast<int32_t>(rows.front().size()) - 1;
        BitGrid grid(width + extraColumns, static_cast<int32_t>(rows.size()));
        for (size_t y = 0; y < rows.size(); ++y)
            for (int32_t x = 0; x < width; ++x) grid.Set(x, static_cast<int32_t>(y), rows[y][static_cast<size_t>(x)] == '1');
        return grid;
    }
    MicroPdf417Candidate Candidate() const { return MicroPdf417Candidate(0, 0, 100, 100, LayoutFor(columns)); }
    int32_t RowCount() const { return static_cast<int32_t>(rows.size()); }
};

ZintSymbol MakeSymbol(const std::string& bytes, int columns) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_MICROPDF417;
    s->option_2 = columns;
    s->input_mode = DATA_MODE;
    ZintSymbol symbol;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) <
        ZINT_ERROR) {
        switch (s->width) {
            case 38: symbol.columns = 1; break;
            case 55: symbol.columns = 2; break;
            case 82: symbol.columns = 3; break;
            case 99: symbol.columns = 4; break;
            default: break;
        }
        for (int y = 0; y < s->rows; ++y) {
            std::string r;
            for (int x = 0; x < s->width; ++x) r.push_back(((s->encoded_data[y][x >> 3] >> (x & 7)) & 1) ? '1' : '0');
            symbol.rows.push_back(r);
        }
    }
    ZBarcode_Delete(s);
    return symbol;
}

std::u16string Bytes16(const std::string& bytes) {
    std::u16string out;
    for (unsigned char c : bytes) out.push_back(c);
    return out;
}

// Base-900 digits of a decimal value, most significant first.
std::vector<int32_t> Base900(const LargeInteger& value) {
    std::vector<int32_t> digits;
    LargeInteger v = value;
    const LargeInteger nine = LargeInteger::FromInt32(900);
    while (v.Sign() != 0) {
        LargeInteger r = LargeInteger::Zero();
        v = LargeInteger::DivRem(v, nine, r);
        digits.insert(digits.begin(), r.ToInt32());
    }
    return digits;
}

// Five codewords carrying six bytes.
std::vector<int32_t> SixBytes(const std::vector<int32_t>& bytes) {
    LargeInteger v = LargeInteger::Zero();
    for (int32_t b : bytes) v = LargeInteger::Add(LargeInteger::Multiply(v, LargeInteger::FromInt32(256)), LargeInteger::FromInt32(b));
    std::vector<int32_t> cw = Base900(v);
    while (cw.size() < 5) cw.insert(cw.begin(), 0);
    return cw;
}

// Data followed by k check codewords over GF(929) with roots 3^1 .. 3^k.
std::vector<int32_t> WithCheckCodewords(std::vector<int32_t> data, int32_t k) {
    std::vector<int64_t> g{1};  // highest degree first
    int64_t root = 1;
    for (int32_t i = 0; i < k; ++i) {
        root = root * 3 % 929;
        std::vector<int64_t> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] = (next[j] + g[j]) % 929;
            next[j + 1] = (next[j + 1] + g[j] * (929 - root)) % 929;
        }
        g = next;
    }
    std::vector<int64_t> rem(data.begin(), data.end());
    rem.resize(data.size() + static_cast<size_t>(k), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int64_t f = rem[i];
        if (f == 0) continue;
        for (size_t j = 0; j < g.size(); ++j) rem[i + j] = (rem[i + j] + 929 * 929 - f * g[j]) % 929;
    }
    for (size_t i = data.size(); i < rem.size(); ++i) data.push_back(static_cast<int32_t>((929 - rem[i]) % 929));
    return data;
}

std::optional<std::u16string> HighLevel(const std::vector<int32_t>& codewords) {
    return MicroPdf417SymbolDecoder::DecodeData(codewords);
}

TEST(Pdf417SymbolTablesTest, TablesHoldTheStandardPatterns) {
    const auto& raps = Pdf417SymbolTables::RowAddressPatterns().Entries();
    ASSERT_EQ(raps.size(), 104u);
    std::set<std::vector<int32_t>> distinct;
    for (size_t i = 0; i < raps.size(); ++i) {
        EXPECT_EQ(raps[i].Number, static_cast<int32_t>(i / 2 + 1));
        EXPECT_EQ(raps[i].Set, static_cast<int32_t>(i % 2));
        ASSERT_EQ(raps[i].Widths.size(), 6u);
        int32_t sum = 0;
        for (int32_t w : raps[i].Widths) sum += w;
        EXPECT_EQ(sum, 10);
        distinct.insert(raps[i].Widths);
    }
    EXPECT_EQ(distinct.size(), 104u);
    EXPECT_EQ(raps[0].Widths, (std::vector<int32_t>{2, 2, 1, 3, 1, 1}));
    EXPECT_EQ(raps[1].Widths, (std::vector<int32_t>{1, 1, 2, 2, 3, 1}));

    const auto& all = Pdf417SymbolTables::AllCodewordPatterns().Patterns();
    ASSERT_EQ(all.size(), 2787u);
    EXPECT_EQ(all[0].Widths(), (std::vector<int32_t>{3, 1, 1, 1, 1, 1, 3, 6}));
    EXPECT_EQ(all[1].GetCluster(), 3);
    EXPECT_EQ(all[3].Codeword(), 1);
    for (int32_t cluster : {0, 3, 6}) {
        const auto* list = Pdf417SymbolTables::ClusterPatterns(cluster);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Patterns().size(), 929u);
        for (int32_t v = 0; v < 929; ++v) {
            const auto& p = list->Patterns()[static_cast<size_t>(v)];
            ASSERT_EQ(p.Codeword(), v);
            ASSERT_EQ(p.Widths().size(), 8u);
            ASSERT_EQ(MicroPdf417RowDecoder::CodewordFromWidths(p.Widths(), cluster), v);
        }
    }
    EXPECT_EQ(Pdf417SymbolTables::ClusterPatterns(1), nullptr);
    for (const auto& rap : raps)
        EXPECT_EQ(MicroPdf417RowDecoder::RowAddressFromWidths(rap.Widths, rap.Set), rap.Number);
}

TEST(MicroPdf417RowDecoderTest, SizeTableLookups) {
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(2, 8), 8);
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(2, 9), -1);
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(1, 28), 8);
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(4, 4), 8);
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(4, 44), 50);
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(5, 4), -1);
    EXPECT_EQ(MicroPdf417RowDecoder::EcCodewordCount(0, 11), -1);
    EXPECT_EQ(MicroPdf417RowDecoder::RowCountsForColumns(3), (std::vector<int32_t>{6, 8, 10, 12, 15, 20, 26, 32, 38, 44}));
    EXPECT_FALSE(MicroPdf417RowDecoder::RowCountsForColumns(5).has_value());
}

TEST(MicroPdf417RowDecoderTest, NearestPatternMatching) {
    const std::vector<std::vector<int32_t>> candidates{{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 3, 4}, {2, 2, 3, 3}};
    // Exact match, and scaled measurements (three times the size).
    EXPECT_EQ(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{4, 3, 2, 1}, candidates), &candidates[1]);
    EXPECT_EQ(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{12, 9, 6, 3}, candidates), &candidates[1]);
    // Equidistant from {1,2,3,4} and {2,2,3,3}: the earlier one.
    EXPECT_EQ(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{3, 4, 6, 7}, candidates), &candidates[0]);
    // Farther than a third of the module total from everything.
    EXPECT_EQ(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{9, 0, 0, 1}, candidates), nullptr);
    EXPECT_EQ(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{}, candidates), nullptr);
    EXPECT_EQ(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{0, 0}, candidates), nullptr);
    EXPECT_THROW(WidthPatternMatcher::FindBestMatch(std::vector<int32_t>{1, 2}, {}), ArgumentException);

    // A codeword more than 17/3 modules from every pattern of its cluster.
    EXPECT_EQ(MicroPdf417RowDecoder::CodewordFromWidths(std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 10}, 0), -1);
    // A centre pattern asked for as a left one.
    const auto& centre = Pdf417SymbolTables::RowAddressPatterns().Entries()[1].Widths;
    EXPECT_EQ(MicroPdf417RowDecoder::RowAddressFromWidths(centre, 0), -1);
}

TEST(MicroPdf417RowDecoderTest, WidthsOfAModuleRange) {
    BitVector row(8);
    for (int32_t i : {1, 2, 5}) row.Set(i, true);
    EXPECT_EQ(MicroPdf417RowDecoder::ReadWidths(row, 0, 8), (std::vector<int32_t>{0, 2, 2, 1, 2}));
    EXPECT_EQ(MicroPdf417RowDecoder::ReadWidths(row, 1, 5), (std::vector<int32_t>{2, 2, 1}));
}

TEST(MicroPdf417DecodingTest, ZintSymbolsOfEverySizeRoundTrip) {
    std::mt19937 rng(417);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,;:!?-+/*$%&#\"'()[]{}<>@\\_|~^=`\r\n\t";
    std::set<std::pair<int32_t, int32_t>> sizes;
    const std::vector<std::string> fixed{"Hello World 123", "0123456789012345678901234567890123456789012345",
                                         std::string("\x00\x01\xff\xfe binary \x80", 14), "mixed CASE text 42 and more",
                                         "a", "12"};
    std::vector<std::pair<std::string, int>> inputs;
    for (const auto& f : fixed)
        for (int c = 1; c <= 4; ++c) inputs.emplace_back(f, c);
    for (int i = 0; i < 160; ++i) {
        const int kind = i % 3;
        const size_t length = 1 + rng() % (kind == 1 ? 300 : 120);
        std::string s;
        for (size_t j = 0; j < length; ++j) {
            if (kind == 0) s.push_back(alphabet[rng() % alphabet.size()]);
            else if (kind == 1) s.push_back(static_cast<char>('0' + rng() % 10));
            else s.push_back(static_cast<char>(rng() % 256));
        }
        inputs.emplace_back(s, 1 + static_cast<int>(i % 4));
    }
    for (const auto& [data, columns] : inputs) {
        const ZintSymbol symbol = MakeSymbol(data, columns);
        if (symbol.rows.empty() || symbol.columns == 0) continue;
        sizes.insert({symbol.columns, symbol.RowCount()});
        auto codewords = MicroPdf417RowDecoder::DecodeRows(symbol.Grid(), symbol.Candidate());
        ASSERT_TRUE(codewords.has_value());
        ASSERT_EQ(codewords->size(), static_cast<size_t>(symbol.columns * symbol.RowCount()));
        // Clean codewords need no correction.
        const int32_t ec = MicroPdf417RowDecoder::EcCodewordCount(symbol.columns, symbol.RowCount());
        ASSERT_GT(ec, 0);
        EXPECT_EQ(MicroPdf417SymbolDecoder::CorrectErrors(*codewords, ec), codewords);
        const auto text = MicroPdf417SymbolDecoder(*codewords, symbol.RowCount(), symbol.columns).Decode();
        ASSERT_TRUE(text.has_value()) << data;
        EXPECT_EQ(*text, Bytes16(data)) << "columns " << symbol.columns << " rows " << symbol.RowCount() << " " << ::testing::PrintToString(*codewords);
    }
    EXPECT_GE(sizes.size(), 20u);
}

TEST(MicroPdf417DecodingTest, CorrectsErrorsUpToCapacity) {
    std::mt19937 rng(24728);
    for (const auto& [data, columns] : std::vector<std::pair<std::string, int>>{
             {"Error correction test", 1}, {"CORRECT 0123456789 me", 2}, {"three columns of data here ok", 3},
             {"4 columns: the widest MicroPDF417 form, with more text", 4}}) {
        const ZintSymbol symbol = MakeSymbol(data, columns);
        ASSERT_FALSE(symbol.rows.empty());
        const auto clean = *MicroPdf417RowDecoder::DecodeRows(symbol.Grid(), symbol.Candidate());
        const int32_t ec = MicroPdf417RowDecoder::EcCodewordCount(symbol.columns, symbol.RowCount());
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<int32_t> damaged = clean;
            std::set<size_t> positions;
            while (positions.size() < static_cast<size_t>(ec / 2)) positions.insert(rng() % damaged.size());
            for (size_t p : positions) damaged[p] = static_cast<int32_t>((damaged[p] + 1 + rng() % 928) % 929);
            EXPECT_EQ(MicroPdf417SymbolDecoder::CorrectErrors(damaged, ec), clean);
            EXPECT_EQ(MicroPdf417SymbolDecoder(damaged, symbol.RowCount(), symbol.columns).Decode(), Bytes16(data));
        }
        // Far beyond capacity: no crash, whatever comes back.
        std::vector<int32_t> wrecked = clean;
        for (auto& cw : wrecked) cw = static_cast<int32_t>(rng() % 929);
        (void)MicroPdf417SymbolDecoder(wrecked, symbol.RowCount(), symbol.columns).Decode();
    }
}

TEST(MicroPdf417DecodingTest, DamagedModulesAreRepairedThroughTheGrid) {
    const std::string data = "Damaged rows still read";
    const ZintSymbol symbol = MakeSymbol(data, 2);
    ASSERT_FALSE(symbol.rows.empty());
    BitGrid grid = symbol.Grid();
    // Wipe the first data codeword of two rows (all light: matches nothing, becomes 0).
    for (int32_t y : {0, 3})
        for (int32_t x = 10; x < 27; ++x) grid.Set(x, y, false);
    const auto codewords = MicroPdf417RowDecoder::DecodeRows(grid, symbol.Candidate());
    ASSERT_TRUE(codewords.has_value());
    ASSERT_EQ(codewords->size(), static_cast<size_t>(2 * symbol.RowCount()));
    EXPECT_EQ(MicroPdf417SymbolDecoder(*codewords, symbol.RowCount(), 2).Decode(), Bytes16(data));
}

TEST(MicroPdf417DecodingTest, UnreadCodewordsAreCounted) {
    const ZintSymbol symbol = MakeSymbol("Counted as unread", 2);
    ASSERT_FALSE(symbol.rows.empty());
    // The matcher takes nearly any widths for some codeword; a row whose left
    // pattern is not a left row address leaves its codewords unread.
    // Bar-space widths drawn over a row from a module on.
    const auto draw = [](BitGrid& grid, int32_t y, int32_t x, const std::vector<int32_t>& widths) {
        bool dark = true;
        for (int32_t w : widths) {
            for (int32_t i = 0; i < w; ++i) grid.Set(x++, y, dark);
            dark = !dark;
        }
    };
    const auto& centre = Pdf417SymbolTables::RowAddressPatterns().Entries()[1].Widths;
    const std::vector<int32_t> centreAddress(centre.begin(), centre.end());
    struct Case {
        const char* what;
        std::vector<int32_t> addresses;  // rows with a centre pattern on the left
        int32_t unread;
    };
    std::vector<int32_t> everyRow;
    for (int32_t y = 0; y < symbol.RowCount(); ++y) everyRow.push_back(y);
    const std::vector<Case> cases{
        {"clean", {}, 0},
        {"one left row address", {1}, 2},
        {"two left row addresses", {0, 3}, 4},
        {"every left row address", everyRow, 2 * symbol.RowCount()},
    };
    for (const auto& c : cases) {
        BitGrid grid = symbol.Grid();
        for (int32_t y : c.addresses) draw(grid, y, 0, centreAddress);
        int32_t unread = -7;
        const auto codewords = MicroPdf417RowDecoder::DecodeRows(grid, symbol.Candidate(), &unread);
        ASSERT_TRUE(codewords.has_value()) << c.what;
        EXPECT_EQ(unread, c.unread) << c.what;
    }
    // A grid that reads nothing is all 0: a valid codeword matrix, which is
    // why the reader refuses past half the check codewords unread.
    const int32_t ec = MicroPdf417RowDecoder::EcCodewordCount(4, 4);
    EXPECT_EQ(MicroPdf417SymbolDecoder::CorrectErrors(std::vector<int32_t>(16, 0), ec), std::vector<int32_t>(16, 0));
}

TEST(MicroPdf417DecodingTest, MalformedGridsAndCountsFailCleanly) {
    const ZintSymbol symbol = MakeSymbol("Malformed input", 1);
    ASSERT_FALSE(symbol.rows.empty());
    // One module wider than the layout: nothing at all.
    EXPECT_FALSE(MicroPdf417RowDecoder::DecodeRows(symbol.Grid(1), symbol.Candidate()).has_value());
    // A layout that does not fit, an empty layout, an empty grid.
    EXPECT_FALSE(MicroPdf417RowDecoder::DecodeRows(symbol.Grid(), MicroPdf417Candidate(0, 0, 1, 1, {0, 1, 1, 0})).has_value());
    EXPECT_FALSE(MicroPdf417RowDecoder::DecodeRows(symbol.Grid(), MicroPdf417Candidate(0, 0, 1, 1, {})).has_value());
    EXPECT_EQ(MicroPdf417RowDecoder::DecodeRows(BitGrid(0, 3), MicroPdf417Candidate(0, 0, 1, 1, {})),
              std::vector<int32_t>{});

    // A row whose left pattern is a centre pattern reads 0 for its codewords,
    // which keep their places: the correction repairs them.
    BitGrid grid = symbol.Grid();
    const auto& centre = Pdf417SymbolTables::RowAddressPatterns().Entries()[1].Widths;
    int32_t x = 0;
    bool dark = true;
    for (int32_t w : centre) {
        for (int32_t i = 0; i < w; ++i) grid.Set(x++, 0, dark);
        dark = !dark;
    }
    const auto codewords = MicroPdf417RowDecoder::DecodeRows(grid, symbol.Candidate());
    ASSERT_TRUE(codewords.has_value());
    ASSERT_EQ(codewords->size(), static_cast<size_t>(symbol.RowCount()));
    EXPECT_EQ(codewords->front(), 0);
    const auto clean = *MicroPdf417RowDecoder::DecodeRows(symbol.Grid(), symbol.Candidate());
    EXPECT_EQ(MicroPdf417SymbolDecoder(*codewords, symbol.RowCount(), 1).Decode(),
              MicroPdf417SymbolDecoder(clean, symbol.RowCount(), 1).Decode());

    // A row count the table does not allow, or a column count it does not hold.
    EXPECT_FALSE(MicroPdf417SymbolDecoder(clean, 12, 1).Decode().has_value());
    EXPECT_FALSE(MicroPdf417SymbolDecoder(clean, symbol.RowCount(), 5).Decode().has_value());
    // Fewer codewords than the check codewords need.
    EXPECT_FALSE(MicroPdf417SymbolDecoder(std::vector<int32_t>(7, 0), 11, 1).Decode().has_value());
    EXPECT_FALSE(MicroPdf417SymbolDecoder({}, 11, 1).Decode().has_value());
    // Three data codewords: none, even when the check codewords are intact.
    const auto three = WithCheckCodewords({1, 2, 3}, 7);
    EXPECT_EQ(MicroPdf417SymbolDecoder::CorrectErrors(three, 7), three);
    EXPECT_FALSE(MicroPdf417SymbolDecoder(three, 11, 1).Decode().has_value());
    const auto four = WithCheckCodewords({1, 2, 3, 4}, 7);
    EXPECT_EQ(MicroPdf417SymbolDecoder(four, 11, 1).Decode(), u"ABACADAE");
    // A codeword outside the field, or more errors than the check codewords
    // correct: no text at all.
    auto outside = four;
    outside[0] = 5000;
    EXPECT_FALSE(MicroPdf417SymbolDecoder(outside, 11, 1).Decode().has_value());
    auto damaged = four;
    for (size_t i = 0; i < 4; ++i) damaged[i] = static_cast<int32_t>(100 + i);
    EXPECT_FALSE(MicroPdf417SymbolDecoder(damaged, 11, 1).Decode().has_value());
    EXPECT_FALSE(MicroPdf417SymbolDecoder::CorrectErrors(four, -1).has_value());
    EXPECT_FALSE(MicroPdf417SymbolDecoder::CorrectErrors({1, 2}, 3).has_value());
}

// The data codewords go through the PDF417 high-level decoder, which starts
// in text compaction: the cases below are MicroPDF417's own (no length
// descriptor, ECIs, macro blocks in the data).
TEST(MicroPdf417HighLevelDecoderTest, ModesAndSubModes) {
    const LargeInteger digits44 = LargeInteger::ParseDecimal(u"112345678901234567890123456789012345678901234");
    std::vector<int32_t> sixteen{902};
    for (int32_t cw : Base900(digits44)) sixteen.push_back(cw);
    ASSERT_EQ(sixteen.size(), 16u);
    sixteen.push_back(123);  // "1" + "23"

    const auto six = SixBytes({'A', 'B', 'C', 'D', 'E', 'F'});
    std::vector<int32_t> group{901};
    group.insert(group.end(), six.begin(), six.end());
    group.push_back('G');
    const auto zeros = SixBytes({0, 0, 1, 2, 3, 4});
    std::vector<int32_t> leadingZeros{924};
    leadingZeros.insert(leadingZeros.end(), zeros.begin(), zeros.end());
    leadingZeros.push_back('x');

    const struct {
        std::vector<int32_t> codewords;
        std::u16string text;
    } cases[] = {
        {{900, 902, 1, 348, 256}, u"123456"},
        {sixteen, u"1234567890123456789012345678901234567890123423"},
        {{901, 65, 66, 67, 68, 69, 900, 1}, u"ABCDEAB"},
        {group, u"ABCDEFG"},
        {leadingZeros, std::u16string(u"\0\0\x01\x02\x03\x04x", 7)},
        {{901, 65, 66, 67}, u"ABC"},
        {{1, 913, 200, 63}, u"AB\u00C8CD"},
        {{1 * 30 + 27, 0, 913, 0x41, 1}, u"BaaAab"},  // lower latch survives the byte shift
        {{870, 1, 1, 1}, u";ABABAB"},                             // punctuation shift: one value only
        {{865, 1, 870, 1}, u";<AAB"},                             // punctuation latch until 29
        {{32, 928, 111, 100, 17, 53}, u"BC"},                     // a Macro control block is no text
        {{927, 26, 1, 1}, u"ABAB"},                               // an ECI and its argument are no text
        {{927, 7, 913, 0xB6}, u"\u0416"},                        // ISO 8859-5 after ECI 7
        {{927, 26, 901, 0xD0, 0x96}, u"\u0416"},                 // UTF-8 after ECI 26
        {{901, 0xD0, 0x96, 0xC3, 0xA9}, u"\u0416\u00E9"},        // UTF-8 bytes without an ECI
        {{901, 0xD0, 0xE9, 0x41, 0x42}, u"\u00D0\u00E9AB"},      // other bytes: ISO-8859-1
        {{921, 1, 1, 1}, u"ABABAB"},                              // reader initialisation
        {{28 * 30 + 11, 12 * 30 + 26, 28 * 30 + 26, 27 * 30 + 27}, u"\r\t  "},
        {{0, 0, 0, 0}, u"AAAAAAAA"},
        // The padding shift of a text codeword does not outlive a byte shift.
        {{11 * 30 + 29, 913, 0xFF, 12 * 30 + 17}, u"L\u00FFMR"},
        // After 924 a final group of five small codewords is six bytes; after 901 five.
        {{924, 0, 0, 0, 0, 200, 900}, std::u16string(u"\0\0\0\0\0\u00C8", 6)},
        {{901, 0, 0, 0, 0, 200, 900}, std::u16string(u"\0\0\0\0\u00C8", 5)},
        {{924, 0, 0, 0, 0, 200}, std::u16string(u"\0\0\0\0\0\u00C8", 6)},
        {{900, 900, 900, 900}, u""},
    };
    for (const auto& c : cases) EXPECT_EQ(HighLevel(c.codewords), c.text) << ::testing::PrintToString(c.codewords);

    EXPECT_FALSE(HighLevel({1, 2, 3}).has_value());
    EXPECT_FALSE(HighLevel({}).has_value());
    EXPECT_FALSE(HighLevel({1, 926, 5, 6, 1}).has_value());  // data under a general-purpose ECI
    EXPECT_FALSE(HighLevel({32, 928, 32, 32}).has_value());  // a Macro control block cut short
    EXPECT_FALSE(HighLevel({1, 1, 1, 913}).has_value());     // a byte shift at the end
}

}  // namespace
}  // namespace zelkar::recognition
