// Data Matrix ECC 200: codewords of the documented cases, size choice and
// requests, Base256, error correction, placement and region assembly, the
// GS1 front end, decoding of every size with zxing-cpp and dmtxread, and
// digit symbols of every size against zint.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/matrix/datamatrix_encoder.hpp"
#include "generation/matrix/datamatrix_placement.hpp"
#include "support/command_output.hpp"
#include "support/pattern_raster.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

using P = DataMatrixPlacement;
constexpr int32_t kAscii = DataMatrixEncodation::kAscii;
constexpr int32_t kBase256 = DataMatrixEncodation::kBase256;

// Codewords holds the data, pads included, followed by the error correction. The size table tells
// where the data ends, so only the first DataCodewords entries are kept.
std::vector<int32_t> DataPart(const P::Symbol& s) {
    const auto& size = DataMatrixSymbolSizes::At(s.SizeIndex);
    return std::vector<int32_t>(s.Codewords.begin(), s.Codewords.begin() + size.DataCodewords);
}

// Zero rows and columns leave the size choice to the encoder; any other pair is a request passed
// through the engine. A new engine for each call keeps one request from reaching the next.
std::u16string EncodeDm(const std::u16string& text, int32_t rows = 0, int32_t columns = 0) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::DataMatrix;
    engine.RowCount = rows;
    engine.ColumnCount = columns;
    DataMatrixEncoder encoder(engine);
    return encoder.Encode(text);
}

// Splits a pattern into one string per module row. Each row, the last included, must end in a
// newline: an unfinished row is missing from the result and fails the check at the end.
std::vector<std::string> Rows(const std::u16string& pattern) {
    std::vector<std::string> rows;
    std::string row;
    for (char16_t c : pattern) {
        if (c == u'\n') {
            rows.push_back(row);
            row.clear();
        } else {
            row.push_back(static_cast<char>(c));
        }
    }
    EXPECT_TRUE(row.empty());
    return rows;
}

// ---- Codewords --------------------------------------------------------------

TEST(DataMatrixCodewords, DocumentedCases) {
    // Digit pairs become 130 plus their value, so 12, 34 and 56 give 142, 164 and 186. They fill
    // the three data codewords of the smallest size, and five error correction codewords follow.
    const auto s = P::BuildCodewords(0, 0, kAscii, u"123456");
    EXPECT_EQ(s.SizeIndex, 0);
    EXPECT_EQ(s.Codewords, (std::vector<int32_t>{142, 164, 186, 114, 25, 5, 88, 102}));
    // An odd last digit is written as a plain character: '5' is 53, plus one gives 54.
    EXPECT_EQ(DataPart(P::BuildCodewords(0, 0, kAscii, u"12345")), (std::vector<int32_t>{142, 164, 54}));
    // 'A' gives 66 and the first pad is a plain 129. Later pads are randomised by position: at
    // position 3, 129 + (149 * 3) % 253 + 1 = 324, less 254 is 70.
    EXPECT_EQ(DataPart(P::BuildCodewords(0, 0, kAscii, u"A")), (std::vector<int32_t>{66, 129, 70}));
    EXPECT_EQ(P::EncodeAscii(u"\uE0F1"), (std::vector<int32_t>{232}));  // the FNC1 marker
    EXPECT_EQ(DataMatrixEncoder::ChooseEncodation(u"\uE0F1"), kAscii);
    // The letter U+00E8 is data, never FNC1.
    EXPECT_EQ(DataMatrixEncoder::ChooseEncodation(u"\u00E8"), kBase256);
    EXPECT_EQ(DataMatrixEncoder::ChooseEncodation(u"caf\u00E9"), kBase256);
    // Coefficients run from the constant term upwards, so the leading 1 comes last.
    EXPECT_EQ(P::GeneratorPolynomial(5), (std::vector<int32_t>{228, 48, 15, 111, 62, 1}));
}

TEST(DataMatrixCodewords, GroupSeparatorIsCharacterPlusOne) {
    // Character 29 is written as 30 like every other character.
    EXPECT_EQ(P::EncodeAscii(u"A\x1D" u"B"), (std::vector<int32_t>{66, 30, 67}));
}

TEST(DataMatrixCodewords, AutomaticSizeIsAlwaysSquare) {
    const std::u16string digits88(88, u'1');
    EXPECT_EQ(P::BuildCodewords(0, 0, kAscii, digits88).SizeIndex, 8);  // 44 codewords: 26 x 26
    EXPECT_EQ(P::BuildCodewords(0, 0, kAscii, digits88 + u"11").SizeIndex, 9);  // 45: 32 x 32
    // 4 codewords: 12 x 12, although 8 x 18 holds 5.
    EXPECT_EQ(P::BuildCodewords(0, 0, kAscii, u"ABCD").SizeIndex, 1);
    // Each letter takes one codeword, so 1559 letters are one more than the largest symbol holds,
    // and 1558 fill it exactly.
    EXPECT_THROW(P::BuildCodewords(0, 0, kAscii, std::u16string(1559, u'A')), InvalidCodeException);
    EXPECT_EQ(P::BuildCodewords(0, 0, kAscii, std::u16string(1558, u'A')).SizeIndex, 23);
}

TEST(DataMatrixCodewords, RequestedSizes) {
    // 16 x 48 holds 49 codewords.
    EXPECT_EQ(P::BuildCodewords(16, 48, kAscii, std::u16string(49, u'a')).SizeIndex, 29);
    // Text too long for a requested size is an error; the encoder does not move on to a larger
    // symbol.
    EXPECT_THROW(P::BuildCodewords(16, 48, kAscii, std::u16string(50, u'a')), InvalidCodeException);
    // A rectangle is used when it is asked for, even though one codeword would fit the smallest
    // square.
    EXPECT_EQ(P::BuildCodewords(8, 18, kAscii, u"12").SizeIndex, 24);
    struct Request {
        int32_t rows, columns;
        bool ok;
    };
    // Both sides must be zero or together name an entry of the size table. One zero side, a
    // rectangle turned on its side, an unlisted square and negative numbers are all refused.
    for (const auto& r : std::vector<Request>{{0, 0, true}, {12, 0, false}, {0, 12, false}, {18, 8, false},
                                              {8, 18, true}, {144, 144, true}, {11, 11, false}, {-10, -10, false}}) {
        GeneratorEngine engine;
        engine.RowCount = r.rows;
        engine.ColumnCount = r.columns;
        if (r.ok) {
            // The constructor checks the request, so a bad size fails before any text is encoded.
            // The braces matter: with parentheses the statement would declare a new variable
            // called engine instead of passing this one.
            EXPECT_NO_THROW(DataMatrixEncoder{engine}) << r.rows << "x" << r.columns;
        } else {
            EXPECT_THROW(DataMatrixEncoder{engine}, BarcodeException) << r.rows << "x" << r.columns;
        }
    }
}

TEST(DataMatrixCodewords, Base256FieldsAndRandomisation) {
    // é alone: latch, length 1 at position 2, byte 233 at position 3.
    const auto s = P::BuildCodewords(0, 0, kBase256, u"\u00E9");
    // Positions count from 1 with the latch first. The length 1 at position 2 becomes 1 + 298 %
    // 255 + 1 = 45.
    const int32_t field = (1 + (149 * 2) % 255 + 1) % 256;
    // The byte at position 3 becomes 233 + 447 % 255 + 1 = 426, which wraps round to 170.
    const int32_t byte = (233 + (149 * 3) % 255 + 1) > 255 ? 233 + (149 * 3) % 255 + 1 - 256 : 233 + (149 * 3) % 255 + 1;
    EXPECT_EQ(DataPart(s)[0], 231);
    EXPECT_EQ(DataPart(s)[1], field);
    EXPECT_EQ(DataPart(s)[2], byte);
    EXPECT_EQ(s.SizeIndex, 0);
    // Two-codeword length from 250 bytes, the size counted with it.
    EXPECT_EQ(P::EstimateBase256(249), 251);
    // The latch and a one-codeword length add 2 to 249 bytes. From 250 bytes the length takes two
    // codewords, which adds 3, so the estimate jumps from 251 to 253.
    EXPECT_EQ(P::EstimateBase256(250), 253);
    EXPECT_EQ(P::EstimateBase256(1302), 1305);
    EXPECT_EQ(P::EstimateBase256(1555), 1558);
    // With an explicit length, 1556 bytes would need 1559 codewords. Length 0, meaning data up to
    // the end of the symbol, takes one codeword and brings the total to 1558.
    EXPECT_EQ(P::EstimateBase256(1556), 1558);  // the length-0 form of the largest symbol
    EXPECT_THROW(P::EstimateBase256(1557), InvalidCodeException);
    // 1302 bytes need 1305 codewords. Index 23 has room for them, while the next smaller size at
    // index 22 does not.
    EXPECT_EQ(P::EncodeBase256(std::u16string(1302, u'\u00FF'), 23).size(), 1305u);
    EXPECT_THROW(P::EncodeBase256(std::u16string(1302, u'\u00FF'), 22), InvalidCodeException);
}

TEST(DataMatrixCodewords, ErrorCorrectionInterleaving) {
    // Interleaved blocks are independent codes: block b is the codewords at
    // b, b + B, ... of the data and of the error correction.
    std::vector<int32_t> data(204);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int32_t>((i * 37 + 11) % 256);
    // 204 data codewords in two blocks give 102 per block, and the 84 error correction codewords
    // split into 42 each.
    const auto all = P::AddErrorCorrection(data, 84, 2);
    for (int32_t b = 0; b < 2; ++b) {
        std::vector<int32_t> block;
        for (size_t p = static_cast<size_t>(b); p < data.size(); p += 2) block.push_back(data[p]);
        const auto single = P::AddErrorCorrection(block, 42, 1);
        for (int32_t k = 0; k < 42; ++k) {
            // Codeword k of block b lies at 204 + b + 2k, so block 1 starts at 205. The block
            // encoded alone must give the same values after its own data.
            EXPECT_EQ(all[204 + static_cast<size_t>(b + 2 * k)], single[block.size() + static_cast<size_t>(k)]);
        }
    }
    // 144 x 144: 1558 data codewords in 10 blocks; the round robin goes on
    // through the error correction, so position p belongs to block p mod 10.
    std::vector<int32_t> big(1558);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<int32_t>((i * 101 + 7) % 256);
    const auto symbol = P::AddErrorCorrection(big, 620, 10);
    // Samples both block lengths: blocks 0 to 7 have 156 data codewords and blocks 8 and 9 have
    // 155, and 8 * 156 + 2 * 155 = 1558.
    for (int32_t b : {0, 7, 8, 9}) {
        std::vector<int32_t> block;
        for (size_t p = static_cast<size_t>(b); p < big.size(); p += 10) block.push_back(big[p]);
        EXPECT_EQ(block.size(), b < 8 ? 156u : 155u);
        const auto single = P::AddErrorCorrection(block, 62, 1);
        std::vector<int32_t> ec;
        // The first error correction codeword is at position 1558, and 1558 % 10 is 8, so it
        // belongs to block 8 and not to block 0. Counting the blocks afresh from the end of the
        // data would give the wrong order here.
        for (size_t p = 1558; p < symbol.size(); ++p) {
            if (static_cast<int32_t>(p % 10) == b) ec.push_back(symbol[p]);
        }
        EXPECT_EQ(ec, std::vector<int32_t>(single.begin() + static_cast<std::ptrdiff_t>(block.size()), single.end())) << b;
    }
    EXPECT_EQ(P::GfMultiply(0, 7), 0);
    // 128 * 2 overflows eight bits to 256 and is reduced by the field polynomial 301, which gives
    // 45.
    EXPECT_EQ(P::GfMultiply(128, 2), 301 ^ 256);
    // The powers of 2 repeat after 255 steps, so the exponent 255 is the same as 0.
    EXPECT_EQ(P::GfMultiplyByPower(1, 255), 1);
}

// ---- Placement and assembly -------------------------------------------------

TEST(DataMatrixPlacementTest, FinderPatternsOfEveryRegion) {
    for (const auto& size : DataMatrixSymbolSizes::All()) {
        // One letter needs a single data codeword and so fits every size; the finder patterns do
        // not depend on the text.
        const auto rows = Rows(EncodeDm(u"Z", size.Rows, size.Columns));
        ASSERT_EQ(rows.size(), static_cast<size_t>(size.Rows));
        for (const auto& r : rows) ASSERT_EQ(r.size(), static_cast<size_t>(size.Columns));
        // Each region carries a border one module wide on all four sides, hence the 2 added to its
        // rows and columns.
        const int32_t h = size.RegionRows + 2, w = size.RegionColumns + 2;
        for (int32_t i = 0; i < size.Rows; ++i) {
            for (int32_t j = 0; j < size.Columns; ++j) {
                const char m = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
                // The solid bottom row and left column are tested first because they own the
                // corners they share with the alternating sides.
                if (i % h == h - 1 || j % w == 0) {
                    ASSERT_EQ(m, '1') << size.Rows << "x" << size.Columns << " " << i << "," << j;
                } else if (i % h == 0) {
                    // Region heights and widths are even with their borders, so the parity of the
                    // symbol's own column or row gives the same alternation inside every region.
                    ASSERT_EQ(m, j % 2 == 0 ? '1' : '0') << size.Rows << "x" << size.Columns << " " << i << "," << j;
                } else if (j % w == w - 1) {
                    ASSERT_EQ(m, i % 2 == 1 ? '1' : '0') << size.Rows << "x" << size.Columns << " " << i << "," << j;
                }
            }
        }
    }
    // 32 x 32: row 15 solid, row 16 alternating, column 15 alternating, column 16 solid.
    const auto rows = Rows(EncodeDm(u"Z", 32, 32));
    // Row 15 is the bottom border of the upper regions and row 16 the top border of the lower
    // ones, so a solid line meets an alternating one in the middle of the symbol.
    EXPECT_EQ(rows[15], std::string(32, '1'));
    EXPECT_EQ(rows[16].substr(0, 4), "1010");
    EXPECT_EQ(rows[1][15], '1');
    EXPECT_EQ(rows[2][15], '0');
    EXPECT_EQ(rows[2][16], '1');
}

TEST(DataMatrixPlacementTest, FixedCornerPattern) {
    // 12 x 12: the bottom-right 2 x 2 of the 10 x 10 mapping matrix.
    for (int32_t n : {12, 16, 20, 24}) {
        // In these sizes the mapping matrix is not a multiple of eight modules: 10 x 10 is 100,
        // which is 12 codewords and 4 modules over. Those four get a fixed pattern, dark on the
        // diagonal and light beside it.
        const auto rows = Rows(EncodeDm(u"Q", n, n));
        // Index n - 1 is the border, so the last two mapping rows and columns are n - 3 and n - 2.
        const size_t a = static_cast<size_t>(n) - 3, b = static_cast<size_t>(n) - 2;  // mapping in the symbol
        EXPECT_EQ(rows[a][a], '1');
        EXPECT_EQ(rows[b][b], '1');
        EXPECT_EQ(rows[a][b], '0');
        EXPECT_EQ(rows[b][a], '0');
    }
    // Every mapping module is covered: 10 x 10 holds exactly 8 codewords.
    DataMatrixPlacement p(8, 8);
    // Eight codewords have exactly 64 bits for 64 modules. With every bit set, a module that was
    // skipped, or lost because two bits landed on another one, shows up as light.
    p.PlaceCodewords(std::vector<int32_t>(8, 255));
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t c = 0; c < 8; ++c) EXPECT_TRUE(p.MappingModule(r, c));
    }
    DataMatrixPlacement rect(6, 16);
    // The rectangle works out the same way: 6 x 16 is 96 modules, or 12 codewords.
    rect.PlaceCodewords(std::vector<int32_t>(12, 255));
    for (int32_t r = 0; r < 6; ++r) {
        for (int32_t c = 0; c < 16; ++c) EXPECT_TRUE(rect.MappingModule(r, c));
    }
}

// ---- Readers ----------------------------------------------------------------

std::string ReadZxing(const std::u16string& pattern) {
    const auto results = testing::DecodeWithZxing(testing::RasterizeMatrix(pattern, 4, 4), "DataMatrix", false);
    // A failed read returns a marker text, so the comparison reports it instead of indexing an
    // empty list.
    return results.empty() ? std::string("<none>") : std::string(results[0].bytes.begin(), results[0].bytes.end());
}

// Writes the symbol as a PGM, converts it to PNG and returns what dmtxread prints. The name
// becomes part of the file names, and both files are deleted afterwards.
std::string ReadDmtx(const std::u16string& pattern, const std::string& name) {
    const std::string base = std::string(ZELKAR_TEST_BINARY_DIR) + "/dm_" + name;
    testing::WritePgm(testing::RasterizeMatrix(pattern, 4, 4), base + ".pgm");
    // dmtxread runs only if the conversion succeeds, and -N1 stops it after the first symbol. Only
    // the messages of dmtxread are discarded; those of convert stay visible.
    const std::string command = "convert " + base + ".pgm " + base + ".png && dmtxread -N1 " + base + ".png 2>/dev/null";
    const std::string out = zelkar::testing::CommandOutput(command);
    std::remove((base + ".pgm").c_str());
    std::remove((base + ".png").c_str());
    return out;
}

// Text that fills most of a size: digits, letters and a run of Base256.
std::u16string FillText(const DataMatrixSize& size, bool base256) {
    std::u16string t;
    // The Base256 text stops four short of the capacity to leave room for the latch and a length
    // of one or two codewords. The other text takes one codeword per letter and leaves one for a
    // pad.
    if (base256) {
        t = u"\u00C4\u00D6";
        while (static_cast<int32_t>(t.size()) + 4 < size.DataCodewords) t += static_cast<char16_t>(u'a' + t.size() % 26);
    } else {
        while (static_cast<int32_t>(t.size()) < size.DataCodewords - 1) t += static_cast<char16_t>(u'A' + t.size() % 26);
    }
    return t;
}

TEST(DataMatrixReaders, EverySizeDecodes) {
    int index = 0;
    for (const auto& size : DataMatrixSymbolSizes::All()) {
        // Every third size, starting with the second, is tested with Base256 and the others with
        // ASCII.
        const bool base256 = index % 3 == 1;
        const std::u16string text = FillText(size, base256);
        const auto pattern = EncodeDm(text, size.Rows, size.Columns);
        std::string bytes;  // Latin-1
        // Every character of the text is below 256, so the cast keeps its Latin-1 byte, which is
        // what the readers return.
        for (char16_t c : text) bytes.push_back(static_cast<char>(c));
        EXPECT_EQ(ReadZxing(pattern), bytes) << size.Rows << "x" << size.Columns;
        // The largest size is checked with zxing-cpp alone.
        if (!(size.Rows == 144 && size.Columns == 144)) {
            EXPECT_EQ(ReadDmtx(pattern, std::to_string(size.Rows) + "x" + std::to_string(size.Columns)), bytes)
                << size.Rows << "x" << size.Columns;
        }
        ++index;
    }
}

TEST(DataMatrixReaders, Utf8AndLargeBase256) {
    const std::u16string cjk = u"\u4E2D\u6587 Data Matrix";
    GeneratorEngine engine;
    DataMatrixEncoder encoder(engine);
    const auto pattern = encoder.Encode(cjk);
    // The encoder picks the encodation during Encode, so it is read afterwards. Characters beyond
    // Latin-1 are written as UTF-8 bytes, which the comparison below confirms.
    EXPECT_EQ(encoder.Encodation, kBase256);
    const auto results = testing::DecodeWithZxing(testing::RasterizeMatrix(pattern, 4, 4), "DataMatrix");
    ASSERT_FALSE(results.empty());
    const std::string utf8 = Utf16ToUtf8(cjk);
    EXPECT_EQ(std::string(results[0].bytes.begin(), results[0].bytes.end()), utf8);

    // 144 x 144: the two-codeword length field leaves the pads out of the
    // data; 1556 bytes fill the symbol exactly with the length-0 form.
    for (size_t n : {300u, 1555u, 1556u}) {
        std::u16string bytes;
        // Values run from 128 to 227, one byte each. 300 bytes leave many pads, 1555 fill the
        // symbol with an explicit length (1555 + 3 = 1558), and 1556 need the length-0 form.
        for (size_t i = 0; i < n; ++i) bytes += static_cast<char16_t>(128 + i % 100);
        const auto big = EncodeDm(bytes, 144, 144);
        const auto read = testing::DecodeWithZxing(testing::RasterizeMatrix(big, 3, 4), "DataMatrix");
        ASSERT_FALSE(read.empty()) << n;
        std::string expected;
        for (char16_t c : bytes) expected.push_back(static_cast<char>(c));
        EXPECT_EQ(std::string(read[0].bytes.begin(), read[0].bytes.end()), expected) << n;
    }
    EXPECT_THROW(EncodeDm(std::u16string(1557, u'\u00FF')), InvalidCodeException);
}

// ---- GS1 --------------------------------------------------------------------

class Gs1DataMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each rule gives the AI, its shortest and longest value, whether it is a prefix completed
        // by a further digit (310 matches 3103), and whether a separator must follow the value.
        auto table = std::make_shared<std::vector<Gs1AiRule>>(std::vector<Gs1AiRule>{
            {u"00", 18, 18, false, false},
            {u"01", 14, 14, false, false},
            {u"10", 1, 20, false, true},
            {u"11", 6, 6, false, false},
            {u"17", 6, 6, false, false},
            {u"21", 1, 20, false, true},
            {u"310", 6, 6, true, false},
            {u"422", 3, 3, false, true},
        });
        Gs1DataMatrixEncoder::SetAiTable(table);
    }
    // The table is static and outlives the fixture, so it is cleared to keep these rules out of
    // other tests.
    void TearDown() override { Gs1DataMatrixEncoder::SetAiTable(nullptr); }
};

TEST_F(Gs1DataMatrixTest, SeparatorsAndDisplayText) {
    const std::u16string F(1, u'\uE0F1');
    // The text starts with FNC1, and the brackets are dropped. 01 and 17 have no separator flag,
    // so only 10 is followed by FNC1; 21 has the flag too but is last and gets none.
    EXPECT_EQ(Gs1DataMatrixEncoder::BuildDataText(u"(01)09501101530003(17)250101(10)ABC123(21)XYZ"),
              F + u"0109501101530003" u"17250101" u"10ABC123" + F + u"21XYZ");
    // A fixed-length AI with the separator flag, and a prefix AI.
    EXPECT_EQ(Gs1DataMatrixEncoder::BuildDataText(u"(422)276(3103)001250"), F + u"422276" + F + u"3103001250");
    // Only the brackets around the AI are syntax; a closing bracket inside the value is kept as
    // data.
    EXPECT_EQ(Gs1DataMatrixEncoder::BuildDataText(u"(21)A)B"), F + u"21A)B");

    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::GS1DataMatrix;
    auto renderer = EncoderFactory::Create(SymbologyType::GS1DataMatrix, engine);
    ASSERT_NE(dynamic_cast<Gs1DataMatrixEncoder*>(renderer.get()), nullptr);
    const std::u16string text = u"(01)09501101530003(10)LOT7(17)250101";
    const auto pattern = renderer->Encode(text);
    EXPECT_EQ(renderer->DisplayText, text);
    const auto read = testing::DecodeWithZxing(testing::RasterizeMatrix(pattern, 4, 4), "DataMatrix");
    ASSERT_FALSE(read.empty());
    // This symbology identifier stands for an ECC 200 symbol with FNC1 in first position, so the
    // leading marker was encoded as a function and not as data.
    EXPECT_EQ(read[0].symbologyId, "]d2");
    // The leading FNC1 is not part of the text, while the one after LOT7 is reported as character
    // 29. The literal is split so that the escape does not swallow the digits after it.
    EXPECT_EQ(read[0].text, "0109501101530003" "10LOT7\x1D" "17250101");
}

TEST_F(Gs1DataMatrixTest, Failures) {
    // An unknown AI and a value too short or too long raise BarcodeException. An unclosed bracket
    // and an empty value raise ArgumentOutOfRangeException.
    EXPECT_THROW(Gs1DataMatrixEncoder::BuildDataText(u"(99)123"), BarcodeException);
    EXPECT_THROW(Gs1DataMatrixEncoder::BuildDataText(u"(01)123"), BarcodeException);
    EXPECT_THROW(Gs1DataMatrixEncoder::BuildDataText(u"(10)" + std::u16string(21, u'1')), BarcodeException);
    EXPECT_THROW(Gs1DataMatrixEncoder::BuildDataText(u"(0109501101530003"), ArgumentOutOfRangeException);
    EXPECT_THROW(Gs1DataMatrixEncoder::BuildDataText(u"(10)"), ArgumentOutOfRangeException);
    Gs1DataMatrixEncoder::SetAiTable(nullptr);
    // Without a table even a well-formed text is refused.
    EXPECT_THROW(Gs1DataMatrixEncoder::BuildDataText(u"(10)1"), NotSupportedException);
}

TEST(DataMatrixFactory, CreatesTheEncoderWithSquareModules) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::DataMatrix;
    auto r = EncoderFactory::Create(SymbologyType::DataMatrix, engine);
    ASSERT_NE(dynamic_cast<DataMatrixEncoder*>(r.get()), nullptr);
    // The cast above would also accept a derived class, so this one rules out the GS1 encoder.
    EXPECT_EQ(dynamic_cast<Gs1DataMatrixEncoder*>(r.get()), nullptr);
    r->LayoutInfo.ModuleWidth = 5;
    r->ComputeBarHeight();
    EXPECT_EQ(r->LayoutInfo.BarHeight, 5);
    EXPECT_EQ(r->Encode(u"123456"), EncodeDm(u"123456"));
    EXPECT_EQ(r->DisplayText, u"123456");
    engine.RowCount = 18;
    engine.ColumnCount = 8;
    // The factory passes on the exception from the encoder's size check.
    EXPECT_THROW(EncoderFactory::Create(SymbologyType::DataMatrix, engine), BarcodeException);
}

// ---- zint, module for module (digit pairs are the one encodation both choose) ----

std::u16string ZintDm(const std::string& digits, int32_t version) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->input_mode = DATA_MODE;
    // For Data Matrix this option picks the symbol size by number, so both encoders are held to
    // the same size.
    symbol->option_2 = version;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(digits.data()),
                                   static_cast<int>(digits.size()));
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol. An error comes back as
    // text, so the failed comparison shows its message.
    if (rc >= ZINT_ERROR) return u"zint error: " + Utf8ToUtf16(symbol->errtxt);
    std::u16string out;
    for (int r = 0; r < symbol->rows; ++r) {
        for (int c = 0; c < symbol->width; ++c) {
            // zint packs eight modules into a byte, lowest bit first: column 10 is bit 2 of byte
            // 1.
            out.push_back(((symbol->encoded_data[r][c / 8] >> (c % 8)) & 1) ? u'1' : u'0');
        }
        out.push_back(u'\n');
    }
    return out;
}

TEST(DataMatrixZint, DigitSymbolsEqualZintInEverySize) {
    // zint numbers the squares 1..24 and the rectangles 25..30 in table order.
    for (int32_t i = 0; i < DataMatrixSymbolSizes::kCount; ++i) {
        const auto& size = DataMatrixSymbolSizes::At(i);
        // No spare codeword means no pad, one gives only the plain first pad, and three add two
        // randomised ones.
        for (int32_t spare : {0, 1, 3}) {
            const int32_t pairs = size.DataCodewords - spare;
            // The smallest size has three data codewords, so nothing is left to encode with three
            // spare.
            if (pairs < 1) continue;
            std::string digits;
            // An even number of digits makes every data codeword a pair. The k / 5 term shifts the
            // sequence so that it does not simply repeat every ten digits.
            for (int32_t k = 0; k < 2 * pairs; ++k) digits.push_back(static_cast<char>('0' + (k * 7 + k / 5) % 10));
            EXPECT_EQ(EncodeDm(Latin1ToUtf16(digits), size.Rows, size.Columns), ZintDm(digits, i + 1))
                << size.Rows << "x" << size.Columns << " spare " << spare;
        }
    }
}

TEST(DataMatrixRenderer, SquareModulesThroughTheRendererBase) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::DataMatrix;
    engine.SetData(u"123456");
    engine.Unit = 2;  // pixels
    engine.SetXDimension(3);
    auto r = EncoderFactory::Create(SymbologyType::DataMatrix, engine);
    r->ComputeMetrics();
    r->PrepareText();
    EXPECT_EQ(r->LayoutInfo.ModuleWidth, 3);
    EXPECT_EQ(r->LayoutInfo.BarHeight, 3);
    const auto bars = r->LayoutBars(0);
    // Ten module rows of 3 pixels give 30.
    EXPECT_EQ(bars.Bottom, 10 * 3);
    for (const auto& bar : bars.Bars) {
        ASSERT_EQ(bar.Height, 3);
        // Every bar is one module high and starts on a module row, so a tall dark area is built
        // from stacked bars. A bar may span several modules in width but stays inside the symbol.
        ASSERT_EQ(bar.Y % 3, 0);
        ASSERT_LE(bar.X + bar.Width, 10 * 3);
    }
    EXPECT_EQ(r->DisplayText, u"123456");
}

}  // namespace
}  // namespace zelkar::generation
